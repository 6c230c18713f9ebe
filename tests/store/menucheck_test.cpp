/*
 * Runs the menu check over small made-up trees and compares its findings, as text, with the
 * complete list expected. Two fixtures write registries and open a store for its catalogues; one
 * hands the check ready-made sections, the other parses tree text first, so that badly written
 * lines can be tried too. A finding becomes its kind, a tab and its fields, and the lists are
 * compared in order, so a finding too many or out of place fails as well. The last test orders
 * bare kinds without a store.
 */
#include "check/findingkinds.h"
#include "check/menucheck.h"
#include "format/treesections.h"
#include "storetest.h"

#include <cctype>

namespace {

// The check works on the sections it is given and the store's catalogues: it reads no file itself.
class MenuCheckTest : public StoreTest {
protected:
    // U and F are known from the system registry, G and V from the user registry, so the expected
    // names need both. X is in neither, which makes it the unknown identifier.
    MenuCheckTest() {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(F, "Games", 1));
        root.write(kUserRegistryPath, section(G, "Extras", 1) + section(V, "Notes", 2));
        store = openStore();
    }
    // Findings are asked for once all sections are in, since whether a folder is held anywhere
    // depends on sections that may come later. The check must outlive the loop below, because
    // fieldsOf() reads its graph.
    std::vector<std::string> findingsOf(const std::vector<TreeSection>& sections) {
        MenuCheck check(store->catalogues());
        for (const TreeSection& s : sections)
            check.addSection(viewOf(s));
        std::vector<std::string> lines;
        for (const CheckFinding& finding : check.findings())
            lines.push_back(std::string(finding.kind) + "\t" + fieldsOf(check.graph(), finding));
        return lines;
    }
    std::unique_ptr<MenuStore> store;
};

TEST_F(MenuCheckTest, FindsEachKindFromTheSectionsGiven) {
    const std::string R = rootFolder;
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}, {F, {G}, true}, {G, {}, true}}), std::vector<std::string>{});
    // U stands at positions 0 and 2 of the root, counted from 0, hence "0 2". G has no section
    // here either, yet it is reported as unreachable only: a missing section is reported for a
    // folder that some folder holds, as F is in the last case.
    EXPECT_EQ(findingsOf({{R, {U, F, U}, true}, {F, {X}, true}}),
              (std::vector<std::string>{"unlisted\t" + V + "\tNotes",
                                        "twice-in-folder\t" + R + "\tMain Menu\t" + U + "\tClock\t0 2",
                                        "unknown\t" + F + "\tGames\t" + X + "\t0",
                                        "unreachable\t" + G + "\tExtras"}));
    // F holds G and G holds F, so the loop is reported once from each side, with the position of
    // the inner folder. Only F is in several folders, the root and G; G is held by F alone.
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}, {F, {G}, true}, {G, {F}, true}}),
              (std::vector<std::string>{"in-several-folders\t" + F + "\tGames\t" + R + "\tMain Menu\t" + G +
                                            "\tExtras",
                                        "contains-itself\t" + F + "\tGames\t" + G + "\tExtras\t0",
                                        "contains-itself\t" + G + "\tExtras\t" + F + "\tGames\t0"}));
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}}),
              (std::vector<std::string>{"unreachable\t" + G + "\tExtras", "no-section\t" + F + "\tGames"}));
}

