#include "identifier.h"

#include "sectionline.h"

#include <cstdint>
#include <cstring>

namespace {

// Sixteen bytes looked at side by side (GCC's and Clang's vectors: SSE2 or NEON where there is one,
// plain words elsewhere): a tree or an outline checks a million identifiers, each in three steps.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

constexpr std::size_t kLanes = sizeof(Bytes16);

Bytes16 each(unsigned char byte) {
    return Bytes16{} + byte;
}

Bytes16 bytesAt(const char* text) {
    Bytes16 bytes;
    std::memcpy(&bytes, text, kLanes);
    return bytes;
}

// 0xff in each lane of bytes that is a hexadecimal digit, 0 elsewhere.
Bytes16 hexDigits(Bytes16 bytes) {
    Bytes16 lower = bytes | each(0x20); // "A" to "F" as "a" to "f"; no other byte becomes one
    return reinterpret_cast<Bytes16>(((bytes - each('0')) < each(10)) | ((lower - each('a')) < each(6)));
}

// 0xff in each lane of the sixteen bytes at text that is as it should be: a "-" where dashes has
// 0xff, a hexadecimal digit elsewhere.
Bytes16 inPlace(const char* text, Bytes16 dashes) {
    Bytes16 bytes = bytesAt(text);
    return (hexDigits(bytes) & ~dashes) | (reinterpret_cast<Bytes16>(bytes == each('-')) & dashes);
}

bool allSet(Bytes16 lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

} // namespace

bool isCanonicalUuid(std::string_view text) {
    if (text.size() != sectionline::kIdLength)
        return false;
    // Bytes 0 to 15 (dashes at 8 and 13), 16 to 31 (at 18 and 23) and 20 to 35 (at 23).
    constexpr unsigned char d = 0xff;
    const Bytes16 first = {0, 0, 0, 0, 0, 0, 0, 0, d, 0, 0, 0, 0, d, 0, 0};
    const Bytes16 second = {0, 0, d, 0, 0, 0, 0, d, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes16 last = {0, 0, 0, d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const char* id = text.data();
    static_assert(sectionline::kIdLength == 20 + kLanes, "the last sixteen bytes start at 20");
    return allSet(inPlace(id, first) & inPlace(id + 16, second) & inPlace(id + 20, last));
}
