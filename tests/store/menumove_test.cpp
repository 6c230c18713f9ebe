/*
 * Moves and adds items in a menu tree on disk and compares the whole tree text, and often the
 * whole log, with what is expected. A move takes positions in a source folder given by its
 * identifier, and the store's current folder is the destination, so each test sets that first. The
 * items are removed from the source and then added to the destination; refusals and a failure
 * between the two steps must leave the tree as it was. The parameterised tests cover the place of
 * insertion and folders that would end up inside themselves.
 */
#include "durable/tempnames.h"
#include "scopedtempclock.h"
#include "storetest.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string K = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";

class Move : public StoreTest {
protected:
    // X is left out on purpose, to be the item no registry knows. H is registered but has no
    // section in several of the trees below, which makes it the folder without a section.
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(V, "Notes", 2) +
                                         section(W, "Radio", 3) + section(F, "Games", 1) +
                                         section(G, "Puzzles", 1) + section(H, "Old", 1) +
                                         section(K, "Tools", 1));
    }
    // The two lines that listing the source folder prints.
    std::string listing(std::size_t items) {
        // The argument is the number of items the source folder holds, not the number moved:
        // moving three out of four prints listing(4).
        return "Reading " + root.at(kMenuTreePath) + dots(items) + "ok\nInitialize application list" +
               dots(items) + "ok\n";
    }
};

TEST_F(Move, TakesTheItemsToTheEndOfTheCurrentFolder) {
    // X is known to no registry and moves all the same.
    root.write(kMenuTreePath, sectionOf(rootFolder, F + ";" + K) +
                                  sectionOf(F, U + ";" + V + ";" + X + ";" + W) + sectionOf(K, G));
    auto store = openStore();
    // K is at position 1 of the root. Going there through changeFolder() puts the root in the
    // history, which the move must leave alone; the log of this step is dropped so that the later
    // comparison starts at the move.
    store->changeFolder(K, 1);
    takeLog();
    // F holds U, V, X and W, so positions 3, 0 and 2 pick W, U and X, and they are appended to K
    // in that order. A removed item takes the separator after it along; W is last and has none, so
    // "V;" keeps its separator.
    EXPECT_TRUE(store->moveItems({3, 0, 2}, F)) << store->lastError;
    EXPECT_EQ(tree(), sectionOf(rootFolder, F + ";" + K) + sectionOf(F, V + ";") +
                          sectionOf(K, G + ";" + W + ";" + U + ";" + X));
    EXPECT_EQ(takeLog(), listing(4) + "Removing 3 items" + dots(4 * 3 * 2) + dots(8) + "ok\n" +
                             "Adding 3 items" + dots(3 * 2) + dots(8) + "ok\n");
    EXPECT_EQ(store->currentFolder, K);
    EXPECT_EQ(store->history, std::vector<std::string>{rootFolder});
    // Neither of the two steps may leave a temporary file behind.
    EXPECT_TRUE(root.list("/tmp").empty());
}

TEST_F(Move, WithinOneFolderGoesToItsEnd) {
    root.write(kMenuTreePath, sectionOf(F, U + ";" + V + ";" + W));
    auto store = openStore();
    store->currentFolder = F;
    // The removal leaves V and W, then U is appended. The tree has no root section, so the move
    // must manage with the section of F alone.
    EXPECT_TRUE(store->moveItem(0, F));
    EXPECT_EQ(tree(), sectionOf(F, V + ";" + W + ";" + U));
}

TEST_F(Move, NothingAtThePositionsChangesNothing) {
    std::string before = sectionOf(F, U) + sectionOf(K, "");
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = K;
    // F holds one item, so 4 lies past its end and -1 before its start. The source is still
    // listed, which is how the log begins.
    EXPECT_FALSE(store->moveItems({4, -1}, F));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(takeLog(), listing(1) + "No item at those positions, nothing moved.\n");
}

// mv --at: the items go in at a position of the destination, counted once they left the source.
struct PlaceCase {
    const char* what;
    std::string source;
    std::vector<int> positions;
    std::string destination;
    int at;
    std::string after; // the tree, or empty when the move is refused and the tree stays
    std::string refusal;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.what;
}

// Move is already a test fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class Places : public Move, public ::testing::WithParamInterface<PlaceCase> {};

// Built from K when the program starts, so it must stay below K: initialisation within a file runs
// from top to bottom.
const std::string placeTree = sectionOf(F, U + ";" + V + ";" + W) + sectionOf(K, G);

