#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Whether every byte is printable ASCII (0x20 to 0x7e): text every reader of the menu shows and
// writes as it stands, with nothing to escape or decode. Eight bytes a step: a walk over a large menu
// asks it of a million identifiers and names.
inline bool isPrintableAscii(std::string_view bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        // A high bit where a byte is below 0x20, or above 0x7e (0x80 and up have theirs already).
        std::uint64_t below = (word - 0x20 * ones) & ~word & highs;
        std::uint64_t above = ((word + ones) | word) & highs;
        if ((below | above) != 0)
            return false;
    }
    for (; at < bytes.size(); ++at) {
        auto c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}
