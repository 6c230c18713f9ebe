#include "identifier.h"

#include "sectionline.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kLow = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// Eight bytes at a time: each byte of word, all below 0x80, gets its high bit when it is in [first,
// last]. No byte carries into the next: the sums stay below 0x100 and the differences above 0.
std::uint64_t inRange(std::uint64_t word, char first, char last) {
    std::uint64_t atLeast = (word + (0x80 - static_cast<std::uint64_t>(first)) * kLow) & kHigh;
    std::uint64_t atMost = ((0x80 + static_cast<std::uint64_t>(last)) * kLow - word) & kHigh;
    return atLeast & atMost;
}

// Whether each of the eight bytes at bytes is a hexadecimal digit.
bool allHex(std::uint64_t word) {
    if (word & kHigh)
        return false;
    std::uint64_t lower = word | 0x20 * kLow; // "A" to "F" as "a" to "f"; no digit becomes one
    return (inRange(word, '0', '9') | inRange(lower, 'a', 'f')) == kHigh;
}

std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Four bytes from each of two places, as one word.
std::uint64_t halvesAt(const char* first, const char* second) {
    std::uint32_t a, b;
    std::memcpy(&a, first, sizeof a);
    std::memcpy(&b, second, sizeof b);
    return static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b) << 32;
}

} // namespace

bool isCanonicalUuid(std::string_view text) {
    // The 32 digits checked as four words: an outline or a tree checks a million identifiers.
    if (text.size() != sectionline::kIdLength)
        return false;
    const char* id = text.data();
    if (id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-')
        return false;
    return allHex(wordAt(id)) && allHex(halvesAt(id + 9, id + 14)) && allHex(halvesAt(id + 19, id + 24)) &&
           allHex(wordAt(id + 28));
}
