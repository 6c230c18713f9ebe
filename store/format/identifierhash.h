#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The hash that the tables of identifiers share (the catalogues' index, the numbering of a walk), so
// a lookup that tries several tables hashes its identifier once. Eight bytes a step, each word mixed in
// by a multiply: identifiers are short, and generated ones share long beginnings and differ in a few
// bytes anywhere, so every byte must reach the whole hash.
inline std::uint64_t identifierHash(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
    std::uint64_t hash = bytes.size() * kMultiplier;
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        hash = (hash ^ word) * kMultiplier;
    }
    hash ^= hash >> 32;
    hash *= kMultiplier;
    return hash ^ (hash >> 29);
}
