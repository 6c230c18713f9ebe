// The outline's reader as an import uses it: the digest of the bytes it read, which tells a second
// reading of the same outline from one of another.
#include "outline/outlinereader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CountedLines : public OutlineVisitor {
public:
    void line(const MenuOutline::Line&) override { ++lines; }
    void source(std::string_view, std::string_view) override { ++sources; }
    std::size_t lines = 0;
    std::size_t sources = 0;
};

std::uint64_t fingerprintOf(const std::string& text, std::size_t* lines = nullptr) {
    std::istringstream in(text);
    std::vector<std::string> problems;
    CountedLines counted;
    std::uint64_t fingerprint = 0;
    EXPECT_TRUE(outlinereader::read(in, problems, counted, &fingerprint)) << problems.front();
    if (lines)
        *lines = counted.lines;
    return fingerprint;
}

// An outline of a few blocks (the reader takes a mebibyte at a time), its lines of 44 bytes.
std::string longOutline() {
    std::string text;
    for (unsigned n = 0; text.size() < (5u << 20) / 2; ++n) {
        char id[64];
        std::snprintf(id, sizeof id, "App  <0000%04x-0000-4000-8000-000000000000>\n", n % 0x10000);
        text += id;
    }
    return text + "Last <ffffffff-0000-4000-8000-000000000000>"; // no line feed at the end
}

TEST(OutlineFingerprint, IsTheSameForTheSameBytesAndChangesWithAnyOfThem) {
    const std::string text = longOutline();
    std::size_t lines = 0;
    const std::uint64_t whole = fingerprintOf(text, &lines);
    EXPECT_EQ(lines, (text.size() + 1) / 44);
    EXPECT_EQ(fingerprintOf(text), whole);
    // Each place a byte may stand in: the first and last of a block, of the eight bytes taken at a time
    // and of the four lanes of them, and the end, which no whole eight bytes reach.
    constexpr std::size_t kBlock = 1 << 20;
    for (std::size_t at :
         {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{32}, kBlock - 1,
          kBlock, kBlock + 25, 2 * kBlock - 9, text.size() - 12, text.size() - 2}) {
        std::string changed = text;
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        EXPECT_NE(fingerprintOf(changed), whole) << "a byte changed at " << at;
    }
    EXPECT_NE(fingerprintOf(text + "\n"), whole) << "a line feed added";
    EXPECT_NE(fingerprintOf(text.substr(0, text.size() - 44)), whole) << "the last line taken away";
}

} // namespace
