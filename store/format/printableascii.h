#pragma once

#include "bytewords.h"

#include <cstdint>
#include <string_view>

// Whether every byte is printable ASCII (0x20 to 0x7e): text every reader of the menu shows and
// writes as it stands, with nothing to escape or decode. Eight bytes a step: a walk over a large menu
// asks it of a million identifiers and names.
inline bool isPrintableAscii(std::string_view bytes) {
    constexpr std::uint64_t ones = bytewords::kEachByte, highs = bytewords::kHighBits;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        const std::uint64_t word = bytewords::wordAt(bytes.data() + at);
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
