// The outline's form: what export writes for a tree, and what a read takes from an edited text.
#include "format/treesnapshot.h"
#include "outline/menuoutline.h"
#include "storetest.h"

#include <cctype>
#include <sstream>

namespace {

using Kind = MenuOutline::Line::Kind;

// The braces make this a piece that is no identifier, although the W inside them is registered.
const std::string braced = "{" + W + "}";

// Root holds Clock, Games, a braced piece, and Puzzles; Games holds Notes and Puzzles; Puzzles holds
// Radio, X (no catalogue knows it) and Games again, a loop.
class OutlineForm : public StoreTest {
protected:
    // The tree stays in memory and is never written under the root, while the registry is. A test
    // may replace either before it calls exported().
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(V, "Notes", 2) +
                                         section(W, "Radio", 2) + section(F, "Games", 1) +
                                         section(G, "Puzzles", 1));
        tree_ =
            menuSection(rootFolder, {U, F, braced, G}) + menuSection(F, {V, G}) + menuSection(G, {W, X, F});
    }
    // Opens a new store on each call, so names written to a registry just before are the ones
    // used.
    std::string exported() {
        auto store = openStore();
        std::istringstream in(tree_);
        TreeSnapshot tree;
        tree.read(in);
        std::ostringstream out;
        MenuOutline::of(tree, store->catalogues()).write(out);
        return out.str();
    }
    // The entry lines of a written outline: without the comments before and after them.
    static std::string entries(const std::string& text) {
        std::string lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // Looks at the first byte alone, so only a "#" in the first column drops a line. A
            // name that starts with "#" is written as "\x23" and stays.
            if (line.rfind("#", 0) != 0)
                lines += line + "\n";
        }
        return lines;
    }

    std::string tree_;
};

TEST_F(OutlineForm, ShowsEachFolderWithItsEntriesOnceAndItsIdentifiersInOneColumn) {
    std::string text = exported();
    // The widest label is the indented "Games/ (shown above)" with 4 + 20 = 24 columns; two blanks
    // follow, so every identifier starts after 26. Puzzles is opened inside Games, where the walk
    // meets it first, and its later place in the root only refers back.
    EXPECT_EQ(entries(text), "Clock                     <" + U + ">\n" +     //
                                 "Games/                    <" + F + ">\n" + //
                                 "  Notes                   <" + V + ">\n" + //
                                 "  Puzzles/                <" + G + ">\n" + //
                                 "    Radio                 <" + W + ">\n" + //
                                 "    <<< No data >>>       <" + X + ">\n" + //
                                 "    Games/ (shown above)  <" + F + ">\n" + //
                                 "Puzzles/ (shown above)    <" + G + ">\n");
    EXPECT_EQ(text.rfind("# The menu as an outline", 0), 0u) << "how to edit it comes first";
    // There is one such line for each folder that was opened. The blank after the identifier is
    // part of the search because the digest follows it.
    EXPECT_NE(text.find("# made from " + rootFolder + " "), std::string::npos);
    EXPECT_NE(text.find("# made from " + F + " "), std::string::npos);
    EXPECT_NE(text.find("# made from " + G + " "), std::string::npos);
    EXPECT_EQ(text.find(braced), std::string::npos) << "a piece that is no identifier is not shown";
}

// The export streams its lines in two walks, the first finding the identifiers' column from the
// labels' widths; it must write what the outline held whole writes, whatever names set that column.
TEST_F(OutlineForm, StreamedAsTheOutlineHeldWholeWritesIt) {
    // With 38 letters the name takes 39 columns where the folder is opened, but 4 + 38 + 15 = 57
    // where it is shown again two levels down. A first walk that measured only opened folders
    // would set the column too far left.
    const std::string wide(60, 'W');
    const std::vector<std::pair<std::string, std::string>> names{
        {"Clock", "Games"},            // plain names
        {"\xD6\xD0\xCE\xC4", "Games"}, // GBK, two columns a character
        // UTF-8, two columns a character, past the column
        {"Clock", "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x96\x87\xE6\x96\x87\xE6\x96\x87\xE6\x96\x87\xE6"
                  "\x96\x87\xE6\x96\x87"},
        {" Lead\x01", "#Hash "},       // escaped bytes
        {wide, "Games"},               // wider than the column goes
        {"Clock", wide.substr(0, 38)}, // a folder shown above settles it
    };
    for (const auto& [clock, games] : names) {
        // Only the names of U and F change from round to round; the tree stays the same. The store
        // is opened again for each pair so that its catalogues hold the new names.
        root.write(kSysRegistryPath, section(U, clock, 2) + section(V, "Notes", 2) + section(W, "Radio", 2) +
                                         section(F, games, 1) + section(G, "Puzzles", 1));
        auto store = openStore();
        std::istringstream in(tree_);
        TreeSnapshot tree;
        tree.read(in);
        std::ostringstream whole;
        MenuOutline::of(tree, store->catalogues()).write(whole);
        std::ostringstream streamed;
        MenuOutline::writeOf(tree, store->catalogues(), streamed);
        // The comments at both ends and the digests are compared along with the entries, byte for
        // byte.
        EXPECT_EQ(streamed.str(), whole.str()) << clock << " " << games;
    }
}

