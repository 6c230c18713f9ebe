/*
 * Checks readTreeSections twice for each menu tree: against the sections written out in the case,
 * and against what a store lists for the same folders. The tree is parsed from memory first, then
 * written to the fixture's file system, where the store reads it. Agreement between the two
 * matters as much as the expected values, since both have to split item lines alike.
 */
#include "format/treesections.h"
#include "storetest.h"

#include <sstream>

namespace {

struct SectionsCase {
    const char* what;
    std::string tree;
    std::vector<TreeSection> sections;
};

void PrintTo(const SectionsCase& c, std::ostream* out) {
    *out << c.what;
}

class TreeSections : public StoreTest, public ::testing::WithParamInterface<SectionsCase> {};

// Each folder's items as a listing of it reads them, so the check sees what the window shows.
TEST_P(TreeSections, GiveEachFolderTheItemLineItsListingReads) {
    std::istringstream in(GetParam().tree);
    std::vector<TreeSection> sections = readTreeSections(in);
    // The loop indexes the expected sections by the same k, so a differing count has to end the
    // test here.
    ASSERT_EQ(sections.size(), GetParam().sections.size());
    root.write(kMenuTreePath, GetParam().tree);
    auto store = openStore();
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const TreeSection& expected = GetParam().sections[k];
        EXPECT_EQ(sections[k].folder, expected.folder) << k;
        EXPECT_EQ(sections[k].items, expected.items) << expected.folder;
        EXPECT_EQ(sections[k].hasItemLine, expected.hasItemLine) << expected.folder;
        EXPECT_EQ(sections[k].itemLine, expected.itemLine) << expected.folder;
        EXPECT_EQ(sections[k].takesItems, expected.takesItems) << expected.folder;
        // readFolderItems lists the folder named by currentFolder, so this is set anew for each
        // section before the call.
        store->currentFolder = expected.folder;
        std::vector<std::string> listed;
        int count = 0;
        store->readFolderItems(listed, count);
        EXPECT_EQ(sections[k].items, listed) << "the listing of " << expected.folder << " reads otherwise";
    }
}

std::string head(const std::string& id) {
    return "[" + id + "]\n";
}

const std::string UV = "Items = " + U + ";" + V + "\n";

// The number in a section is its item line's place among all item lines, counted from 1, with 0
// for none. A line that belongs to nobody still counts: with one before the first header, F's own
// line is number 2. Headers waiting for a line share the next one, so F, G and X all get 1. In the
// last case braces stay part of the item, and a line without an equals sign gives no items and
// sets takesItems to false.
INSTANTIATE_TEST_SUITE_P(
    MenuTree, TreeSections,
    ::testing::Values(
        SectionsCase{"empty file", "", {}},
        SectionsCase{"one section a folder",
                     head(rootFolder) + "Items = " + F + ";" + G + "\n" + head(F) + UV + head(G) +
                         "Items = \n",
                     {{rootFolder, {F, G}, true, 1}, {F, {U, V}, true, 2}, {G, {}, true, 3}}},
        SectionsCase{"folders without an item line share the next one",
                     head(F) + "Icon = x\n" + head(G) + head(X) + UV,
                     {{F, {U, V}, true, 1}, {G, {U, V}, true, 1}, {X, {U, V}, true, 1}}},
        SectionsCase{"a last header with no item line",
                     head(F) + UV + head(G) + "Icon = x\n",
                     {{F, {U, V}, true, 1}, {G, {}, false, 0}}},
        SectionsCase{"a second header of a folder adds nothing",
                     head(F) + UV + head(G) + "Items = " + W + "\n" + head(F) + "Items = " + X + "\n",
                     {{F, {U, V}, true, 1}, {G, {W}, true, 2}}},
        SectionsCase{"an item line before every header is nobody's",
                     UV + head(F) + "Items = " + W + "\n",
                     {{F, {W}, true, 2}}},
        SectionsCase{"CRLF, stray separators and a header with trailing text",
                     "[" + F + "] old\r\nItems = ;" + U + ";" + V + ";\r\n[" + G + "]\r\nItems = \r\n",
                     {{F, {U, V}, true, 1}, {G, {}, true, 2}}},
        SectionsCase{"no line feed at the end", head(F) + "Items = " + W, {{F, {W}, true, 1}}},
        SectionsCase{"items as the phone reads them: braced, blanks, no blanks around =",
                     head(F) + "Items=" + U + "; {" + V + "} ;;" + W + " \r\n" + head(G) + "Items: " + X +
                         "\n",
                     {{F, {U, "{" + V + "}", W}, true, 1}, {G, {}, true, 2, false}}}));

} // namespace
