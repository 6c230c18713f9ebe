// The tree read whole for the outline gives each folder the item line the listings' walk gives it.
#include "format/itemlinewalk.h"
#include "format/sectionline.h"
#include "format/treesnapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string id(unsigned n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012x", n);
    return text;
}

std::string header(unsigned n) {
    return "[" + id(n) + "]\n";
}

// The snapshot against ItemLineWalk, line by line: the same readers for each item line, in the same
// order, the same bytes, and no line for a folder that none answered.
void expectAsTheWalk(const std::string& tree) {
    std::istringstream in(tree);
    TreeSnapshot snapshot;
    snapshot.read(in);
    ItemLineWalk walk;
    std::istringstream lines(tree);
    std::string line;
    std::size_t k = 0, itemLines = 0;
    while (std::getline(lines, line)) {
        sectionline::Kind kind = sectionline::classify(line);
        itemLines += kind == sectionline::Kind::Items ? 1 : 0;
        const std::vector<std::string>& readers = walk.take(line, kind);
        if (readers.empty())
            continue;
        ASSERT_LT(k, snapshot.lineCount()) << line;
        EXPECT_EQ(snapshot.itemLine(k), line);
        std::vector<std::string_view> read = snapshot.readersOf(k);
        EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), readers) << line;
        for (const std::string& folder : readers)
            EXPECT_EQ(snapshot.lineOf(folder), k) << folder;
        ++k;
    }
    EXPECT_EQ(snapshot.lineCount(), k);
    EXPECT_EQ(snapshot.itemLineCount(), itemLines);
    for (const std::string& folder : walk.waiting()) {
        EXPECT_EQ(snapshot.lineOf(folder), TreeSnapshot::npos) << folder;
        EXPECT_NE(snapshot.folderNumber(folder), TreeSnapshot::npos) << folder;
    }
}

struct SnapshotCase {
    const char* name;
    std::string tree;
};

class Snapshot : public testing::TestWithParam<SnapshotCase> {};

TEST_P(Snapshot, GivesEachFolderTheLineTheWalkGivesIt) {
    expectAsTheWalk(GetParam().tree);
}

std::string manyFolders() {
    // Enough folders that the table grows several times, and a line longer than a block of kept bytes.
    std::string tree = header(0) + "Items = ";
    for (unsigned n = 1; n < 40000; ++n)
        tree += id(n) + ";";
    tree += "\n";
    for (unsigned n = 1; n < 5000; ++n)
        tree += header(n) + (n % 3 == 0 ? "" : "Items = " + id(n + 5000) + "\n");
    return tree;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Snapshot,
    testing::Values(SnapshotCase{"own_lines",
                                 header(1) + "Items = " + id(7) + "\n" + header(2) + "Items = \n"},
                    SnapshotCase{"headers_share_the_next_line", header(1) + header(2) + "Name = x\n" +
                                                                    header(3) + "Items = " + id(7) + "\n"},
                    SnapshotCase{"a_later_header_adds_nothing",
                                 header(1) + "Items = " + id(7) + "\n" + header(1) + "Items = " + id(8) +
                                     "\n" + header(2) + header(1) + "Items=" + id(9) + "\r\n"},
                    SnapshotCase{"a_line_before_any_header_and_headers_left_waiting",
                                 "Items = " + id(6) + "\n" + header(1) + "Items = " + id(7) + "\n" +
                                     header(2) + header(3)},
                    SnapshotCase{"no_final_line_feed", header(1) + "Items = " + id(7)},
                    SnapshotCase{"many_folders", manyFolders()}),
    [](const auto& trees) { return std::string(trees.param.name); });

TEST(Snapshot, KnowsNoFolderBeforeItIsRead) {
    TreeSnapshot snapshot;
    EXPECT_EQ(snapshot.lineOf(id(1)), TreeSnapshot::npos);
    EXPECT_EQ(snapshot.folderNumber(id(1)), TreeSnapshot::npos);
}

} // namespace
