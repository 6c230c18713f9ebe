// The tree read whole for the outline gives each folder the item line the listings' walk gives it.
#include "format/chunkedlines.h"
#include "format/identifier.h"
#include "format/itemline.h"
#include "format/itemlinewalk.h"
#include "format/sectionline.h"
#include "format/treesnapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string id(unsigned n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012x", n);
    return text;
}

std::string header(unsigned n) {
    return "[" + id(n) + "]\n";
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    return hash;
}

// The line's pieces that are canonical identifiers, as ItemLine splits it.
std::vector<std::string> plainIdsOf(const std::string& line) {
    ItemLine read{line};
    std::vector<std::string> ids;
    for (std::size_t p = 0; p < read.size(); ++p) {
        if (isCanonicalUuid(read.item(p)))
            ids.emplace_back(read.item(p));
    }
    return ids;
}

// A line held by its identifiers' numbers gives back its bytes, its digest and its identifiers as one
// that keeps its bytes does.
void expectTheLineItWasRead(const TreeSnapshot& snapshot, std::size_t k, const std::string& line) {
    EXPECT_EQ(snapshot.itemLine(k), line);
    EXPECT_EQ(snapshot.itemLine(k), line) << "asked a second time";
    EXPECT_EQ(snapshot.lineDigest(k), fnv1a(line)) << line;
    std::vector<std::string> ids;
    for (const std::uint32_t* id = snapshot.idsBegin(k); id != snapshot.idsEnd(k); ++id) {
        ids.emplace_back(snapshot.idText(*id));
        EXPECT_EQ(snapshot.idNumber(ids.back()), *id) << line;
    }
    EXPECT_EQ(ids, plainIdsOf(line)) << line;
    std::vector<std::string_view> pieces;
    EXPECT_EQ(snapshot.isPlain(k), TreeSnapshot::plainPieces(line, pieces)) << line;
}

// The snapshot against ItemLineWalk, line by line: the same readers for each item line, in the same
// order, the same bytes, and no line for a folder that none answered; read as how says.
void expectAsTheWalk(const std::string& tree, const ChunkedReading& how) {
    std::istringstream in(tree);
    TreeSnapshot snapshot;
    snapshot.read(in, how);
    ItemLineWalk walk;
    std::istringstream lines(tree);
    std::string line;
    std::size_t k = 0, itemLines = 0;
    while (std::getline(lines, line)) {
        sectionline::Kind kind = sectionline::classify(line);
        itemLines += kind == sectionline::Kind::Items ? 1 : 0;
        const std::vector<std::string>& readers = walk.take(line, kind);
        if (readers.empty())
            continue;
        ASSERT_LT(k, snapshot.lineCount()) << line;
        expectTheLineItWasRead(snapshot, k, line);
        std::vector<std::string_view> read = snapshot.readersOf(k);
        EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), readers) << line;
        for (const std::string& folder : readers)
            EXPECT_EQ(snapshot.lineOf(folder), k) << folder;
        ++k;
    }
    EXPECT_EQ(snapshot.lineCount(), k);
    EXPECT_EQ(snapshot.itemLineCount(), itemLines);
    for (const std::string& folder : walk.waiting()) {
        EXPECT_EQ(snapshot.lineOf(folder), TreeSnapshot::npos) << folder;
        EXPECT_NE(snapshot.folderNumber(folder), TreeSnapshot::npos) << folder;
    }
    for (std::size_t f = 0; f < snapshot.folderCount(); ++f) {
        EXPECT_EQ(snapshot.folderNumber(snapshot.folderId(f)), f);
        EXPECT_EQ(snapshot.folderOfId(snapshot.idNumber(snapshot.folderId(f))), f);
    }
}

struct SnapshotCase {
    const char* name;
    std::string tree;
};

class Snapshot : public testing::TestWithParam<SnapshotCase> {};

// Read on this thread alone, and in chunks on one thread and on three, the chunks as small as a line
// or a few: the same lines, and every identifier numbered alike.
TEST_P(Snapshot, GivesEachFolderTheLineTheWalkGivesIt) {
    const std::string& tree = GetParam().tree;
    std::istringstream in(tree);
    TreeSnapshot alone;
    alone.read(in, ChunkedReading{});
    for (const ChunkedReading how : {ChunkedReading{}, ChunkedReading{1, 1}, ChunkedReading{3, 1},
                                     ChunkedReading{3, 100}, ChunkedReading{3, 1 << 20}}) {
        SCOPED_TRACE(std::to_string(how.threads) + " threads, chunks of " + std::to_string(how.chunkBytes));
        expectAsTheWalk(tree, how);
        std::istringstream again(tree);
        TreeSnapshot snapshot;
        snapshot.read(again, how);
        ASSERT_EQ(snapshot.idCount(), alone.idCount());
        for (std::size_t id = 0; id < alone.idCount(); ++id)
            EXPECT_EQ(snapshot.idText(id), alone.idText(id)) << id;
    }
}

