// The progress line on a terminal, on a clock the test moves: nothing in the first second, then the
// command and how far its reading has come, redrawn in place at most ten times a second, and erased
// before any other text and at the end.
#include "progressline.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace std::chrono_literals;

class Progress : public ::testing::Test {
protected:
    ProgressLine::Clock clock() {
        return [this] { return std::chrono::steady_clock::time_point(now); };
    }

    std::ostringstream terminal;
    std::chrono::steady_clock::duration now{};
};

TEST_F(Progress, ShowsAfterASecondRedrawsInPlaceAndErasesItself) {
    {
        ProgressLine line(terminal, "check", clock());
        line.update(10, 100);
        now = 999ms;
        line.update(20, 100);
        EXPECT_EQ(terminal.str(), "") << "nothing in the first second";
        now = 1s;
        line.update(30ull << 20, 100ull << 20);
        EXPECT_EQ(terminal.str(), "\rvelmora-cli: check: reading 30% of 100 MB\033[K");
        now = 1s + 50ms;
        line.update(40ull << 20, 100ull << 20);
        EXPECT_EQ(terminal.str(), "\rvelmora-cli: check: reading 30% of 100 MB\033[K")
            << "not ten times a second";
        line.update(100ull << 20, 100ull << 20);
        EXPECT_EQ(terminal.str(), "\rvelmora-cli: check: reading 30% of 100 MB\033[K"
                                  "\rvelmora-cli: check: reading 100% of 100 MB\033[K")
            << "the end of a file is always shown";
        terminal.str("");
        terminal << "velmora-cli: a warning\n";
        EXPECT_EQ(terminal.str(), "\r\033[Kvelmora-cli: a warning\n") << "erased before other text";
        now = 2s;
        line.update(5ull << 20, 0);
        terminal.str("");
    }
    EXPECT_EQ(terminal.str(), "\r\033[K") << "erased at the end";
}

TEST_F(Progress, ARunShorterThanASecondLeavesNothing) {
    {
        ProgressLine line(terminal, "ls", clock());
        line.update(1, 2);
        now = 500ms;
        line.update(2, 2);
        terminal << "answer\n";
    }
    EXPECT_EQ(terminal.str(), "answer\n");
}

} // namespace