// Each item named by the first catalogue in listing order that knows it, the root by its own name
// wherever it stands, a folder that has no header opened once with nothing in it, and a line in
// another spelling read for its plain identifiers, in both the outline held whole and the one streamed.
TEST_F(OutlineForm, NamesAndOpensEachItemAsTheListingsDo) {
    // U is named in two catalogues, and the expected "Alarm" shows that the installed database
    // comes before the system registry.
    root.write(kInstalledDBPath, section(U, "Alarm", 2));
    root.write(kSysRegistryPath, section(U, "Clock", 2) + section(V, "Notes", 2) + section(F, "Games", 1) +
                                     section(G, "Empty", 1));
    // F has two sections, and the outline takes the first: the U of the second does not appear
    // under Games. The first one ends its lines with CRLF and has blanks around a separator, and
    // its three identifiers must still be read, the last without the carriage return.
    tree_ = menuSection(rootFolder, {U, G, F, rootFolder, G}) + "[" + F + "]\r\nItems = " + V + " ; " +
            rootFolder + ";" + F + "\r\n[" + F + "]\nItems = " + U + "\n";
    std::string text = exported();
    // The root has no line of its own, yet it counts as shown from the start, so both its places
    // read "(shown above)". G is opened at its first place with nothing below it, and its second
    // place refers back.
    EXPECT_EQ(entries(text), "Alarm                       <" + U + ">\n" +              //
                                 "Empty/                      <" + G + ">\n" +          //
                                 "Games/                      <" + F + ">\n" +          //
                                 "  Notes                     <" + V + ">\n" +          //
                                 "  Main Menu/ (shown above)  <" + rootFolder + ">\n" + //
                                 "  Games/ (shown above)      <" + F + ">\n" +          //
                                 "Main Menu/ (shown above)    <" + rootFolder + ">\n" + //
                                 "Empty/ (shown above)        <" + G + ">\n");
    // G has no item line to take a digest of, so its made-from line says "none".
    EXPECT_NE(text.find("# made from " + G + " none\n"), std::string::npos) << text;
    auto store = openStore();
    std::istringstream in(tree_);
    TreeSnapshot tree;
    tree.read(in);
    std::ostringstream streamed;
    MenuOutline::writeOf(tree, store->catalogues(), streamed);
    EXPECT_EQ(streamed.str(), text);
}