std::string manyFolders() {
    // Enough folders that the table grows several times, and a line longer than a block of kept bytes.
    std::string tree = header(0) + "Items = ";
    for (unsigned n = 1; n < 40000; ++n)
        tree += id(n) + ";";
    tree += "\n";
    for (unsigned n = 1; n < 5000; ++n)
        tree += header(n) + (n % 3 == 0 ? "" : "Items = " + id(n + 5000) + "\n");
    return tree;
}

// Identifiers that stand again on later lines: in the order they were first met, after another, twice
// on one line, out of order, and folders' own identifiers as items.
std::string identifiersMetAgain() {
    auto items = [](std::vector<unsigned> ns) {
        std::string line = "Items = ";
        for (std::size_t k = 0; k < ns.size(); ++k)
            line += (k ? ";" : "") + id(ns[k]);
        return line + "\n";
    };
    return header(1) + items({7, 8, 9}) + header(2) + items({7, 8, 9}) + header(3) + items({8, 9, 10, 7}) +
           header(4) + items({9, 9, 8}) + header(5) + items({10, 11, 11}) + header(6) + items({1, 2});
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Snapshot,
    testing::Values(
        SnapshotCase{"own_lines", header(1) + "Items = " + id(7) + "\n" + header(2) + "Items = \n"},
        SnapshotCase{"headers_share_the_next_line",
                     header(1) + header(2) + "Name = x\n" + header(3) + "Items = " + id(7) + "\n"},
        SnapshotCase{"a_later_header_adds_nothing", header(1) + "Items = " + id(7) + "\n" + header(1) +
                                                        "Items = " + id(8) + "\n" + header(2) + header(1) +
                                                        "Items=" + id(9) + "\r\n"},
        SnapshotCase{"a_line_before_any_header_and_headers_left_waiting", "Items = " + id(6) + "\n" +
                                                                              header(1) + "Items = " + id(7) +
                                                                              "\n" + header(2) + header(3)},
        SnapshotCase{"no_final_line_feed", header(1) + "Items = " + id(7)},
        SnapshotCase{"a_header_last", header(1) + "Items = " + id(7) + "\n" + header(2)},
        SnapshotCase{"crlf_lines", "[" + id(1) + "]\r\nItems = " + id(7) + ";" + id(8) + "\r\n[" + id(2) +
                                       "]\r\nItems = \r\n"},
        SnapshotCase{"a_line_without_equals", header(1) + "Items " + id(7) + "\n" + header(2) +
                                                  "Items: " + id(7) + ";" + id(8) + "\n"},
        SnapshotCase{"spelled_lines", header(1) + "Items =" + id(7) + " ; {" + id(8) + "};;" + id(9) + "\n" +
                                          header(2) + "Items = " + id(7) + ";\n" + header(3) +
                                          "Items = " + id(7) + ";;" + id(8) + "\n" + header(4) +
                                          "Items = short;" + id(9) + "\n"},
        SnapshotCase{"capitals_repeats_and_folders_as_items",
                     header(1) + "Items = " + id(2) + ";AAAAAAAA-0000-4000-8000-00000000000a;" + id(2) + ";" +
                         id(1) + "\n" + header(2) + "Items = " + id(1) + "\n"},
        SnapshotCase{"odd_header_bytes", "[" + std::string(36, '\x01') + "]\nItems = " + id(3) + "\n[" +
                                             std::string(36, ';') + "] x\nItems = \n"},
        SnapshotCase{"identifiers_met_again", identifiersMetAgain()},
        // The header's bytes are numbered right after the last item's, and then stand on an
        // item line: found in turn, they are still no plain identifier.
        SnapshotCase{"a_header_of_no_identifier_named_in_turn",
                     header(1) + "Items = " + id(7) + "\n[gggggggg-0000-4000-8000-00000000000a]\n" +
                         header(3) + "Items = gggggggg-0000-4000-8000-00000000000a\n" + header(4) +
                         "Items = " + id(7) + ";" + id(3) + "\n"},
        SnapshotCase{"many_folders", manyFolders()}),
    [](const auto& trees) { return std::string(trees.param.name); });

TEST(Snapshot, NumbersEachIdentifierOnceInTheOrderItIsFirstMet) {
    std::istringstream in(identifiersMetAgain());
    TreeSnapshot snapshot;
    snapshot.read(in);
    // Headers 1 to 6 and items 7 to 11, each numbered where it first stands.
    const std::vector<unsigned> firstMet = {1, 7, 8, 9, 2, 3, 10, 4, 5, 11, 6};
    ASSERT_EQ(snapshot.idCount(), firstMet.size());
    for (std::size_t number = 0; number < firstMet.size(); ++number) {
        EXPECT_EQ(snapshot.idText(number), id(firstMet[number]));
        EXPECT_EQ(snapshot.idNumber(id(firstMet[number])), number);
    }
}

TEST(Snapshot, KnowsNoFolderBeforeItIsRead) {
    TreeSnapshot snapshot;
    EXPECT_EQ(snapshot.lineOf(id(1)), TreeSnapshot::npos);
    EXPECT_EQ(snapshot.folderNumber(id(1)), TreeSnapshot::npos);
}

} // namespace
