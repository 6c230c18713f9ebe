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

// Work that is not a read says what it does, and counts in bytes or in what it names.
TEST_F(Progress, NamesThePhaseAndCountsInItsUnit) {
    struct {
        const char* doing;
        const char* counted;
        std::uint64_t done, total;
        const char* shown;
    } cases[] = {
        {"rewriting", "", 30ull << 20, 100ull << 20, "rewriting 30% of 100 MB"},
        {"writing", "", 5ull << 20, 0, "writing 5 MB"},
        {"checking", "steps", 3, 10, "checking 3 of 10 steps"},
        {"checking", "steps", 7, 0, "checking 7 steps"},
    };
    for (const auto& c : cases) {
        terminal.str("");
        now = {};
        {
            ProgressLine line(terminal, "repair", clock());
            now = 2s;
            line.update(c.doing, c.counted, c.done, c.total);
            EXPECT_EQ(terminal.str(), std::string("\rvelmora-cli: repair: ") + c.shown + "\033[K") << c.shown;
        }
    }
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