TEST_P(Places, PutTheItemsAtThatPositionOfTheDestination) {
    const PlaceCase& c = GetParam();
    root.write(kMenuTreePath, placeTree);
    auto store = openStore();
    store->currentFolder = c.destination;
    bool moved = store->moveItems(c.positions, c.source, {}, c.at);
    EXPECT_EQ(store->currentFolder, c.destination);
    if (c.after.empty()) {
        EXPECT_FALSE(moved);
        EXPECT_EQ(store->lastError, c.refusal);
        EXPECT_EQ(tree(), placeTree);
        // A refused move records no version, and a successful one records exactly one although it
        // changes the tree in two steps.
        EXPECT_TRUE(store->versions.list().empty());
        return;
    }
    ASSERT_TRUE(moved) << store->lastError;
    EXPECT_EQ(tree(), c.after);
    ASSERT_EQ(store->versions.list().size(), 1u);
    // Everything from the last ", position " to the end of the text is compared, so nothing may
    // follow the number. If the words are missing, substr() throws and the test fails.
    EXPECT_EQ(store->versions.list()[0].change.substr(store->versions.list()[0].change.rfind(", position ")),
              ", position " + std::to_string(c.at));
}

// Positions count what is left after the removal. F holds three items and gives up one, so within
// F places 0 to 2 are valid and 3 is refused. A folder without a section accepts only 0, and its
// new section goes to the end of the tree.
INSTANTIATE_TEST_SUITE_P(
    Move, Places,
    ::testing::Values(
        PlaceCase{"to the front of another folder",
                  F,
                  {0},
                  K,
                  0,
                  sectionOf(F, V + ";" + W) + sectionOf(K, U + ";" + G),
                  ""},
        PlaceCase{
            "to its end", F, {2}, K, 1, sectionOf(F, U + ";" + V + ";") + sectionOf(K, G + ";" + W), ""},
        PlaceCase{"several, in the order asked",
                  F,
                  {2, 0},
                  K,
                  0,
                  sectionOf(F, V + ";") + sectionOf(K, W + ";" + U + ";" + G),
                  ""},
        PlaceCase{"within one folder, to a later place",
                  F,
                  {0},
                  F,
                  2,
                  sectionOf(F, V + ";" + W + ";" + U) + sectionOf(K, G),
                  ""},
        PlaceCase{"within one folder, to the front",
                  F,
                  {2},
                  F,
                  0,
                  sectionOf(F, W + ";" + U + ";" + V + ";") + sectionOf(K, G),
                  ""},
        PlaceCase{"into a folder with no section, at its start",
                  F,
                  {1},
                  H,
                  0,
                  sectionOf(F, U + ";" + W) + sectionOf(K, G) + sectionOf(H, V),
                  ""},
        PlaceCase{"past the destination's end",
                  F,
                  {0},
                  K,
                  2,
                  "",
                  "Folder 'Tools' (" + K + ") has no position 2 (it holds 1 item), nothing changed."},
        PlaceCase{"past the end once the items left",
                  F,
                  {0},
                  F,
                  3,
                  "",
                  "Folder 'Games' (" + F + ") has no position 3 (it holds 2 items), nothing changed."},
        PlaceCase{"into a folder with no section, past its start",
                  F,
                  {0},
                  H,
                  1,
                  "",
                  "Folder 'Old' (" + H + ") has no position 1 (it holds no item), nothing changed."}));

// Tree: root holds F and K; F holds G; G holds H; H holds U. Nothing may go inside itself.
struct NestCase {
    const char* what;
    std::string destination;
    std::vector<std::string> ids;
    std::string refused; // the folder named in the refusal, empty when the add goes ahead
};

void PrintTo(const NestCase& c, std::ostream* out) {
    *out << c.what;
}

class Nesting : public Move, public ::testing::WithParamInterface<NestCase> {
protected:
    std::string nestedTree() const {
        return sectionOf(rootFolder, F + ";" + K) + sectionOf(F, G) + sectionOf(G, H) + sectionOf(H, U);
    }
};

