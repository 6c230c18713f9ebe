#pragma once

#include <array>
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
// hexadecimal digits. A digit's value comes from a table, without a branch on what it is: the
// digits of half a million sources are random, and a test per digit would be guessed wrong often.
inline bool digestValue(std::string_view text, std::uint64_t& value) {
    static constexpr std::uint8_t kBad = 0x10;
    static constexpr auto kDigits = [] {
        std::array<std::uint8_t, 256> digits{};
        for (auto& digit : digits)
            digit = kBad;
        for (int c = '0'; c <= '9'; ++c)
            digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            digits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
        return digits;
    }();
    if (text.size() != kDigestLength)
        return false;
    std::uint64_t read = 0;
    std::uint8_t bad = 0;
    for (char c : text) {
        const std::uint8_t digit = kDigits[static_cast<unsigned char>(c)];
        bad |= digit;
        read = read << 4 | (digit & 0xF);
    }
    value = read;
    return (bad & kBad) == 0;
}

} // namespace outlineform
