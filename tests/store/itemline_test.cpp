/*
 * Checks how ItemLine splits a line such as "Items = a;b" into items, and that its edits leave
 * alone the bytes they are not asked to change. The parse table fixes form, segments and items for
 * each spelling, and a second test holds the quick reader itemsOf to itemsOfAnyForm. The edit
 * tables share one fixture: a closure makes one edit on a parsed line, and the whole text is
 * compared afterwards, so a lost blank or separator shows. The last test chains random edits and
 * leaves the judgement to itemlineedits::check.
 */
#include "format/itemline.h"
#include "itemlineedits.h"
#include "phoneroot.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using Form = ItemLine::Form;
using Element = ItemLine::Element;

// Two bytes longer than a bare identifier, so a line that holds it is Spelled rather than Plain.
const std::string braced = "{" + V + "}";

// A segment is an item with the blanks around it, as the line has them; the item is the same
// without those blanks. For "; V ;" the segment is " V " and the item V. Both lists are empty
// where the form is NoValue or Bare.
struct ParseCase {
    const char* what;
    std::string line;
    Form form;
    std::vector<std::string> segments; // of the items, in order
    std::vector<std::string> items;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.what;
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

// Parsing must lose nothing: the pieces are offsets into the line, and text() has to give back
// every byte, stray separators and carriage return included, as long as no edit was made.
TEST_P(Parse, SplitsTheValueIntoItemsWithTheirSegments) {
    const ParseCase& c = GetParam();
    ItemLine line(c.line);
    EXPECT_EQ(line.form(), c.form);
    EXPECT_EQ(line.items(), c.items);
    std::vector<std::string> segments;
    // Cut from the case's own line rather than from the parsed one, so wrong offsets cannot hide.
    for (const ItemLine::Piece& piece : line.pieces())
        segments.push_back(c.line.substr(piece.begin, piece.end - piece.begin));
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(line.text(), c.line);
    // A Bare line has no items yet takes them, since an append writes the missing " = " first;
    // only NoValue refuses.
    EXPECT_EQ(line.takesItems(), c.form != Form::NoValue);
    // The readers that only look split the line in place, and must see the same items.
    std::vector<std::string_view> seen{"left over"};
    // The vector starts with an entry of its own to show that itemsOf replaces what it finds
    // there, also when it returns false. The views are compared as strings, by their bytes.
    EXPECT_EQ(ItemLine::itemsOf(c.line, seen), c.form != Form::NoValue);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.end()), c.items);
}

// Blanks right after the equals sign belong to the prefix, and blanks at the end of the line to
// its end, so neither shows in a segment. In "Items = a ; ;b \r" the segments are therefore "a "
// and "b": the blank piece between them is skipped, and the final " \r" is no part of b.
INSTANTIATE_TEST_SUITE_P(
    ItemLine, Parse,
    ::testing::Values(
        ParseCase{"the store's own form", "Items = " + U + ";" + V, Form::Plain, {U, V}, {U, V}},
        ParseCase{"stray separators and a carriage return",
                  "Items = ;;" + U + ";" + V + ";\r",
                  Form::Plain,
                  {U, V},
                  {U, V}},
        ParseCase{"stray separators after the last item",
                  "Items = " + U + std::string(37, ';'),
                  Form::Plain,
                  {U},
                  {U}},
        // The store once read a "\r" item here: 40 stray separators made room for one more.
        ParseCase{"many stray separators before a carriage return",
                  "Items = " + U + std::string(40, ';') + "\r",
                  Form::Plain,
                  {U},
                  {U}},
        ParseCase{"nothing after the prefix", "Items = ", Form::Plain, {}, {}},
        ParseCase{"nothing but a carriage return", "Items = \r", Form::Plain, {}, {}},
        ParseCase{"a braced item among plain ones",
                  "Items = " + U + ";" + braced + ";" + W,
                  Form::Spelled,
                  {U, braced, W},
                  {U, braced, W}},
        ParseCase{"no blanks around the equals sign, blanks around an item",
                  "Items=" + U + "; " + V + " ;" + W,
                  Form::Spelled,
                  {U, " " + V + " ", W},
                  {U, V, W}},
        ParseCase{"a carriage return ends the line, not the last item",
                  "Items=" + U + ";" + V + "\r",
                  Form::Spelled,
                  {U, V},
                  {U, V}},
        ParseCase{"a blank segment is skipped, blanks after the value are its end",
                  "Items = a ; ;b \r",
                  Form::Spelled,
                  {"a ", "b"},
                  {"a", "b"}},
        ParseCase{"tabs, vertical tabs and form feeds are blanks",
                  "Items =\ta\v;\fb",
                  Form::Spelled,
                  {"a\v", "\fb"},
                  {"a", "b"}},
        ParseCase{"a short item is an item",
                  "Items = " + U.substr(0, 35),
                  Form::Spelled,
                  {U.substr(0, 35)},
                  {U.substr(0, 35)}},
        ParseCase{"two blanks after the equals sign", "Items =  " + U, Form::Spelled, {U}, {U}},
        ParseCase{"no blank after the equals sign", "Items =", Form::Spelled, {}, {}},
        ParseCase{"no blanks at all", "Items=", Form::Spelled, {}, {}},
        ParseCase{"Items alone", "Items", Form::Bare, {}, {}},
        ParseCase{"Items and blanks", "Items \t\r", Form::Bare, {}, {}},
        ParseCase{"no equals sign", "Items: " + U + ";" + V, Form::NoValue, {}, {}},
        ParseCase{"a longer key", "ItemsList = " + U, Form::NoValue, {}, {}}));

