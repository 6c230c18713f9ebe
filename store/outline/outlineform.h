#pragma once

#include "format/bytewords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The outline's syntax, which its writer and its reader share: a line per entry, indented by its
// depth, its identifier in angle brackets, and comment lines that name the item line each folder
// was made from.
namespace outlineform {

constexpr std::size_t kIndent = 2; // blanks per level
constexpr char kComment = '#';
constexpr char kIdOpen = '<';
constexpr char kIdClose = '>';
constexpr std::string_view kSourcePrefix = "# made from ";
constexpr std::string_view kNoLine = "none"; // a source for a folder that read no item line
constexpr std::size_t kDigestLength = 16;    // a digest's lowercase hexadecimal digits

// The value of a digest's digits: true, with value set, when text is kDigestLength lowercase
// hexadecimal digits. Eight bytes are checked at a time, and each digit's value is worked out from its
// bits, without a branch on what it is: the digits of half a million sources are random, and a test
// per digit would be guessed wrong often.
inline bool digestValue(std::string_view text, std::uint64_t& value) {
    if (text.size() != kDigestLength)
        return false;
    constexpr std::uint64_t kOnes = bytewords::kEachByte;
    std::uint64_t wrong = 0;
    for (std::size_t at = 0; at < kDigestLength; at += 8) {
        const std::uint64_t word = bytewords::wordAt(text.data() + at);
        // A byte below 0x80 plus (0x80 - bound) has its high bit set when it is at least bound, and
        // carries into no other byte; a byte from 0x80 up is no digit, whatever it carries.
        auto atLeast = [word](unsigned char bound) { return word + (0x80 - bound) * kOnes; };
        const std::uint64_t digits = atLeast('0') & ~atLeast('9' + 1);
        const std::uint64_t letters = atLeast('a') & ~atLeast('f' + 1);
        wrong |= (word | ~(digits | letters)) & bytewords::kHighBits;
    }
    // A digit's low four bits are its value, a letter's (bit 6 set) nine less.
    std::uint64_t halves[2] = {0, 0};
    for (std::size_t k = 0; k < 8; ++k) {
        for (std::size_t half = 0; half < 2; ++half) {
            const auto c = static_cast<unsigned char>(text[8 * half + k]);
            halves[half] = halves[half] << 4 | ((c & 0xFu) + 9 * (c >> 6 & 1u));
        }
    }
    value = halves[0] << 32 | halves[1];
    return wrong == 0;
}

} // namespace outlineform
