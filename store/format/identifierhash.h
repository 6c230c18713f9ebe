#pragma once

#include "bytewords.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// The hash that the tables of identifiers share (the catalogues' index, the numbering of a walk, the
// tree's snapshot), so a lookup that tries several tables hashes its identifier once. Identifiers are
// short, and generated ones share long beginnings and differ in a few bytes anywhere, so every byte
// must reach the whole hash: two lanes of eight bytes mixed in by multiplies side by side, and the
// last bytes as one word that overlaps the one before, so a 36-byte identifier costs three short
// chains and no byte-by-byte load.
inline std::uint64_t identifierHash(std::string_view bytes) {
    constexpr std::uint64_t kFirst = 0x9e3779b97f4a7c15ULL;
    constexpr std::uint64_t kSecond = 0xc2b2ae3d27d4eb4fULL;
    using bytewords::wordAt;
    auto mix = [](std::uint64_t lane, std::uint64_t word, std::uint64_t multiplier) {
        lane = (lane ^ word) * multiplier;
        return lane ^ (lane >> 29);
    };
    const char* at = bytes.data();
    const std::size_t size = bytes.size();
    std::uint64_t first = size * kFirst;
    std::uint64_t second = kSecond;
    if (size >= 8) {
        std::size_t k = 0;
        for (; k + 16 <= size; k += 16) {
            first = mix(first, wordAt(at + k), kFirst);
            second = mix(second, wordAt(at + k + 8), kSecond);
        }
        if (k + 8 <= size)
            first = mix(first, wordAt(at + k), kFirst);
        if (size % 8 != 0)
            second = mix(second, wordAt(at + size - 8), kSecond);
    } else {
        std::uint64_t word = 0;
        if (size > 0) // an empty view may point nowhere
            std::memcpy(&word, at, size);
        first = mix(first, word, kFirst);
    }
    std::uint64_t hash = first ^ (second >> 32 | second << 32);
    hash = (hash ^ (hash >> 32)) * kFirst;
    return hash ^ (hash >> 29);
}