// itemsOf reads a line in the store's own form by a shortcut: on every line, the store's own and
// those that only nearly are, it must give what the split of any form gives.
TEST(ItemLine, TheShortcutForTheStoresOwnFormSplitsAsAnyForm) {
    // These four keep the length of 36 bytes, so length alone cannot sort them. The upper case one
    // is still an identifier, the second has its dashes in place but no hexadecimal digits, and
    // the last two have one byte replaced at place 10.
    const std::string upper = "AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA";
    const std::string notHex = "zzzzzzzz-zzzz-4zzz-8zzz-zzzzzzzzzzzz";
    const std::string blankInside = U.substr(0, 10) + " " + U.substr(11);
    // Any form splits this into pieces of 10 and 25 bytes, and the shortcut must not take it for
    // one item of 36.
    const std::string semicolonInside = U.substr(0, 10) + ";" + U.substr(11);
    struct {
        const char* what;
        std::string line;
        // The key asked for, which need not be the one the line starts with: the last case reads
        // an Apps line as Items.
        std::string key;
    } cases[] = {
        {"one item", "Items = " + U, "Items"},
        {"three items", "Items = " + U + ";" + V + ";" + W, "Items"},
        {"the same item twice", "Items = " + U + ";" + U, "Items"},
        {"upper case", "Items = " + upper + ";" + V, "Items"},
        {"a carriage return", "Items = " + U + ";" + V + "\r", "Items"},
        {"a blank at the end", "Items = " + U + " ", "Items"},
        {"a blank for the separator", "Items = " + U + " " + V, "Items"},
        {"a comma for the separator", "Items = " + U + "," + V, "Items"},
        {"a final separator", "Items = " + U + ";" + V + ";", "Items"},
        {"a leading separator", "Items = ;" + U, "Items"},
        {"an empty piece between", "Items = " + U + ";;" + V, "Items"},
        {"a blank piece between", "Items = " + U + "; ;" + V, "Items"},
        {"blanks around a piece", "Items = " + U + "; " + V, "Items"},
        {"a braced item", "Items = " + U + ";" + braced, "Items"},
        {"a short item", "Items = " + U + ";" + V.substr(1), "Items"},
        {"a long item", "Items = " + U + V.substr(0, 1) + ";" + V, "Items"},
        {"an item of 36 bytes that is no identifier", "Items = " + notHex, "Items"},
        {"a blank inside 36 bytes", "Items = " + blankInside, "Items"},
        {"a separator inside 36 bytes", "Items = " + semicolonInside + ";" + V, "Items"},
        {"nothing after the prefix", "Items = ", "Items"},
        {"no blanks around the equals sign", "Items=" + U, "Items"},
        {"two blanks before the equals sign", "Items  = " + U, "Items"},
        {"two blanks after it", "Items =  " + U, "Items"},
        {"no equals sign", "Items: " + U, "Items"},
        {"the key alone", "Items", "Items"},
        {"a longer key", "ItemsX = " + U, "Items"},
        {"a shorter line than the key", "Item", "Items"},
        {"another key's line", "Apps = " + U + ";" + V, "Apps"},
        {"another key's line read as Items", "Apps = " + U, "Items"},
    };
    // Both readers start from the same leftover entry, so one that clears the vector and one that
    // does not would differ. The returned flag is compared as well, since an empty list can come
    // from a line that takes items and from one that does not.
    auto expectTheSame = [](const std::string& line, const std::string& key, const std::string& what) {
        std::vector<std::string_view> shortcut{"left over"}, anyForm{"left over"};
        const bool takes = ItemLine::itemsOf(line, shortcut, key);
        EXPECT_EQ(takes, ItemLine::itemsOfAnyForm(line, anyForm, key)) << what;
        EXPECT_EQ(shortcut, anyForm) << what;
    };
    for (const auto& c : cases)
        expectTheSame(c.line, c.key, c.what);
    // The shortcut tells an item's bytes from blanks and separators by its own means: every byte, at
    // each place of the eight it reads at a time, among identifiers of the store's own form.
    for (std::size_t place : {0u, 7u, 10u, 29u, 35u}) {
        // The changed identifier stands between two whole ones, so a wrong split shows in what
        // follows it too. A ";" at place 0, for example, leaves an empty piece and an item of 35
        // bytes, and W must still be found after them.
        for (int byte = 0; byte < 256; ++byte) {
            std::string odd = V;
            odd[place] = static_cast<char>(byte);
            expectTheSame("Items = " + U + ";" + odd + ";" + W, "Items",
                          "byte " + std::to_string(byte) + " at " + std::to_string(place));
        }
    }
}

