/*
 * Checks how MenuStore adds items to a folder's item line and removes them from it, comparing the
 * whole tree file and the exact log after each change. Most of this is tables of cases run through
 * one parameterised test, which picks add or remove by which list the case fills. The tables cover
 * ordinary lines, missing sections and lines spelt in unusual ways. The single tests at the end
 * cover a refused add, the one-item calls and a tree that does not exist. In each test the
 * catalogues are laid before the store is opened, and the log is read after the change.
 */
#include "storetest.h"

namespace {

// One change to folder F. Either add or remove is filled and the other left empty; the expected
// text is that of the whole tree, so changes to other folders' lines are caught too.
struct RewriteCase {
    const char* what;
    std::string before;
    std::vector<std::string> add; // ids to add, or
    // Counted from 0 over the pieces of the line that are not empty, so in "Items = ;U;V" position
    // 0 is U.
    std::vector<int> remove;      // positions to remove
    std::string after;
    // Includes the progress dots, and so also tells how many pieces and lines the store went
    // through.
    std::string log;
};

// Lets GoogleTest name a case by its description. It is found through the namespace of
// RewriteCase, so the two have to stay together.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.what;
}

class Rewrite : public StoreTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(Rewrite, ChangesTheOneItemLine) {
    const RewriteCase& c = GetParam();
    root.write(kMenuTreePath, c.before);
    layCatalogues();
    auto store = openStore();
    // Set directly instead of through changeFolder, whose log line would end up in front of the
    // expected one.
    store->currentFolder = F;
    // An empty add list means a remove, so a case that filled both lists would have its remove
    // list ignored.
    bool ok = c.add.empty() ? store->removeItems(c.remove) : store->addItems(c.add);
    EXPECT_TRUE(ok) << store->lastError;
    // Compares every byte, line ends included, because a CRLF tree has to stay one and blanks that
    // belong to an item must not get lost.
    EXPECT_EQ(tree(), c.after);
    // In "appends after the last item" the two dots after "Adding 1 items" belong to the one
    // identifier. The four that follow are the header, the item line, the empty read at the end
    // and the final read of the copy.
    EXPECT_EQ(takeLog(), c.log);
    // The change must not move the user to another folder.
    EXPECT_EQ(store->currentFolder, F);
    // Looks into the phone's own /tmp below the test root, through which the new tree passes
    // before it is copied back.
    EXPECT_TRUE(root.list("/tmp").empty()) << "temporary file left behind";
}

// Also the start of the section an add writes when F has no item line to extend. That section is
// this header and one item line with the new identifiers in the order given, and such an add
// prints no dots per identifier: "Adding 2 items" is followed directly by those of the copy.
const std::string f = "[" + F + "]\n";
const std::string g = "[" + G + "]\n";