// A name with a control byte is escaped in every finding that names it, shown through the text given
// first, however often it is named; the plain names beside it are copied as they are.
TEST_F(MenuCheckTest, ANameWithAControlByteIsEscapedEachTimeItIsNamed) {
    // The escape ends before the "t", which is no hexadecimal digit, so the name holds the single
    // byte 1. The store is opened again because the constructor opened it with the plain name.
    root.write(kUserRegistryPath, section(G, "Ex\x01tras", 1) + section(V, "Notes", 2));
    store = openStore();
    const std::string R = rootFolder;
    MenuCheck check(store->catalogues());
    // The list of sections is a temporary that ends with this loop, so findings() below runs when
    // the sections are gone. G holds U twice but is named once among the folders that hold U.
    for (const TreeSection& s :
         std::vector<TreeSection>{{R, {U, V, F, G}, true}, {F, {U}, true}, {G, {U, U}, true}})
        check.addSection(viewOf(s));
    // The "x" of the expected "EX\x01TRAS" stays small, which shows that this function runs before
    // the escaping; the other way round it would read "\X01". The cast to unsigned char is needed
    // because toupper() is undefined for negative values.
    const FieldText upper = [](std::string_view bytes) {
        std::string shown(bytes);
        for (char& c : shown)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return shown;
    };
    std::vector<std::string> lines, shownLines;
    for (const CheckFinding& finding : check.findings()) {
        lines.push_back(std::string(finding.kind) + "\t" + fieldsOf(check.graph(), finding));
        shownLines.push_back(std::string(finding.kind) + "\t" + fieldsOf(check.graph(), finding, upper));
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"twice-in-folder\t" + G + "\tEx\\x01tras\t" + U + "\tClock\t0 1",
                                        "in-several-folders\t" + U + "\tClock\t" + R + "\tMain Menu\t" + F +
                                            "\tGames\t" + G + "\tEx\\x01tras"}));
    EXPECT_EQ(shownLines,
              (std::vector<std::string>{"twice-in-folder\t" + G + "\tEX\\x01TRAS\t" + U + "\tClock\t0 1",
                                        "in-several-folders\t" + U + "\tClock\t" + R + "\tMain Menu\t" + F +
                                            "\tGames\t" + G + "\tEX\\x01TRAS"}));
}

// What a phone keeps out of its menu on purpose, and the pieces and lines it reads no item from.
class PhoneConventions : public StoreTest {
protected:
    // X is registered with the same number as U, so the [AutoRun] line is what sets it apart: U is
    // reported when no folder holds it, X is not.
    PhoneConventions() {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(F, "Games", 1) +
                                         section(V, "Camcorder", 4) + section(W, "Web page", 3) +
                                         section(X, "Message server", 2) + section(G, "Old kind", 7) +
                                         "[AutoRun]\nApps = " + X + "\n");
        store = openStore();
    }
    // Takes the tree as text and passes each section to the check from within the reader's
    // callback, so separators, blanks and lines without "=" are tested as the reader delivers
    // them.
    std::vector<std::string> findingsOf(const std::string& tree) {
        MenuCheck check(store->catalogues());
        std::istringstream in(tree);
        readTreeSections(in, [&check](const TreeSectionView& s) { check.addSection(s); });
        std::vector<std::string> lines;
        for (const CheckFinding& finding : check.findings())
            lines.push_back(std::string(finding.kind) + "\t" + fieldsOf(check.graph(), finding));
        return lines;
    }
    std::unique_ptr<MenuStore> store;
};