TEST_F(OutlineForm, ReadsBackWhatItWrote) {
    std::string text = exported();
    std::istringstream in(text);
    MenuOutline outline;
    std::vector<std::string> problems;
    ASSERT_TRUE(outline.read(in, problems)) << problems.front();
    struct Expected {
        std::size_t depth;
        std::string id;
        std::string label;
        std::size_t parent;
    };
    // The parent is an index into the lines, and npos marks an entry of the top level. Radio at
    // depth 2 has parent 3, the Puzzles line, which in turn has parent 1, the Games line.
    const std::size_t top = MenuOutline::npos;
    const Expected lines[] = {{0, U, "Clock", top},
                              {0, F, "Games/", top},
                              {1, V, "Notes", 1},
                              {1, G, "Puzzles/", 1},
                              {2, W, "Radio", 3},
                              {2, X, noDataName, 3},
                              {2, F, "Games/ (shown above)", 3},
                              {0, G, "Puzzles/ (shown above)", top}};
    // Stops the test on a wrong count, since the loop below indexes the expected lines by the
    // outline's size.
    ASSERT_EQ(outline.lines.size(), std::size(lines));
    for (std::size_t i = 0; i < outline.lines.size(); ++i) {
        const MenuOutline::Line& line = outline.lines[i];
        EXPECT_EQ(line.kind, Kind::Entry) << i;
        EXPECT_EQ(line.depth, lines[i].depth) << i;
        EXPECT_EQ(line.id, lines[i].id) << i;
        EXPECT_EQ(line.label, lines[i].label) << i;
        EXPECT_EQ(line.parent, lines[i].parent) << i;
    }
    ASSERT_TRUE(outline.hasSources);
    // The sources come in the order in which the folders were opened. Folders shown again add
    // none, so eight entries give three sources.
    ASSERT_EQ(outline.sources.size(), 3u);
    EXPECT_EQ(outline.sources[0].folder, rootFolder);
    EXPECT_EQ(outline.sources[1].folder, F);
    EXPECT_EQ(outline.sources[2].folder, G);
}

struct NameCase {
    const char* what;
    std::string bytes;
    std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.what;
}

class OutlineNames : public ::testing::TestWithParam<NameCase> {};

// A name reads back to the same text from its line: nothing in it is taken for indent, a comment or
// the blanks before the identifier.
TEST_P(OutlineNames, ReadBackToTheSameText) {
    const NameCase& c = GetParam();
    std::string shown = MenuOutline::shownName(c.bytes);
    // Only what would be misread is escaped. Of two blanks at the end just the last becomes
    // "\x20", which already keeps the one before it from being taken for padding, and a "#" is
    // escaped in front but not inside a name.
    EXPECT_EQ(shown, c.shown);
    // The name stands one level down, where a leading blank would alter the indent and a leading
    // "#" would make the line an indented comment. Three blanks and the identifier follow, so
    // blanks at the end of the name are at risk too.
    std::istringstream in("Folder/  <" + F + ">\n  " + shown + "   <" + U + ">\n");
    MenuOutline outline;
    std::vector<std::string> problems;
    ASSERT_TRUE(outline.read(in, problems)) << problems.front();
    ASSERT_EQ(outline.lines.size(), 2u);
    // The label is compared with the shown text, not the original bytes: reading does not undo the
    // escapes. "AC/DC/" remains an entry because an identifier follows it, and "Mail <work>" keeps
    // its brackets because the last pair on the line is the identifier.
    EXPECT_EQ(outline.lines[1].label, shown);
    EXPECT_EQ(outline.lines[1].depth, 1u);
}

INSTANTIATE_TEST_SUITE_P(MenuOutline, OutlineNames,
                         ::testing::Values(NameCase{"plain", "Clock", "Clock"},
                                           NameCase{"GBK as text", "\xD6\xD0\xCE\xC4",
                                                    "\xE4\xB8\xAD\xE6\x96\x87"},
                                           NameCase{"broken bytes", "a\xFF", "a\xEF\xBF\xBD"},
                                           NameCase{"a blank in front", " Lead", "\\x20Lead"},
                                           NameCase{"blanks at the end", "Trail  ", "Trail \\x20"},
                                           NameCase{"a comment sign in front", "#1 Hits", "\\x231 Hits"},
                                           NameCase{"a comment sign inside", "No #1", "No #1"},
                                           NameCase{"a tab and a carriage return", "a\tb\r", "a\\x09b\\x0d"},
                                           NameCase{"brackets of its own", "Mail <work>", "Mail <work>"},
                                           NameCase{"a slash at its end", "AC/DC/", "AC/DC/"}));