// The copy back prints a dot per line of the phone's temporary file, which holds every line of the
// tree (empty ones too), one empty line for the read at the end of a file that ends with a line feed,
// and any section added; then one for its own final read.
INSTANTIATE_TEST_SUITE_P(
    Add, Rewrite,
    ::testing::Values(
        RewriteCase{"appends after the last item",
                    f + "Items = " + U + ";" + V + "\n",
                    {W},
                    {},
                    f + "Items = " + U + ";" + V + ";" + W + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"empty item line takes no separator",
                    f + "Items = \n",
                    {W},
                    {},
                    f + "Items = " + W + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"trailing separator is not doubled",
                    f + "Items = " + U + ";\n",
                    {W},
                    {},
                    f + "Items = " + U + ";" + W + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"two identifiers in order",
                    f + "Items = " + U + "\n",
                    {V, W},
                    {},
                    f + "Items = " + U + ";" + V + ";" + W + "\n",
                    "Adding 2 items...." + dots(4) + "ok\n"},
        RewriteCase{"an identifier already there is listed twice",
                    f + "Items = " + U + "\n",
                    {U},
                    {},
                    f + "Items = " + U + ";" + U + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"carriage return stays at the end",
                    "[" + F + "]\r\nItems = " + U + "\r\n",
                    {W},
                    {},
                    "[" + F + "]\r\nItems = " + U + ";" + W + "\r\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"carriage return on an empty item line",
                    f + "Items = \r\n",
                    {W},
                    {},
                    f + "Items = " + W + "\r\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"Items alone gets its prefix back",
                    f + "Items\n",
                    {W},
                    {},
                    f + "Items = " + W + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"no section: one is appended",
                    g + "Items = " + U + "\n",
                    {W, V},
                    {},
                    g + "Items = " + U + "\n" + f + "Items = " + W + ";" + V + "\n",
                    "Adding 2 items" + dots(6) + "ok\n"},
        // Behind another folder's header that waits for an item line, the new section's
        // line would be that folder's too.
        RewriteCase{"no section, another folder's header waiting at the end",
                    g + "Items = " + U + "\n" + g + "[" + V + "]\nIcon = x\n",
                    {W},
                    {},
                    g + "Items = " + U + "\n" + f + "Items = " + W + "\n" + g + "[" + V + "]\nIcon = x\n",
                    "Adding 1 items" + dots(9) + "ok\n"},
        RewriteCase{"header without any item line after it",
                    "Items = " + U + "\n" + f + "Icon = x\n",
                    {W},
                    {},
                    "Items = " + U + "\n" + f + "Icon = x\n" + f + "Items = " + W + "\n",
                    "Adding 1 items" + dots(7) + "ok\n"},
        RewriteCase{"no item line: the next section's is taken",
                    f + g + "Items = " + U + "\n",
                    {W},
                    {},
                    f + g + "Items = " + U + ";" + W + "\n",
                    "Adding 1 items.." + dots(5) + "ok\n"},
        RewriteCase{"second header of the folder is left alone",
                    f + "Items = " + U + "\n" + f + "Items = " + V + "\n",
                    {W},
                    {},
                    f + "Items = " + U + ";" + W + "\n" + f + "Items = " + V + "\n",
                    "Adding 1 items.." + dots(6) + "ok\n"},
        RewriteCase{"header with trailing text",
                    "[" + F + "] note\nItems = " + U + "\n",
                    {W},
                    {},
                    "[" + F + "] note\nItems = " + U + ";" + W + "\n",
                    "Adding 1 items.." + dots(4) + "ok\n"},
        RewriteCase{"empty lines go, the last line gets its line feed",
                    g + "\nIcon = x\n\n" + f + "Items = " + U,
                    {W},
                    {},
                    g + "Icon = x\n" + f + "Items = " + U + ";" + W + "\n",
                    "Adding 1 items.." + dots(7) + "ok\n"},
        RewriteCase{
            "empty tree", "", {W}, {}, f + "Items = " + W + "\n", "Adding 1 items" + dots(4) + "ok\n"}));

// Each position costs two dots per piece of the line as it was: positions 0 and 2 of "U;V;W" make
// 2 * 2 * 3 = 12. Both are looked up in the old line, so V is left whatever the order they are
// given in. A repeated position counts once, in the number printed as well, and a position past
// the end still costs its dots but changes nothing. Removing the last item leaves the separator
// before it, as in "U;V;", which reading ignores and a later add does not double.
INSTANTIATE_TEST_SUITE_P(
    Remove, Rewrite,
    ::testing::Values(RewriteCase{"middle item",
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  {},
                                  {1},
                                  f + "Items = " + U + ";" + W + "\n",
                                  "Removing 1 items......" + dots(4) + "ok\n"},
                      RewriteCase{"last item leaves its separator",
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  {},
                                  {2},
                                  f + "Items = " + U + ";" + V + ";\n",
                                  "Removing 1 items......" + dots(4) + "ok\n"},
                      RewriteCase{"positions count the line as it was",
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  {},
                                  {0, 2},
                                  f + "Items = " + V + ";\n",
                                  "Removing 2 items............" + dots(4) + "ok\n"},
                      RewriteCase{"every item leaves an empty item line",
                                  f + "Items = " + U + ";" + V + "\n",
                                  {},
                                  {1, 0},
                                  f + "Items = \n",
                                  "Removing 2 items........" + dots(4) + "ok\n"},
                      RewriteCase{"a position the line lacks changes nothing",
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  {},
                                  {5},
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  "Removing 1 items......" + dots(4) + "ok\n"},
                      RewriteCase{"stray separator in front stays",
                                  f + "Items = ;" + U + ";" + V + "\n",
                                  {},
                                  {0},
                                  f + "Items = ;" + V + "\n",
                                  "Removing 1 items...." + dots(4) + "ok\n"},
                      RewriteCase{"a repeated position acts once",
                                  f + "Items = " + U + ";" + V + ";" + W + "\n",
                                  {},
                                  {1, 1},
                                  f + "Items = " + U + ";" + W + "\n",
                                  "Removing 1 items......" + dots(4) + "ok\n"},
                      RewriteCase{"carriage return line",
                                  f + "Items = " + U + ";" + V + "\r\n",
                                  {},
                                  {0},
                                  f + "Items = " + V + "\r\n",
                                  "Removing 1 items...." + dots(4) + "ok\n"},
                      RewriteCase{"folder without item line: nothing added",
                                  g + "Items = " + U + "\n",
                                  {},
                                  {0},
                                  g + "Items = " + U + "\n",
                                  "Removing 1 items" + dots(4) + "ok\n"},
                      RewriteCase{"second header of the folder is left alone",
                                  f + "Items = " + U + "\n" + g + f + "Items = " + V + "\n",
                                  {},
                                  {0},
                                  f + "Items = \n" + g + f + "Items = " + V + "\n",
                                  "Removing 1 items.." + dots(7) + "ok\n"},
                      RewriteCase{"a line that is no header does not count as one",
                                  "[" + F + "X\nItems = " + U + "\n" + f + "Items = " + V + ";" + W + "\n",
                                  {},
                                  {0},
                                  "[" + F + "X\nItems = " + U + "\n" + f + "Items = " + W + "\n",
                                  "Removing 1 items...." + dots(6) + "ok\n"},
                      RewriteCase{"empty lines go here too",
                                  f + "\n\nItems = " + U + ";" + V + "\n\n",
                                  {},
                                  {1},
                                  f + "Items = " + U + ";\n",
                                  "Removing 1 items...." + dots(7) + "ok\n"}));

