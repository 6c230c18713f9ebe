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

// Writes down everything the reader hands over, in order.
class HeardLines : public OutlineVisitor {
public:
    void line(const MenuOutline::Line& line) override {
        heard += "line " + std::to_string(line.number) + " depth " + std::to_string(line.depth) +
                 (line.kind == MenuOutline::Line::Kind::NewFolder ? " new " : " entry ") +
                 std::string(line.id) + " [" + std::string(line.label) + "]\n";
    }
    void source(std::string_view folder, std::string_view digest) override {
        heard += "source " + std::string(folder) + " " + std::string(digest) + "\n";
    }
    std::string heard;
};

struct Heard {
    bool read;
    std::string heard;
    std::vector<std::string> problems;
    std::uint64_t fingerprint;
};

Heard heardIn(const std::string& text, const ChunkedReading& how) {
    std::istringstream in(text);
    Heard got;
    HeardLines heard;
    got.read = outlinereader::read(in, got.problems, heard, &got.fingerprint, how);
    got.heard = heard.heard;
    return got;
}

// Read on this thread alone, and in chunks parsed on one thread and on three, the chunks as small as a
// line or a few: the same lines handed over, the same problems at the same lines, and for chunks of
// one size the same fingerprint.
TEST(OutlineReading, IsTheSameOnAnyThreadsAndChunks) {
    const std::string id = "0000abcd-0000-4000-8000-000000000000";
    const std::string good = "\xEF\xBB\xBFMain/ <" + id + ">\r\n  Clock  <" + id + ">\n\n  # a comment\n" +
                             "  Games/\n    " + id + "\n# made from " + id + " none\n";
    const std::string bad = "  \tClock <" + id + ">\n   odd\n      too deep <" + id + ">\n  Named <nope>\n" +
                            "  /\n  what is this\n# made from nothing\n";
    std::string clean, broken;
    for (int k = 0; k < 40; ++k)
        clean += good;
    broken = clean + bad + clean + "Last <" + id + ">";
    for (const std::string& text : {clean, broken}) {
        const Heard alone = heardIn(text, ChunkedReading{});
        EXPECT_EQ(alone.read, text == clean);
        EXPECT_EQ(alone.problems.empty(), text == clean);
        for (const std::size_t chunkBytes : {std::size_t{1}, std::size_t{50}, std::size_t{1} << 20}) {
            const Heard one = heardIn(text, ChunkedReading{0, chunkBytes});
            for (const std::size_t threads : {1u, 3u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunkBytes));
                const Heard read = heardIn(text, ChunkedReading{threads, chunkBytes});
                EXPECT_EQ(read.read, alone.read);
                EXPECT_EQ(read.heard, alone.heard);
                EXPECT_EQ(read.problems, alone.problems);
                EXPECT_EQ(read.fingerprint, one.fingerprint);
            }
        }
    }
}

} // namespace
