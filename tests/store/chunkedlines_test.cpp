#include "format/chunkedlines.h"
#include "menumodel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace {

// Lines of a few lengths, the last without a line feed.
std::string manyLines() {
    std::string text;
    for (int k = 0; k < 3000; ++k)
        text += std::string(static_cast<std::size_t>(k % 97), static_cast<char>('a' + k % 26)) + "\n";
    return text + "last";
}

struct Lines {
    std::vector<std::string> lines;
};

std::vector<std::string> readLines(std::streambuf& in, const ChunkedReading& how) {
    BlockLineReader reader(in, 64);
    std::vector<std::string> taken;
    readInChunks<Lines>(
        reader, how,
        [](std::string_view text, Lines& cut) {
            cut.lines.clear();
            eachLineOf(text, [&](std::string_view line) { cut.lines.emplace_back(line); });
        },
        [&](const Lines& cut) { taken.insert(taken.end(), cut.lines.begin(), cut.lines.end()); });
    return taken;
}

// Cut on no thread, one and three, in chunks of a line or of many: every line once, in the file's order.
TEST(ChunkedLines, TakesEveryLineInTheFilesOrderOnAnyThreads) {
    const std::string text = manyLines();
    for (const ChunkedReading how : {ChunkedReading{0, 1}, ChunkedReading{1, 1}, ChunkedReading{3, 1},
                                     ChunkedReading{3, 500}, ChunkedReading{3, 1 << 20}}) {
        SCOPED_TRACE(std::to_string(how.threads) + " threads, chunks of " + std::to_string(how.chunkBytes));
        std::stringbuf in(text);
        EXPECT_EQ(readLines(in, how), menumodel::lines(text));
    }
}

// A stream buffer whose reads throw from the failing-th on, as a read that runs out of memory would.
class FailingBuf : public std::stringbuf {
public:
    FailingBuf(const std::string& text, int failing) : std::stringbuf(text), failing_(failing) {}

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        if (++reads_ >= failing_)
            throw std::runtime_error("no room");
        return std::stringbuf::xsgetn(s, n);
    }

private:
    int failing_;
    int reads_ = 0;
};

// A read that throws on one of the threads comes out of the reading, on the caller's thread; the
// threads waiting for their turns after it are let go rather than left waiting, so the reading ends.
TEST(ChunkedLines, AReadThatThrowsComesOutAndLeavesNoThreadWaiting) {
    const std::string text = manyLines();
    for (const std::size_t threads : {0u, 1u, 3u}) {
        for (const int failing : {1, 2, 40}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, read " + std::to_string(failing) + " failing");
            FailingBuf in(text, failing);
            EXPECT_THROW(readLines(in, ChunkedReading{threads, 100}), std::runtime_error);
        }
    }
}

// What a cut throws comes out too, after the chunks before it were taken.
TEST(ChunkedLines, ACutThatThrowsComesOutAfterTheChunksBeforeIt) {
    const std::string text = manyLines();
    for (const std::size_t threads : {0u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::stringbuf in(text);
        BlockLineReader reader(in, 64);
        std::size_t taken = 0;
        EXPECT_THROW(readInChunks<Lines>(
                         reader, ChunkedReading{threads, 100},
                         [](std::string_view chunk, Lines& cut) {
                             cut.lines.assign(1, std::string(chunk.substr(0, 4)));
                             if (chunk.find("qqqq") != std::string_view::npos)
                                 throw std::runtime_error("cannot cut");
                         },
                         [&](const Lines&) { ++taken; }),
                     std::runtime_error);
        // The first line of q's is line 16 of the file, in the second chunk or later.
        EXPECT_GE(taken, 1u);
    }
}

} // namespace
