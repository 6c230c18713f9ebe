#pragma once

#include <cstdint>
#include <cstring>

// Eight bytes of text read as one word, for the checks and hashes that look at eight bytes at a time
// (identifiers, digests, names), and the words that put one value in every byte or the high bit of
// each.
namespace bytewords {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

// The eight bytes at bytes, in the machine's order.
inline std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace bytewords