TEST_P(Nesting, AddRefusesAFolderIntoItself) {
    const NestCase& c = GetParam();
    root.write(kMenuTreePath, nestedTree());
    auto store = openStore();
    store->currentFolder = c.destination;
    // X is known to no catalogue; the nesting check is the same for it.
    bool ok = store->addItems(c.ids, MenuStore::Identifiers::Any);
    // An accepted add is only checked for having changed the tree; the exact result of adding is
    // not compared here.
    if (c.refused.empty()) {
        EXPECT_TRUE(ok) << store->lastError;
        EXPECT_NE(tree(), nestedTree());
        return;
    }
    EXPECT_FALSE(ok);
    // The refused folder is the root or F in every case below. A case that refuses another folder
    // needs its name added here.
    std::string name = c.refused == rootFolder ? "Main Menu" : "Games";
    std::string line =
        "Folder '" + name + "' (" + c.refused + ") would end up inside itself, nothing changed.";
    EXPECT_EQ(takeLog(), line + "\n");
    EXPECT_EQ(store->lastError, line);
    // The add is refused as a whole: where U and V are asked for along with F, they are not added
    // either.
    EXPECT_EQ(tree(), nestedTree());
}

INSTANTIATE_TEST_SUITE_P(
    Move, Nesting,
    ::testing::Values(NestCase{"into itself", F, {U, F}, F}, NestCase{"into its child", G, {F}, F},
                      NestCase{"into a grandchild", H, {U, F, V}, F},
                      NestCase{"the root anywhere below it", H, {rootFolder}, rootFolder},
                      NestCase{"a child into its parent is fine", F, {H}, ""},
                      NestCase{"a sibling is fine", K, {F}, ""},
                      NestCase{"applications are fine", H, {U, V, X}, ""}));

TEST_F(Nesting, MoveRefusesAFolderIntoItsSubFolder) {
    root.write(kMenuTreePath, nestedTree());
    auto store = openStore();
    store->currentFolder = G;
    // Item 0 of the root is F, and the destination G lies inside F. The log holds the listing and
    // the refusal but no "Removing" line, so the refusal comes before the tree is touched.
    EXPECT_FALSE(store->moveItem(0, rootFolder));
    EXPECT_EQ(tree(), nestedTree());
    EXPECT_EQ(takeLog(),
              listing(2) + "Folder 'Games' (" + F + ") would end up inside itself, nothing changed.\n");
    EXPECT_EQ(store->currentFolder, G);
}

TEST_F(Nesting, ALoopAlreadyInTheTreeEndsTheSearch) {
    std::string before = sectionOf(F, G) + sectionOf(G, F) + sectionOf(K, "");
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = K;
    // F and G hold each other, so walking down from F comes back to F without ever meeting K. The
    // add is right and must finish; the second add is refused because G does lie inside F.
    EXPECT_TRUE(store->addItem(F));
    store->currentFolder = G;
    EXPECT_FALSE(store->addItem(F));
}

// The removal's output is the addition's input; when the addition cannot get a temporary file the
// tree must still hold the items where they were.
TEST_F(Move, FailedAdditionLeavesTheTreeAsBeforeTheMove) {
    std::string before = sectionOf(F, U + ";" + V) + sectionOf(K, W);
    root.write(kMenuTreePath, before);
    // symlink() creates no directories, so this file makes sure that /tmp is there for the links.
    root.write("/tmp/keep", "");
    // Every name a temporary file of that second can have is taken but the last, by links: a writer
    // never opens a name that exists, and the leftover cleaner leaves links alone. The removal gets the
    // last name and still holds it when the addition looks for one.
    const std::time_t second = 1199145600;
    ScopedTempClock clock(second);
    // Numbers 0 to 998 are taken, which leaves 999 as the one free name. The links point nowhere,
    // so a test that followed them would wrongly take the names for free.
    for (int n = 0; n < 999; ++n)
        ASSERT_EQ(symlink("nowhere", root.at("/tmp/" + tempnames::tempName(second, n)).c_str()), 0);
    std::size_t squatted = root.list("/tmp").size();
    auto store = openStore();
    store->currentFolder = K;
    EXPECT_FALSE(store->moveItem(1, F));
    EXPECT_EQ(tree(), before);
    // The count is the same as before the move, so the temporary file of the successful removal is
    // gone too.
    EXPECT_EQ(root.list("/tmp").size(), squatted);
    std::string log = takeLog();
    // The leading "ok" ends the removal's line and shows that it succeeded. The name reported is
    // the one with number 0, not the last one tried.
    std::string addition =
        "ok\nAdding 1 itemsOpen " + root.at("/tmp/" + tempnames::tempName(second, 0)) + " failed.\n";
    // Without this check a shorter log would make the unsigned subtraction below wrap round, and
    // substr() would throw instead of showing the log.
    ASSERT_GE(log.size(), addition.size()) << log;
    EXPECT_EQ(log.substr(log.size() - addition.size()), addition) << log;
    EXPECT_NE(log.find("Removing 1 items"), std::string::npos) << log;
}

} // namespace