// In the first row no folder holds U, V, W, X or G, and U alone is reported. In the second, U lies
// in the root and in F, which is reported although each folder holds it once.
TEST_F(PhoneConventions, ShortcutsLinksAndWhatThePhoneStartsNeedNoFolder) {
    const std::string R = rootFolder;
    struct {
        const char* what;
        std::string tree;
        std::vector<std::string> findings;
    } cases[] = {
        {"only applications need a folder",
         "[" + R + "]\nItems = " + F + "\n[" + F + "]\nItems = \n",
         {"unlisted\t" + U + "\tClock"}},
        {"a menu as the phone writes it",
         "[" + R + "]\nItems = " + U + ";" + F + "\n[" + F + "]\nItems = " + U + "\n",
         {"in-several-folders\t" + U + "\tClock\t" + R + "\tMain Menu\t" + F + "\tGames"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf(c.tree), c.findings) << c.what;
}

TEST_F(PhoneConventions, PiecesThatAreNoIdentifierAndLinesWithoutEqualsSign) {
    const std::string R = rootFolder, unknown = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";
    // U and F take positions 0 and 1, so whatever a row appends starts at position 2.
    const std::string start = "[" + R + "]\nItems = " + U + ";" + F + ";";
    struct {
        const char* what;
        std::string tree;
        std::vector<std::string> findings;
    } cases[] = {
        {"a braced identifier, even one the catalogues know",
         start + "{" + U + "}\n[" + F + "]\nItems = \n",
         {"not-an-identifier\t" + R + "\tMain Menu\t{" + U + "}\t2"}},
        {"short pieces and blanks inside, each with its positions",
         start + "x1; c1e0 df66 ;x1\n[" + F + "]\nItems = \n",
         {"twice-in-folder\t" + R + "\tMain Menu\tx1\t<<< No data >>>\t2 4",
          "not-an-identifier\t" + R + "\tMain Menu\tx1\t2 4",
          "not-an-identifier\t" + R + "\tMain Menu\tc1e0 df66\t3"}},
        {"an identifier no catalogue knows is unknown",
         start + unknown + "\n[" + F + "]\nItems = \n",
         {"unknown\t" + R + "\tMain Menu\t" + unknown + "\t2"}},
        {"an item line without \"=\" holds nothing",
         "[" + R + "]\nItems = " + U + ";" + F + "\n[" + F + "]\nItems: " + U + "\n",
         {"unreadable-line\t" + F + "\tGames"}},
    };
    // The braced U counts as a piece of its own, so U is not reported twice in the folder. Of "x1;
    // c1e0 df66 ;x1" the outer blanks go and the inner one stays. The U after "Items:" is not
    // taken as held by F, or it would be in several folders.
    for (const auto& c : cases)
        EXPECT_EQ(findingsOf(c.tree), c.findings) << c.what;
}

} // namespace

namespace {

// The kinds put in order with the order within each kind kept, on lists already in order and on
// lists where every kind is scattered, words that are no kind last.
TEST(FindingOrder, KindsInTheirOrderEachKeepingItsOwn) {
    // The number is the place an entry had before ordering, which makes a swap of two entries of
    // one kind visible.
    struct Found {
        std::string_view kind;
        int seen;
    };
    namespace fk = findingkind;
    struct {
        const char* what;
        std::vector<Found> findings;
        std::vector<int> ordered; // the seen numbers, in order
    } cases[] = {
        {"none", {}, {}},
        {"in order already", {{fk::kUnlisted, 0}, {fk::kUnlisted, 1}, {fk::kNoSection, 2}}, {0, 1, 2}},
        {"one kind after another",
         {{fk::kNoSection, 0}, {fk::kUnknown, 1}, {fk::kTwiceInFolder, 2}, {fk::kUnreadableCatalogue, 3}},
         {3, 2, 1, 0}},
        {"kinds scattered",
         {{fk::kUnknown, 0},
          {fk::kTwiceInFolder, 1},
          {fk::kNotAnIdentifier, 2},
          {fk::kUnknown, 3},
          {fk::kInSeveralFolders, 4},
          {fk::kTwiceInFolder, 5},
          {fk::kNotAnIdentifier, 6},
          {fk::kUnknown, 7}},
         {1, 5, 4, 0, 3, 7, 2, 6}},
        {"a word that is no kind goes last", {{"odd", 0}, {fk::kUnlisted, 1}, {"odd", 2}}, {1, 0, 2}},
    };
    // The rows are not const because order() rearranges the list in place. In the scattered row
    // the three unknown entries 0, 3 and 7 come out together and still in that order.
    for (auto& c : cases) {
        fk::order(c.findings);
        std::vector<int> seen;
        for (const Found& found : c.findings)
            seen.push_back(found.seen);
        EXPECT_EQ(seen, c.ordered) << c.what;
    }
}

} // namespace