// The key is Items unless the caller names another, which is why the same kind of line has no
// value in the second check.
TEST(ItemLine, SplitsAnotherKeysLineTheSameWay) {
    ItemLine apps("Apps=" + U + "; " + V + "\r", "Apps");
    EXPECT_EQ(apps.items(), (std::vector<std::string>{U, V}));
    EXPECT_EQ(ItemLine("Apps = " + U).form(), Form::NoValue) << "an Apps line is no Items line";
}

// The first line has 76 bytes after its prefix, room for two items of 36 and the separator between
// them, 73 bytes, so it counts 2 although it holds one item.
TEST(ItemLine, ARemoveCountsTheStoresItemsOnItsOwnFormAndThePiecesElsewhere) {
    // The own form counts by length, as the store always did: stray separators make room for more.
    EXPECT_EQ(ItemLine("Items = " + U + std::string(40, ';')).countedItems(), 2u);
    // The braced item makes the line Spelled, so its three pieces are counted, whatever their
    // length.
    EXPECT_EQ(ItemLine("Items = " + U + ";" + braced + ";" + W).countedItems(), 3u);
    EXPECT_EQ(ItemLine("Items: " + U + ";" + V).countedItems(), 0u);
}

// The edit returns whether it was made. A refused edit must leave the line untouched, so where
// made is false, after repeats line.
struct EditCase {
    const char* what;
    std::string line;
    std::function<bool(ItemLine&)> edit;
    bool made;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.what;
}

class Edit : public ::testing::TestWithParam<EditCase> {};

// Compares the whole text rather than the items, because the blanks, stray separators and line end
// that an edit must keep are not visible in items().
TEST_P(Edit, ChangesOnlyWhatItIsAskedTo) {
    const EditCase& c = GetParam();
    ItemLine line(c.line);
    EXPECT_EQ(c.edit(line), c.made);
    EXPECT_EQ(line.text(), c.after);
}

// ItemLine::erase is given no way to refuse here, so the closure returns true to fit EditCase,
// even for a line without a value. Like the makers below, it captures its arguments by value, as
// the closure outlives the call.
std::function<bool(ItemLine&)> erase(std::vector<int> positions) {
    return [positions](ItemLine& line) {
        line.erase(positions);
        return true;
    };
}

std::function<bool(ItemLine&)> append(std::vector<std::string> ids) {
    return [ids](ItemLine& line) { return line.append(ids); };
}

// The position counts items, not bytes. One equal to the number of items appends; a greater one is
// refused.
std::function<bool(ItemLine&)> insert(std::size_t position, std::vector<std::string> ids) {
    return [position, ids](ItemLine& line) { return line.insert(position, ids); };
}

std::function<bool(ItemLine&)> replace(std::size_t position, std::string text) {
    return [position, text](ItemLine& line) { return line.replace(position, text); };
}

// The elements describe the whole new line: kept(k) is the item at k in the line as it was,
// added(text) a new one, and an item that is not listed is dropped.
std::function<bool(ItemLine&)> arrange(std::vector<Element> elements) {
    return [elements](ItemLine& line) { return line.arrange(elements); };
}

