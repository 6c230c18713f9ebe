/*
 * Checks the decoder by a table of exact results and by random bytes. The table covers the choice
 * between UTF-8 and GBK and the number of replacement characters for broken input; the random
 * rounds check only that the output is well formed and that well-formed input is unchanged.
 */
#include "namedecoding.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::string text;
};

// GoogleTest finds this by argument type and prints the label instead of the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.what;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheTextTheWindowShows) {
    EXPECT_EQ(namedecoding::toUtf8(GetParam().bytes), GetParam().text);
}

// U+FFFD, the replacement character, in UTF-8.
const std::string fffd = "\xEF\xBF\xBD";

// E6 96 before z begins a three-byte character and gives one replacement, while C0 AF FF gives
// three, since none of them can begin or continue a sequence there.
INSTANTIATE_TEST_SUITE_P(
    NameDecoding, Decode,
    ::testing::Values(
        DecodeCase{"ASCII", "Games", "Games"}, DecodeCase{"empty", "", ""},
        DecodeCase{"UTF-8 stays as it is", "M\xC3\xBAsica", "M\xC3\xBAsica"},
        DecodeCase{"a UTF-8 name that is GBK too stays UTF-8", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        DecodeCase{"GBK", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},                // 中文
        DecodeCase{"GBK with ASCII", "\xD3\xCE\xCF\xB7 2", "\xE6\xB8\xB8\xE6\x88\x8F 2"}, // 游戏 2
        // A lead byte of GBK with nothing after it: neither GBK nor UTF-8.
        DecodeCase{"GBK cut short", "\xD6\xD0\xCE", fffd + fffd + fffd},
        // 0xFF starts no character of GBK, so these are broken UTF-8 only.
        DecodeCase{"one replacement per break",
                   "a\xFF"
                   "b\xC3",
                   "a" + fffd + "b" + fffd},
        DecodeCase{"an overlong form is broken", "\xC0\xAF\xFF", fffd + fffd + fffd},
        DecodeCase{"a surrogate is broken", "\xED\xA0\x80x\xFF", fffd + fffd + fffd + "x" + fffd},
        DecodeCase{"a truncated sequence counts once", "\xE6\x96z\xFF", fffd + "z" + fffd}));

TEST(NameDecoding, AnyBytesGiveWellFormedUtf8) {
    // A fixed seed gives the same bytes on every run; lengths go from 0 to 23.
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 256);
        std::string text = namedecoding::toUtf8(bytes);
        EXPECT_TRUE(namedecoding::isUtf8(text)) << round;
        if (namedecoding::isUtf8(bytes)) {
            EXPECT_EQ(text, bytes);
        }
    }
}

} // namespace
