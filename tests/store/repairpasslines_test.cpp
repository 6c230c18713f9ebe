// What a repair's dry run says the rewrite writes, counted from the edits and the line feeds the tree's
// numbered reader counted, against what the rewrite's pass itself returns, on the trees where the two
// could part: no line feed at the end, an empty tree, headers with no item line, the folder to add to
// without a line of its own, lines of their own for folders that shared one. The reader reads in
// blocks of every size up to a few lines, so lines and their feeds also fall across the blocks' ends.
#include "format/blocklinereader.h"
#include "format/numberedtreereader.h"
#include "format/treepasses.h"
#include "phoneroot.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string head(const std::string& id) {
    return "[" + id + "]\n";
}

TreeEdits appending(const std::string& into, bool intoReadsLine) {
    TreeEdits edits;
    edits.into = into;
    edits.appended = {U, V};
    edits.intoReadsLine = intoReadsLine;
    return edits;
}

TEST(RepairPassLines, CountWhatThePassWrites) {
    TreeEdits sectioned = appending(F, false);
    sectioned.sections = {{F, {}}, {G, {}}};
    TreeEdits ownLines = appending(F, true);
    ownLines.ownLines = {{F, {W}}, {G, {}}};
    TreeEdits removing;
    removing.into = F;
    removing.intoReadsLine = true;
    removing.removals[F] = {0, 0};
    removing.rewrites[F] = {{1, V}};
    struct {
        const char* what;
        std::string tree;
        TreeEdits edits;
    } cases[] = {
        {"an empty tree", "", appending(F, false)},
        {"an empty tree and nothing to append", "", TreeEdits{}},
        {"into's item line", head(F) + "Items = " + W + "\n", appending(F, true)},
        {"no line feed at the end", head(F) + "Items = " + W, appending(F, true)},
        {"empty lines", "\n\n" + head(F) + "\nItems = " + W + "\n\n", appending(F, true)},
        {"into's header alone, at the end", head(G) + "Items = \n" + head(F), appending(F, false)},
        {"into with no header", head(G) + "Items = \n", appending(F, false)},
        {"into among the added sections", head(G) + "Items = \n", sectioned},
        {"lines of their own for folders that shared one", head(F) + head(G) + "Items = " + W + "\r\n",
         ownLines},
        {"removals and rewrites", head(F) + "Items = " + W + ";x1;" + U + "\n", removing},
    };
    for (const auto& c : cases) {
        std::istringstream tree(c.tree);
        std::ostringstream written;
        PassRefusal refusal;
        std::uint64_t passed = repairPass(tree, written, c.edits, refusal);
        ASSERT_FALSE(refusal) << c.what << ": " << refusal.why;
        const std::size_t blockSizes[] = {1, 2, 3, 5, 8, 13, 64, 1 << 16};
        for (std::size_t blockSize : blockSizes) {
            std::stringbuf again(c.tree);
            BlockLineReader lines(again, blockSize);
            IdNumbers ids;
            TreeEdits edits = c.edits;
            edits.treeLineFeeds = readNumberedSections(lines, ids, [](const NumberedSections&) {});
            EXPECT_EQ(repairPassLines(edits), passed) << c.what << ", blocks of " << blockSize;
        }
    }
}

} // namespace