struct ReadCase {
    const char* what;
    std::string text;
    // Each line read: kind, depth, identifier, label; or the problems.
    std::vector<std::tuple<Kind, std::size_t, std::string, std::string>> lines;
    // An empty list means that the text must be read successfully; a filled one means that read()
    // must return false with exactly these messages.
    std::vector<std::string> problems;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class OutlineRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OutlineRead, TakesEntriesNewFoldersAndCommentsOrSaysWhichLineItCannotRead) {
    const ReadCase& c = GetParam();
    std::istringstream in(c.text);
    MenuOutline outline;
    std::vector<std::string> problems;
    EXPECT_EQ(outline.read(in, problems), c.problems.empty());
    EXPECT_EQ(problems, c.problems);
    // After a refusal the lines are not compared, so what the outline holds then is left open.
    if (!c.problems.empty())
        return;
    std::vector<std::tuple<Kind, std::size_t, std::string, std::string>> lines;
    for (const MenuOutline::Line& line : outline.lines)
        lines.emplace_back(line.kind, line.depth, line.id, line.label);
    EXPECT_EQ(lines, c.lines);
}

// Right in length and dashes, wrong only in its last character: "g" is no hexadecimal digit.
const std::string bad = "11111111-1111-4111-8111-11111111111g";

INSTANTIATE_TEST_SUITE_P(
    MenuOutline, OutlineRead,
    ::testing::Values(
        ReadCase{"comments and blank lines are skipped",
                 "# a comment\n\n   \n  # an indented comment\nClock  <" + U + ">\n",
                 {{Kind::Entry, 0, U, "Clock"}},
                 {}},
        ReadCase{"an identifier alone, with or without its brackets",
                 "Games/  <" + F + ">\n  " + U + "\n  <" + V + ">\n",
                 {{Kind::Entry, 0, F, "Games/"}, {Kind::Entry, 1, U, ""}, {Kind::Entry, 1, V, ""}},
                 {}},
        ReadCase{"a new folder, with entries and a new folder inside",
                 "Favourites /\n  Clock <" + U + ">\t\n  Deeper/\n",
                 {{Kind::NewFolder, 0, "", "Favourites"},
                  {Kind::Entry, 1, U, "Clock"},
                  {Kind::NewFolder, 1, "", "Deeper"}},
                 {}},
        ReadCase{"CRLF line ends and a byte order mark",
                 "\xEF\xBB\xBFGames/  <" + F + ">\r\n  Clock  <" + U + ">\r\n",
                 {{Kind::Entry, 0, F, "Games/"}, {Kind::Entry, 1, U, "Clock"}},
                 {}},
        ReadCase{"an odd indent",
                 "Games/  <" + F + ">\n   Clock  <" + U + ">\n",
                 {},
                 {"line 2: an indent of 3 blanks; indent two blanks a level"}},
        ReadCase{"a tab in the indent",
                 "Games/  <" + F + ">\n\tClock  <" + U + ">\n",
                 {},
                 {"line 2: a tab in the indent; indent with blanks, two a level"}},
        ReadCase{"two levels deeper at once",
                 "Games/  <" + F + ">\n    Clock  <" + U + ">\n",
                 {},
                 {"line 2: indented more than one level under line 1"}},
        ReadCase{"indented first line",
                 "  Clock  <" + U + ">\n",
                 {},
                 {"line 1: indented, but no folder stands above it"}},
        ReadCase{"an identifier that is none",
                 "Clock  <" + bad + ">\n",
                 {},
                 {"line 1: \"" + bad + "\" is no identifier (8-4-4-4-12 hexadecimal digits)"}},
        ReadCase{
            "a name without its identifier",
            "Clock\n",
            {},
            {"line 1: cannot read \"Clock\": an entry ends with its <identifier>, a new folder is a name "
             "and \"/\""}},
        ReadCase{"a folder mark without a name",
                 "/\n",
                 {},
                 {"line 1: a new folder needs a name before its \"/\""}},
        ReadCase{"a made-from line that is cut short",
                 "# made from " + F + "\n",
                 {},
                 {"line 1: cannot read what the outline was made from (made from FOLDER DIGEST)"}},
        ReadCase{
            "every line that cannot be read is named",
            "Clock\nGames/  <" + F + ">\n     Notes  <" + V + ">\n",
            {},
            {"line 1: cannot read \"Clock\": an entry ends with its <identifier>, a new folder is a name "
             "and \"/\"",
             "line 3: an indent of 5 blanks; indent two blanks a level"}}));

