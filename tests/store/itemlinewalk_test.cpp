/*
 * Checks which item line a folder gets when a menu tree is read line by line. Text goes through a
 * string buffer and a BlockLineReader into walkItemLines, which tracks the folders in an
 * ItemLineWalk and hands folder and line to a callback; the callbacks collect those pairs and
 * return whether to go on. The table covers the matching rules, the next two tests narrow the walk
 * by a predicate and by a single folder, and the last one reads written headers and item lines
 * back.
 */
#include "format/blocklinereader.h"
#include "format/itemline.h"
#include "format/itemlinewalk.h"
#include "storetest.h"

#include <sstream>

namespace {

using Answers = std::vector<std::pair<std::string, std::string>>; // folder, item line

std::string header(const std::string& id) {
    return sectionline::headerLine(id);
}

struct WalkCase {
    const char* what;
    std::vector<std::string> lines;
    Answers answers;                  // every item line handed over, in order
    std::vector<std::string> waiting; // folders left without one
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.what;
}

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, GivesEachFolderTheFirstItemLineAfterItsFirstHeader) {
    std::string text;
    for (const std::string& line : GetParam().lines)
        text += line + "\n";
    std::stringbuf in(text);
    BlockLineReader lines(in);
    ItemLineWalk walk;
    Answers answers;
    walkItemLines(lines, walk, [&answers](const std::string& folder, std::string_view line) {
        // The pair holds strings, so the line is copied out of the view and the comparison below
        // does not depend on the reader's buffer.
        answers.emplace_back(folder, line);
        return true;
    });
    EXPECT_EQ(answers, GetParam().answers);
    EXPECT_EQ(walk.waiting(), GetParam().waiting);
}

const std::string itemsU = "Items = " + U, itemsV = "Items = " + V;

// Several folders can wait at once: with headers F and G followed by itemsV, both are answered by
// that one line, in header order. An answered folder is done, so in F, itemsU, F, itemsV the
// second header does not make F wait again and itemsV goes to nobody.
INSTANTIATE_TEST_SUITE_P(
    ItemLineWalk, Walk,
    ::testing::Values(
        WalkCase{"one section each", {header(F), itemsU, header(G), itemsV}, {{F, itemsU}, {G, itemsV}}, {}},
        WalkCase{"a folder without an item line takes the next one",
                 {header(F), header(G), itemsV},
                 {{F, itemsV}, {G, itemsV}},
                 {}},
        WalkCase{
            "an item line before the header does not count", {itemsU, header(F), itemsV}, {{F, itemsV}}, {}},
        WalkCase{"a second item line is not the folder's", {header(F), itemsU, itemsV}, {{F, itemsU}}, {}},
        WalkCase{"a later header of the same folder starts nothing",
                 {header(F), itemsU, header(F), itemsV},
                 {{F, itemsU}},
                 {}},
        WalkCase{"a header with nothing after it waits", {header(F), itemsU, header(G)}, {{F, itemsU}}, {G}},
        WalkCase{"a bare Items line is an item line", {header(F), "Items"}, {{F, "Items"}}, {}}));

TEST(ItemLineWalk, FollowsOnlyTheWantedFoldersAndStopsWhenAsked) {
    std::string before = header(F) + "\n" + itemsU + "\n" + header(G) + "\n" + itemsV + "\n";
    std::stringbuf in(before + header(X) + "\nItems = \n");
    const std::size_t block = 16;
    BlockLineReader lines(in, block);
    ItemLineWalk walk([](std::string_view id) { return id != F; });
    Answers answers;
    walkItemLines(lines, walk, [&answers](const std::string& folder, std::string_view line) {
        answers.emplace_back(folder, line);
        return false;
    });
    EXPECT_EQ(answers, (Answers{{G, itemsV}}));
    std::size_t read = static_cast<std::size_t>(in.pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    // The size of before rounded up to whole blocks. With 36-character identifiers it is 39 + 45 +
    // 39 + 45 = 168 bytes, so (168 + 15) / 16 * 16 gives 176; one more block would show as 192.
    EXPECT_EQ(read, (before.size() + block - 1) / block * block)
        << "the walk reads no block past the one that holds the line that ended it";
}

TEST(ItemLineWalk, FollowsOneFolderByTheHeadersWholeIdentifier) {
    std::string text = header(G) + "\n" + itemsV + "\n" + header(F) + " [" + G + "]\n" + itemsU + "\n";
    // The header of F carries a second bracketed identifier, which must not count as a header of
    // G. The near misses get no answer: one character short, a closing bracket too many, an
    // opening bracket in front. The empty folder matches nothing rather than everything.
    struct {
        std::string folder;
        Answers answers;
    } cases[] = {{F, {{F, itemsU}}}, {G, {{G, itemsV}}}, {F.substr(0, 35), {}},
                 {F + "]", {}},      {"", {}},           {"[" + F.substr(0, 35), {}}};
    for (const auto& c : cases) {
        std::stringbuf in(text);
        BlockLineReader lines(in);
        ItemLineWalk walk(c.folder);
        Answers answers;
        walkItemLines(lines, walk, [&answers](const std::string& folder, std::string_view line) {
            answers.emplace_back(folder, line);
            return true;
        });
        EXPECT_EQ(answers, c.answers) << c.folder;
    }
}

TEST(SectionLine, WritersSpellHeadersAndItemLinesAsTheReadersTakeThem) {
    struct {
        std::vector<std::string> ids;
        std::string line;
    } cases[] = {{{}, "Items = "}, {{U}, "Items = " + U}, {{U, V, W}, "Items = " + U + ";" + V + ";" + W}};
    for (const auto& c : cases) {
        std::string line = sectionline::itemLine(c.ids);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(sectionline::classify(line), sectionline::Kind::Items);
        // For the empty list the line ends after the equals sign and its blank, and must read back
        // as no items, not as one empty item.
        EXPECT_EQ(ItemLine(line).items(), c.ids);
        EXPECT_EQ(ItemLine(line).form(), ItemLine::Form::Plain);
    }
    std::string head = sectionline::headerLine(F);
    EXPECT_EQ(head, "[" + F + "]");
    ASSERT_EQ(sectionline::classify(head), sectionline::Kind::Header);
    EXPECT_EQ(sectionline::headerId(head), F);
}

} // namespace