// Lines spelt otherwise than the store writes them: each item is a piece between separators, and a
// change leaves every byte of the pieces it is not asked for. A remove's dots count the pieces.
const std::string braced = "{" + V + "}";

// A piece is whatever stands between two separators, braces, blanks and short texts included, so
// positions do not depend on an identifier's length: x1 in "U;x1;W" is position 1. Blanks around a
// removed piece go with it, while the part up to "=" stays as it was spelt, so "Items=U; V ;W"
// without 1 and 0 is "Items=W". An add goes right behind the last item and in front of blanks at
// the line's end, so "U " becomes "U;W ". Only "Items =" without a blank after it is given one.
INSTANTIATE_TEST_SUITE_P(
    Spellings, Rewrite,
    ::testing::Values(RewriteCase{"remove next to a braced item keeps it whole",
                                  f + "Items = " + U + ";" + braced + ";" + W + ";" + X + "\n",
                                  {},
                                  {2},
                                  f + "Items = " + U + ";" + braced + ";" + X + "\n",
                                  "Removing 1 items" + dots(2 * 4) + dots(4) + "ok\n"},
                      RewriteCase{"remove of the braced item itself",
                                  f + "Items = " + U + ";" + braced + ";" + W + "\n",
                                  {},
                                  {1},
                                  f + "Items = " + U + ";" + W + "\n",
                                  "Removing 1 items" + dots(2 * 3) + dots(4) + "ok\n"},
                      RewriteCase{"remove from a line without blanks around = and with blanks around items",
                                  f + "Items=" + U + "; " + V + " ;" + W + "\n",
                                  {},
                                  {1, 0},
                                  f + "Items=" + W + "\n",
                                  "Removing 2 items" + dots(2 * 3 * 2) + dots(4) + "ok\n"},
                      RewriteCase{"remove of the last item keeps a spelled line's carriage return",
                                  "[" + F + "]\r\nItems=" + U + ";" + V + "\r\n",
                                  {},
                                  {1},
                                  "[" + F + "]\r\nItems=" + U + ";\r\n",
                                  "Removing 1 items" + dots(2 * 2) + dots(4) + "ok\n"},
                      RewriteCase{"remove of a short item",
                                  f + "Items = " + U + ";x1;" + W + "\n",
                                  {},
                                  {1},
                                  f + "Items = " + U + ";" + W + "\n",
                                  "Removing 1 items" + dots(2 * 3) + dots(4) + "ok\n"},
                      RewriteCase{"add to Items= keeps its spelling",
                                  f + "Items=\n",
                                  {W},
                                  {},
                                  f + "Items=" + W + "\n",
                                  "Adding 1 items.." + dots(4) + "ok\n"},
                      RewriteCase{"Items = without its blank gets it back",
                                  f + "Items =\n",
                                  {W},
                                  {},
                                  f + "Items = " + W + "\n",
                                  "Adding 1 items.." + dots(4) + "ok\n"},
                      RewriteCase{"add after the last item, before blanks at the end",
                                  f + "Items = " + U + " \r\n",
                                  {W},
                                  {},
                                  f + "Items = " + U + ";" + W + " \r\n",
                                  "Adding 1 items.." + dots(4) + "ok\n"},
                      RewriteCase{"add after a braced item",
                                  f + "Items= " + braced + "\n",
                                  {W},
                                  {},
                                  f + "Items= " + braced + ";" + W + "\n",
                                  "Adding 1 items.." + dots(4) + "ok\n"}));

