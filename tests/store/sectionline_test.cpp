/*
 * Pins down how single lines of the phone's section files are read. classify sorts a line by its
 * opening bytes, typeDigit and nameValue take the value out of a line, and isAutoRunHeader knows
 * the one bracketed word that classify does not count as a header. The tables matter most for odd
 * spellings, where the store's own form and the looser ones give different values.
 */
#include "format/sectionline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using sectionline::Kind;

// 36 characters, so in a header the closing bracket stands at byte 37; the "x]" case below moves
// it to byte 38 and is no header.
const std::string id = "11111111-1111-4111-8111-111111111111";

struct KindCase {
    const char* what;
    std::string line;
    Kind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.what;
}

class LineKinds : public ::testing::TestWithParam<KindCase> {};

// Keys count only from byte 0, and what follows them is not checked: "Items: " still gives Items,
// while a leading blank gives Other.
TEST_P(LineKinds, Classify) {
    EXPECT_EQ(sectionline::classify(GetParam().line), GetParam().kind) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    SectionLine, LineKinds,
    ::testing::Values(KindCase{"plain header", "[" + id + "]", Kind::Header},
                      KindCase{"header with carriage return", "[" + id + "]\r", Kind::Header},
                      KindCase{"header with trailing text", "[" + id + "] comment", Kind::Header},
                      KindCase{"short bracketed line", "[abc]", Kind::Other},
                      KindCase{"bracket one byte late", "[" + id + "x]", Kind::Other},
                      KindCase{"bracket missing", "[" + id + "x", Kind::Other},
                      KindCase{"name", "Name = Clock", Kind::Name},
                      KindCase{"name after a blank", " Name = Clock", Kind::Other},
                      KindCase{"type", "Type = 2", Kind::Type},
                      KindCase{"items", "Items = " + id, Kind::Items},
                      KindCase{"items alone", "Items", Kind::Items},
                      KindCase{"items without blanks", "Items=" + id, Kind::Items},
                      KindCase{"items without an equals sign", "Items: " + id, Kind::Items},
                      KindCase{"name without blanks", "Name=Clock", Kind::Name},
                      KindCase{"type without blanks", "Type=2", Kind::Type},
                      KindCase{"the autorun section is no header", "[AutoRun]", Kind::Other},
                      KindCase{"other key", "Icon = clock.g", Kind::Other},
                      KindCase{"empty", "", Kind::Other}));

// The store's own form (" = " at bytes 4 to 6) reads from byte 7 whatever follows; the phone's other
// spellings read from the first byte after "=" and its blanks; any other shape reads from byte 7.
TEST(SectionLine, TypeTakesOneDigitAtTheValue) {
    // "Type =  2" has the own form, so byte 7 is the second blank and the read fails, whereas
    // "Type  =  3" lacks that form and skips its blanks to the 3. "Type = 12" gives 1, as one
    // digit is read and the rest ignored.
    struct {
        std::string line;
        bool ok;
        int type;
    } cases[] = {{"Type = 1", true, 1},   {"Type = 12", true, 1},    {"Type = 0", true, 0},
                 {"Type = x", false, 0},  {"Type = \r", false, 0},   {"Type =", false, 0},
                 {"Type = -1", false, 0}, {"Type =  2", false, 0},   {"Type=2", true, 2},
                 {"Type =2", true, 2},    {"Type  =  3\r", true, 3}, {"Type\t=\t4", true, 4},
                 {"Type=12", true, 1},    {"Type=", false, 0},       {"Type=x", false, 0},
                 {"Type= \r", false, 0},  {"Types = 2", false, 0},   {"Type:2", false, 0}};
    for (const auto& c : cases) {
        int type = 0;
        EXPECT_EQ(sectionline::typeDigit(c.line, type), c.ok) << c.line;
        // After a failure the value of type is left unchecked, so callers should go by the result.
        if (c.ok) {
            EXPECT_EQ(type, c.type) << c.line;
        }
    }
}

TEST(SectionLine, NameIsTheRestOfTheLineFromItsValue) {
    // A carriage return is skipped as a blank right after "=", so "Name= \r" is empty, but it
    // stays when it follows the text. A line shorter than 7 bytes, such as "Name", gives an empty
    // name.
    struct {
        std::string line;
        std::string name;
    } cases[] = {
        {"Name = Clock", "Clock"},
        {"Name = Clock\r", "Clock\r"},
        {"Name =  Clock", " Clock"}, // the own form: byte 7 on, blank and all
        {"Name = ", ""},
        {"Name", ""},
        {"Name=Alpha", "Alpha"},
        {"Name =Alpha", "Alpha"},
        {"Name  =  Alpha", "Alpha"},
        {"Name\t=\tTwo words \r", "Two words \r"},
        {"Name=", ""},
        {"Name= \r", ""},
        {"Nameplate = Clock", "te = Clock"}, // neither shape: byte 7 on, as the store always read it
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionline::nameValue(c.line), c.name) << c.line;
}

TEST(SectionLine, AutoRunHeaderIsTheBracketedWordAlone) {
    // Blanks, tabs and a carriage return may follow the bracket, but nothing may precede it, and
    // the case of the letters counts.
    struct {
        std::string line;
        bool header;
    } cases[] = {{"[AutoRun]", true},   {"[AutoRun]\r", true}, {"[AutoRun] \t", true}, {"[AutoRun]x", false},
                 {" [AutoRun]", false}, {"[autorun]", false},  {"[AutoRun", false},    {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(sectionline::isAutoRunHeader(c.line), c.header) << c.line;
}

} // namespace