TEST(OutlineDigest, ChangesWithAnyByteOfTheItemLineAndSaysNoneWithoutOne) {
    // Takes the folder apart from the text, so that a digest can be asked for a folder the tree
    // does not have.
    auto digestOf = [](const std::string& text, const std::string& folder) {
        std::istringstream in(text);
        TreeSnapshot tree;
        tree.read(in);
        return MenuOutline::digest(tree, folder);
    };
    std::string plain = digestOf(menuSection(F, {U, V}), F);
    EXPECT_EQ(plain.size(), 16u);
    // The extra "Name" line leaves the digest alone, because only the item line goes into it.
    EXPECT_EQ(plain, digestOf("[" + F + "]\nName = x\nItems = " + U + ";" + V + "\n", F));
    EXPECT_NE(plain, digestOf(menuSection(F, {V, U}), F));
    // The carriage return counts as a byte of the line, so the same items with another line end
    // give another digest.
    EXPECT_NE(plain, digestOf("[" + F + "]\nItems = " + U + ";" + V + "\r\n", F));
    // No section for the folder and a section without an item line both give "none".
    EXPECT_EQ(digestOf(menuSection(G, {U}), F), "none");
    EXPECT_EQ(digestOf("[" + F + "]\n", F), "none");
}

// A made-from line's digest is sixteen lowercase hexadecimal digits or "none"; any other is refused
// when read, and only the digest of the folder's item line as it is matches it.
TEST(OutlineDigest, IsReadAsSixteenLowercaseDigitsAndMatchesOnlyTheLinesOwn) {
    std::istringstream in(menuSection(F, {U, V}));
    TreeSnapshot tree;
    tree.read(in);
    const std::string digest = MenuOutline::digest(tree, F);
    std::string upper = digest, flipped = digest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Changes the last digit to another valid one, so the digest keeps its form and differs in a
    // single place.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    const std::size_t k = tree.lineOf(F);
    EXPECT_TRUE(MenuOutline::digestOfLineIs(tree, k, digest));
    EXPECT_FALSE(MenuOutline::digestOfLineIs(tree, k, flipped));
    EXPECT_FALSE(MenuOutline::digestOfLineIs(tree, k, "none"));
    // Here npos stands for a folder without an item line. It matches "none" and no real digest,
    // just as an existing line does not match "none".
    EXPECT_TRUE(MenuOutline::digestOfLineIs(tree, TreeSnapshot::npos, "none"));
    EXPECT_FALSE(MenuOutline::digestOfLineIs(tree, TreeSnapshot::npos, digest));
    const std::string refused =
        "line 1: cannot read what the outline was made from (made from FOLDER DIGEST)";
    // Reading judges the form alone, so "0123456789abcdef" is accepted although it belongs to no
    // folder here. The characters "/", ":" and "`" are the neighbours of "0", "9" and "a" in ASCII
    // and catch a range check that is off by one. The row with the zero byte gives its length
    // explicitly, since the string would otherwise end before that byte.
    const struct {
        std::string digest;
        bool read;
    } cases[] = {
        {digest, true},
        {"0123456789abcdef", true},
        {"none", true},
        {"0123456789ABCDEF", false},    // upper case
        {"0123456789abcdeg", false},    // no hexadecimal digit
        {"0123456789abcde", false},     // one digit short
        {"0123456789abcdef0", false},   // one too many
        {"0123456789abcde\xe9", false}, // a byte past ASCII
        {std::string("0123456789abcde\0", 16), false},
        {"0123456789abcde/", false}, // the bytes just before and after the digits
        {"0123456789abcde:", false},
        {"0123456789abcde`", false},
    };
    for (const auto& c : cases) {
        std::istringstream outline("# made from " + F + " " + c.digest + "\n");
        MenuOutline read;
        std::vector<std::string> problems;
        EXPECT_EQ(read.read(outline, problems), c.read) << c.digest;
        if (c.read) {
            // The assertion comes first because the next line reads the first source, which would
            // not exist if the count were 0.
            ASSERT_EQ(read.sources.size(), 1u) << c.digest;
            EXPECT_EQ(read.sources[0].digest, c.digest);
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{refused}) << c.digest;
        }
        // Well-formed or not, a digest of the right length that is not the line's own must not
        // match. This keeps the comparison from leaning on read() having refused bad digests
        // before.
        if (c.digest.size() == 16 && c.digest != digest) {
            EXPECT_FALSE(MenuOutline::digestOfLineIs(tree, k, c.digest)) << c.digest;
        }
    }
}

} // namespace