// Extending such a line would seem to work while the phone still showed nothing, so the store
// refuses the add and leaves the file alone.
TEST_F(StoreTest, AnAddIntoAnItemLineWithoutEqualsSignIsRefused) {
    layCatalogues();
    // Starts with "Items" and is therefore F's item line, but has a colon where the "=" should be.
    // It is kept in a variable to be compared after both calls.
    std::string before = f + "Items: " + U + "\n";
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = F;
    // The refusal has to come before anything is written, as the tree and the phone's /tmp are
    // both checked afterwards.
    EXPECT_FALSE(store->addItems({W}));
    // Folder 'Games' is the name F has in the catalogues, so these have to be laid although the
    // tree itself does not need them.
    std::string refusal = "Folder 'Games' (" + F +
                          ") has an item line with no \"=\" after \"Items\", which the phone reads no item "
                          "from, nothing changed.";
    EXPECT_EQ(store->lastError, refusal);
    EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Other);
    // The refusal follows "Adding 1 items" without a break or dots, since it is found before the
    // first identifier is handled. In the log it is the text of lastError and a line feed.
    EXPECT_EQ(takeLog(), "Adding 1 items" + refusal + "\n");
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(root.list("/tmp").empty()) << "temporary file left behind";
    // A remove has nothing to erase there and leaves the line as it is.
    EXPECT_TRUE(store->removeItem(0));
    EXPECT_EQ(tree(), before);
}

// addItem and removeItem have to behave as the list calls do with a single entry, down to the
// wording "1 items" in the log.
TEST_F(StoreTest, OneItemOperationsAreTheListOnes) {
    layCatalogues();
    root.write(kMenuTreePath, f + "Items = " + U + "\n");
    auto store = openStore();
    store->currentFolder = F;
    // The add turns "U" into "U;V". Position 0 is then U, so the remove that follows leaves V
    // alone on the line.
    EXPECT_TRUE(store->addItem(V));
    EXPECT_TRUE(store->removeItem(0));
    EXPECT_EQ(tree(), f + "Items = " + V + "\n");
    // The add prints two dots for its one identifier, the remove four, because the line has two
    // pieces by then. Both logs are taken together, which also shows that nothing is printed in
    // between.
    EXPECT_EQ(takeLog(), "Adding 1 items.." + dots(4) + "ok\nRemoving 1 items...." + dots(4) + "ok\n");
}

// No tree is written here, unlike the "empty tree" case above, where the file exists and an add
// gives it its first section. Without the file the store reports the failure and does not create
// one.
TEST_F(StoreTest, MissingTreeIsReportedAndLeavesNothing) {
    layCatalogues();
    auto store = openStore();
    // No folder is set, so this is an add to the root, where a newly opened store stands.
    EXPECT_FALSE(store->addItem(U));
    // The log says just that the open failed, right behind "Adding 1 items"; expand puts the
    // test's root in place of $ROOT.
    EXPECT_EQ(takeLog(), "Adding 1 items" +
                             root.expand("Open $ROOT/ezx_user/download/appwrite/am/UserMenuTree failed.\n"));
    // Unlike the log, lastError also gives the system's reason. It is checked before the remove
    // below, which fails in turn and may set it again.
    EXPECT_EQ(store->lastError,
              root.expand("Open $ROOT/ezx_user/download/appwrite/am/UserMenuTree failed: No "
                          "such file or directory."));
    // Here a remove fails too: having nothing to remove is a success as long as the tree can be
    // read, but a tree that cannot be opened is not.
    EXPECT_FALSE(store->removeItem(0));
    // This is what tree() gives when there is no file, so neither call has left an empty tree
    // behind.
    EXPECT_EQ(tree(), "<missing>");
    EXPECT_TRUE(root.list("/tmp").empty());
}

} // namespace