// An erased item takes the separator after it along, and the last item, having none, leaves the
// one before it. So {3, 0, 0, 9, -1} on "a;b;c;d" removes "a;" and "d" and gives "b;c;"; were the
// positions counted anew after each removal, 3 and 0 could hit other items.
INSTANTIATE_TEST_SUITE_P(
    Erase, Edit,
    ::testing::Values(
        EditCase{"own form: the item and the separator after it", "Items = " + U + ";" + V + ";" + W,
                 erase({1}), true, "Items = " + U + ";" + W},
        EditCase{"own form: the last item takes the carriage return with it, as it always did",
                 "Items = " + U + ";" + V + "\r", erase({1}), true, "Items = " + U + ";"},
        EditCase{"a braced neighbour keeps every byte", "Items = " + U + ";" + braced + ";" + W + ";" + X,
                 erase({2}), true, "Items = " + U + ";" + braced + ";" + X},
        EditCase{"the braced item itself", "Items = " + U + ";" + braced + ";" + W, erase({1}), true,
                 "Items = " + U + ";" + W},
        EditCase{"an item with blanks goes with them", "Items=a; b ;c", erase({1}), true, "Items=a;c"},
        EditCase{"the first item leaves the blanks of the next", "Items=a; b ;c", erase({0}), true,
                 "Items= b ;c"},
        EditCase{"the last item leaves the separator before it and the carriage return", "Items=a;b\r",
                 erase({1}), true, "Items=a;\r"},
        EditCase{"positions count the line as it was; repeats and strangers are ignored", "Items=a;b;c;d",
                 erase({3, 0, 0, 9, -1}), true, "Items=b;c;"},
        EditCase{"every item leaves the prefix and the end", "Items=a; b \r", erase({0, 1}), true,
                 "Items= \r"},
        EditCase{"stray separators stay", "Items=;a;;b;", erase({0}), true, "Items=;;b;"},
        EditCase{"no equals sign: nothing to erase", "Items: a;b", erase({0}), true, "Items: a;b"}));

// A separator is added only where the value has an item and does not already end in one. In
// "Items=a; " the value ends in ";" once the final blank is set aside, so W goes straight behind
// it and the blank stays last: "Items=a;W ".
INSTANTIATE_TEST_SUITE_P(
    Append, Edit,
    ::testing::Values(
        EditCase{"own form", "Items = " + U, append({W}), true, "Items = " + U + ";" + W},
        EditCase{"own form with a final separator", "Items = " + U + ";", append({W}), true,
                 "Items = " + U + ";" + W},
        EditCase{"own form, empty", "Items = ", append({W}), true, "Items = " + W},
        EditCase{"own form, before the carriage return", "Items = " + U + "\r", append({V, W}), true,
                 "Items = " + U + ";" + V + ";" + W + "\r"},
        EditCase{"after the value, before its end of blanks", "Items = a \r", append({W}), true,
                 "Items = a;" + W + " \r"},
        EditCase{"a final separator behind blanks", "Items=a; ", append({W}), true, "Items=a;" + W + " "},
        EditCase{"stray separators but no item", "Items = ;", append({W}), true, "Items = ;" + W},
        EditCase{"a braced last item", "Items= " + braced, append({W}), true, "Items= " + braced + ";" + W},
        EditCase{"Items alone gets the prefix", "Items", append({W}), true, "Items = " + W},
        EditCase{"Items and blanks get the prefix, the carriage return stays", "Items \t\r", append({W}),
                 true, "Items = " + W + "\r"},
        EditCase{"Items = without its blank", "Items =\r", append({W}), true, "Items = " + W + "\r"},
        EditCase{"Items= keeps its spelling", "Items=", append({W}), true, "Items=" + W},
        EditCase{"no equals sign takes nothing", "Items: a", append({W}), false, "Items: a"}));

// The new items go in directly before the segment, blanks included, so "a; b" with W at 1 becomes
// "a;W; b". A stray separator in front of the first item stays in front of the new ones.
INSTANTIATE_TEST_SUITE_P(
    Insert, Edit,
    ::testing::Values(
        EditCase{"in front of an item, whose blanks stay", "Items=a; b", insert(1, {W}), true,
                 "Items=a;" + W + "; b"},
        EditCase{"at the front, behind stray separators", "Items = ;a", insert(0, {V, W}), true,
                 "Items = ;" + V + ";" + W + ";a"},
        EditCase{"at the end is an append", "Items=a; b\r", insert(2, {W}), true, "Items=a; b;" + W + "\r"},
        EditCase{"past the end", "Items=a; b", insert(3, {W}), false, "Items=a; b"},
        EditCase{"into Items alone", "Items", insert(0, {W}), true, "Items = " + W},
        EditCase{"no equals sign takes nothing", "Items: a", insert(0, {W}), false, "Items: a"}));

