// Item lines spelt as a phone or a person may write them, through the store: every listing, every
// position check and every writer takes the same items at the same positions.
#include "check/menurepair.h"
#include "format/treepasses.h"
#include "storetest.h"

#include <sstream>

namespace {

// V's identifier in braces. The tests expect it to be treated as a piece of its own, not as
// another spelling of V.
const std::string braced = "{" + V + "}";

std::string head(const std::string& id) {
    return "[" + id + "]\n";
}

class ItemSpellings : public StoreTest {
protected:
    // Registers four items of type 2 and two folders of type 1. The menu tree is left to the
    // tests, which write it before opening the store.
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Alpha", 2) + section(V, "Beta", 2) + section(W, "Gamma", 2) +
                                         section(X, "Delta", 2) + section(F, "Games", 1) +
                                         section(G, "Tools", 1));
    }
    // The current folder's listing, one "uuid type name" line per item.
    std::vector<std::string> listing(MenuStore& store) {
        std::vector<RegistryEntry> entries;
        int count = 0;
        store.listItems(entries, count);
        std::vector<std::string> rows;
        for (const RegistryEntry& entry : entries)
            rows.push_back(entry.uuid + " " + std::to_string(entry.type) + " " + entry.name);
        // The count handed back separately has to agree with the entries, whichever test asks for
        // the listing.
        EXPECT_EQ(count, static_cast<int>(rows.size()));
        return rows;
    }
};

TEST_F(ItemSpellings, ListEachPieceWhereItStandsUnknownOnesByTheirText) {
    const std::string none = " 0 " + noDataName;
    // An unknown piece keeps its row, so in the first line W stays at position 2 and a position
    // taken from the listing still points at the right piece. Blanks around a piece and a carriage
    // return at the line's end are not part of its text. A line with a colon in place of the
    // equals sign lists nothing.
    struct {
        std::string line;
        std::vector<std::string> rows;
    } cases[] = {
        {"Items = " + U + ";" + braced + ";" + W + ";" + X,
         {U + " 2 Alpha", braced + none, W + " 2 Gamma", X + " 2 Delta"}},
        {"Items=" + U + "; " + V + " ;" + W, {U + " 2 Alpha", V + " 2 Beta", W + " 2 Gamma"}},
        {"Items =" + U + ";" + V + "\r", {U + " 2 Alpha", V + " 2 Beta"}},
        {"Items = " + U + ";x1", {U + " 2 Alpha", "x1" + none}},
        {"Items: " + U + ";" + V, {}},
    };
    for (const auto& c : cases) {
        root.write(kMenuTreePath, head(F) + c.line + "\n");
        auto store = openStore();
        store->currentFolder = F;
        EXPECT_EQ(listing(*store), c.rows) << c.line;
    }
}

TEST_F(ItemSpellings, MovesTakeThePiecesAtThePositionsListed) {
    root.write(kMenuTreePath,
               head(F) + "Items = " + U + ";" + braced + "; " + W + "\n" + head(G) + "Items=" + X + "\r\n");
    auto store = openStore();
    store->currentFolder = G;
    // Positions and expected identifiers are paired by index: position 2 must hold W and position
    // 1 the braced piece. F is the source, and the current folder G the destination.
    ASSERT_TRUE(store->moveItems({2, 1}, F, {W, braced})) << store->lastError;
    // The pieces arrive in the order asked for, W before the braced one, although they stood the
    // other way round. W loses the blank it had in F, F's line keeps the separator after U, and
    // the appended pieces go in front of G's carriage return.
    EXPECT_EQ(tree(),
              head(F) + "Items = " + U + ";\n" + head(G) + "Items=" + X + ";" + W + ";" + braced + "\r\n");
}

TEST_F(ItemSpellings, ExpectedIdentifiersAreCheckedAtThePiecesPositions) {
    std::string before = head(F) + "Items=" + U + "; " + braced + " ;" + W + "\n";
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = F;
    EXPECT_FALSE(store->removeItems({1}, {V})) << "the braced piece is not V";
    EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Stale);
    // The text is right but the position is not: the braced piece stands at 1, and position 2
    // holds W.
    EXPECT_FALSE(store->removeItems({2}, {braced}));
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(store->removeItems({2}, {W})) << store->lastError;
    // Taking W out leaves the blanks around the braced piece and the separator after it as they
    // were.
    EXPECT_EQ(tree(), head(F) + "Items=" + U + "; " + braced + " ;\n");
}

