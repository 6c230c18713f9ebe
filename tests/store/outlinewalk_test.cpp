// The outline's walk splits an item line in the store's own form in place; every line must come out
// as ItemLine reads it, or be left to ItemLine.
#include "format/identifier.h"
#include "format/itemline.h"
#include "format/treesnapshot.h"
#include "outline/outlinewalk.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string U = "11111111-1111-4111-8111-111111111111";
const std::string V = "22222222-2222-4222-8222-222222222222";
const std::string Upper = "AAAAAAAA-1111-4111-8111-111111111111";

std::vector<std::string> piecesOf(const std::string& line) {
    ItemLine read{line};
    std::vector<std::string> pieces;
    for (std::size_t p = 0; p < read.size(); ++p)
        pieces.emplace_back(read.item(p));
    return pieces;
}

struct SplitCase {
    const char* what;
    std::string line;
};

class PlainPieces : public testing::TestWithParam<SplitCase> {};

TEST_P(PlainPieces, GivesWhatItemLineReadsOrLeavesItToIt) {
    const std::string& line = GetParam().line;
    std::vector<std::string_view> ids{"left over"};
    if (TreeSnapshot::plainPieces(line, ids))
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.end()), piecesOf(line)) << line;
    else
        EXPECT_TRUE(ids.empty()) << line;
    // The walk's items, split in place or by ItemLine: the line's plain identifiers in order.
    std::istringstream tree("[" + U + "]\n" + line + "\n");
    TreeSnapshot snapshot;
    snapshot.read(tree);
    ASSERT_NE(snapshot.lineOf(U), TreeSnapshot::npos) << line;
    outlinewalk::plainItemsOf(snapshot, snapshot.lineOf(U), ids);
    std::vector<std::string> plain;
    for (const std::string& piece : piecesOf(line)) {
        if (isCanonicalUuid(piece))
            plain.push_back(piece);
    }
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.end()), plain) << line;
}

// The split checks each piece by a table of its own: any byte at any place of an identifier must make
// it plain exactly when isCanonicalUuid says the piece is.
TEST(PlainPieces, TakesAPieceAsPlainExactlyWhenItIsCanonical) {
    std::vector<std::string_view> ids;
    for (std::size_t at = 0; at < U.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string piece = U;
            piece[at] = static_cast<char>(byte);
            std::string line = "Items = " + V + ";" + piece;
            EXPECT_EQ(TreeSnapshot::plainPieces(line, ids), isCanonicalUuid(piece)) << at << " " << byte;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlainPieces,
    testing::Values(SplitCase{"one", "Items = " + U}, SplitCase{"two", "Items = " + U + ";" + V},
                    SplitCase{"none", "Items = "},
                    SplitCase{"capitals are canonical too", "Items = " + Upper + ";" + U},
                    SplitCase{"a separator at the end", "Items = " + U + ";"},
                    SplitCase{"two separators", "Items = " + U + ";;" + V},
                    SplitCase{"a blank after a separator", "Items = " + U + "; " + V},
                    SplitCase{"a carriage return", "Items = " + U + "\r"},
                    SplitCase{"no blank after the equals sign", "Items =" + U},
                    SplitCase{"two blanks after it", "Items =  " + U}, SplitCase{"no value", "Items ="},
                    SplitCase{"a braced piece", "Items = {" + U + "}"},
                    SplitCase{"a short piece after one", "Items = " + U + ";x1"},
                    SplitCase{"an identifier cut short", "Items = " + U.substr(0, 35)},
                    SplitCase{"no equals sign", "Items: " + U}),
    [](const auto& cases) {
        std::string name = cases.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