// The new text must read back as exactly one item, so an empty one and one with a separator are
// refused, as is one with a blank; "c;d" would turn one item into two.
INSTANTIATE_TEST_SUITE_P(
    Replace, Edit,
    ::testing::Values(EditCase{"the text between its blanks",
                               "Items = " + U + "; " + braced + " ;" + W + "\r", replace(1, V), true,
                               "Items = " + U + "; " + V + " ;" + W + "\r"},
                      EditCase{"on the store's own form", "Items = " + U + ";" + W, replace(0, V), true,
                               "Items = " + V + ";" + W},
                      EditCase{"no such item", "Items=a;b", replace(2, V), false, "Items=a;b"},
                      EditCase{"an empty text", "Items=a;b", replace(0, ""), false, "Items=a;b"},
                      EditCase{"a text with a blank", "Items=a;b", replace(0, "c d"), false, "Items=a;b"},
                      EditCase{"a text with a separator", "Items=a;b", replace(0, "c;d"), false, "Items=a;b"},
                      EditCase{"no equals sign", "Items: a", replace(0, V), false, "Items: a"}));

// Segments move with their blanks while the separators between them stay where they were. "a; b
// ;;c" has the segments "a", " b " and "c" with ";" and ";;" between them; in the order 2, 0, 1
// that gives "c", ";", "a", ";;", " b ", or "c;a;; b ".
INSTANTIATE_TEST_SUITE_P(
    Arrange, Edit,
    ::testing::Values(
        EditCase{"every item in its place gives the line back", "Items=;a; b ;;c;\r",
                 arrange({Element::kept(0), Element::kept(1), Element::kept(2)}), true, "Items=;a; b ;;c;\r"},
        EditCase{"a new order keeps the segments and the separators' places", "Items=a; b ;;c",
                 arrange({Element::kept(2), Element::kept(0), Element::kept(1)}), true, "Items=c;a;; b "},
        EditCase{"one dropped, one added", "Items = " + U + ";" + V,
                 arrange({Element::kept(1), Element::added(W)}), true, "Items = " + V + ";" + W},
        EditCase{"none left", "Items=a;b\r", arrange({}), true, "Items=\r"},
        EditCase{"onto a line with no item", "Items", arrange({Element::added(V)}), true, "Items = " + V},
        EditCase{"an item the line lacks", "Items=a;b", arrange({Element::kept(2)}), false, "Items=a;b"},
        EditCase{"no equals sign", "Items: a", arrange({}), false, "Items: a"}));

// Random lines of mixed spellings, each put through a few random edits one after the other; every
// edit must keep the property (itemlineedits.h). Fixed seeds, so a failure comes back every run.
TEST(ItemLineProperty, EditsGiveTheIntendedItemsAndKeepEveryOtherByte) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        std::mt19937 random(seed);
        // Draws from 0 to bound - 1, so bound must be at least 1: for 0 the subtraction would wrap
        // to the largest unsigned value. The generator is captured by reference, so each draw
        // moves on the one sequence of its seed.
        itemlineedits::Pick pick = [&random](unsigned bound) {
            return std::uniform_int_distribution<unsigned>(0, bound - 1)(random);
        };
        for (int round = 0; round < 500; ++round) {
            std::string line = itemlineedits::randomLine(pick);
            // One to three edits; pick is called once, before the loop begins.
            for (unsigned edits = 1 + pick(3); edits > 0; --edits) {
                // Drawn for the number of items the line has now, so the line has to be brought up
                // to date after each edit.
                itemlineedits::Edit edit = itemlineedits::randomEdit(ItemLine(line).size(), pick);
                // An empty string means that the property held; otherwise the text says what went
                // wrong, and the seed and round tell where.
                std::string wrong = itemlineedits::check(line, edit);
                ASSERT_EQ(wrong, "") << "seed " << seed << ", round " << round;
                // Makes the checked edit on a fresh parse, so that the next one meets the spelling
                // this one left, with its stray separators and blanks.
                ItemLine next(line);
                itemlineedits::apply(next, edit);
                line = next.text();
            }
        }
    }
}

} // namespace