TEST_F(ItemSpellings, AMoveIntoAnItemLineWithoutEqualsSignChangesNothing) {
    std::string before = head(F) + "Items = " + U + ";" + V + "\n" + head(G) + "Items " + X + "\n";
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = G;
    // No expected identifiers are given here, so the refusal comes from the destination's line and
    // not from a position check.
    EXPECT_FALSE(store->moveItems({0}, F));
    EXPECT_NE(store->lastError.find("Folder 'Tools' (" + G + ") has an item line with no \"="),
              std::string::npos)
        << store->lastError;
    // Both folders are compared: if F's removal were written without the append into G, U would be
    // in neither.
    EXPECT_EQ(tree(), before);
}

TEST_F(ItemSpellings, TheNestingCheckReadsTheSubFoldersPieces) {
    // G stands inside F, written with blanks around it: moving F into G would put F inside itself.
    std::string before = head(rootFolder) + "Items = " + F + "\n" + head(F) + "Items=" + U + "; " + G +
                         " \n" + head(G) + "Items = \n";
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = G;
    EXPECT_FALSE(store->moveItems({0}, rootFolder));
    // The message names the folder being moved, F at position 0 of the root, not the destination
    // G.
    EXPECT_EQ(store->lastError, "Folder 'Games' (" + F + ") would end up inside itself, nothing changed.");
    EXPECT_EQ(tree(), before);
}

TEST_F(ItemSpellings, RepairRemovesAnUnknownPieceAndKeepsEveryOtherByte) {
    // Every catalogue readable, so a piece none of them knows is unknown for sure.
    for (const char* path : {kInstalledDBPath, kCardRegistryPath, kUserRegistryPath})
        root.write(path, "");
    // The unknown piece has blanks on both sides, and the lines differ in ending, in a tab after
    // the equals sign and in a trailing blank, so a repair that rebuilt lines from their items
    // would show up in the comparison.
    root.write(kMenuTreePath, head(rootFolder) + "Items=" + F + ";" + G + "\n" + head(F) + "Items=" + U +
                                  ";" + V + "; x1 ;" + W + "\r\n" + head(G) + "Items =\t" + X + " \n");
    auto store = openStore();
    std::vector<RepairMend> mends;
    ASSERT_TRUE(store->repair(rootFolder, false, mends)) << store->lastError;
    // Asserted, because the checks below index the first mend.
    ASSERT_EQ(mends.size(), 1u);
    EXPECT_EQ(mends[0].kind, "not-an-identifier");
    EXPECT_EQ(mends[0].action, "removed");
    // Counted from zero in the line as it was before the repair: U is 0, V is 1, x1 is 2 and W is
    // 3.
    EXPECT_EQ(mends[0].positions, std::vector<std::size_t>{2});
    EXPECT_EQ(tree(), head(rootFolder) + "Items=" + F + ";" + G + "\n" + head(F) + "Items=" + U + ";" + V +
                          ";" + W + "\r\n" + head(G) + "Items =\t" + X + " \n");
}

// The rewrites a repair will plan for pieces that are no plain identifier: made in place, by the
// positions of the line as it was, alongside the removals of the same line.
TEST(RepairPass, RewritesPiecesInPlaceBesideTheRemovals) {
    std::string tree =
        head(F) + "Items = " + U + "; " + braced + " ;x1;" + W + "\r\n" + head(G) + "Items: " + X + "\n";
    TreeEdits edits;
    // Position 1 is the braced piece and position 2 is x1. The rewrite swaps the text between the
    // blanks, giving "; V ;", and the removal takes x1 with one separator, so W follows directly.
    edits.rewrites[F] = {{1, V}};
    edits.removals[F] = {2};
    std::istringstream in(tree);
    std::ostringstream out;
    PassRefusal refusal;
    repairPass(in, out, edits, refusal);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(out.str(),
              head(F) + "Items = " + U + "; " + V + " ;" + W + "\r\n" + head(G) + "Items: " + X + "\n");

    // The line of F has four pieces, at positions 0 to 3, so 4 is the first one it lacks. A blank
    // inside a text makes it no item. G's line has a colon where an append needs the equals sign.
    struct {
        const char* what;
        TreeEdits edits;
        std::string folder;
    } refused[] = {
        {"a position the line lacks", {{}, {{F, {{4, V}}}}, {}, {}, {}, {}}, F},
        {"a text that is no item", {{}, {{F, {{0, "a b"}}}}, {}, {}, {}, {}}, F},
        {"an append into a line without equals sign", {{}, {}, G, {U}, {}, {}}, G},
    };
    for (const auto& c : refused) {
        // The tree is read from a new stream for each case, since a pass uses up its input. What
        // it wrote before refusing is not compared; the refusal has to name the folder and give a
        // reason.
        std::istringstream again(tree);
        std::ostringstream ignored;
        PassRefusal why;
        repairPass(again, ignored, c.edits, why);
        EXPECT_EQ(why.folder, c.folder) << c.what;
        EXPECT_FALSE(why.why.empty()) << c.what;
    }
}

} // namespace
