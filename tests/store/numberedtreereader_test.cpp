#include "check/menugraph.h"
#include "format/blocklinereader.h"
#include "format/numberedtreereader.h"
#include "format/treesections.h"
#include "randommenu.h"
#include "storetest.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace {

// What readNumberedSections gave, reading in blocks of blockSize as how says, with the numbers spelled
// out again through ids; lineFeeds is set to what it returned.
template <typename Numbers>
std::vector<TreeSection> numberedSections(const std::string& tree, Numbers& ids, std::size_t blockSize,
                                          const ChunkedReading& how, std::uint64_t& lineFeeds) {
    std::vector<TreeSection> sections;
    std::stringbuf in(tree);
    BlockLineReader lines(in, blockSize);
    lineFeeds = readNumberedSections(
        lines, ids,
        [&](const NumberedSections& batch) {
            for (const NumberedSection& s : batch.sections) {
                TreeSection section{
                    std::string(ids[s.folder]), {}, s.hasItemLine(), s.itemLine, s.takesItems};
                for (std::uint32_t k = s.itemsBegin; k < s.itemsEnd; ++k)
                    section.items.emplace_back(ids[batch.items[k]]);
                sections.push_back(section);
            }
        },
        how);
    return sections;
}

// The ways of reading a tree that must give the same: on this thread alone, in blocks large and small,
// and in chunks cut on one thread and on three, the chunks as small as a byte (a line each) or a few
// lines.
struct Reading {
    std::size_t blockSize;
    ChunkedReading how;
};
const Reading readings[] = {
    {BlockLineReader::kBlockSize, {}},
    {7, {}},
    {BlockLineReader::kBlockSize, {1, 1}},
    {7, {3, 1}},
    {16, {3, 90}},
    {BlockLineReader::kBlockSize, {3, 1 << 20}},
};

std::string describeReading(const Reading& reading) {
    return "blocks of " + std::to_string(reading.blockSize) + ", " + std::to_string(reading.how.threads) +
           " threads, chunks of " + std::to_string(reading.how.chunkBytes);
}

// The numbers the sections give when each folder's identifier and then its items go into ids in
// turn, as the readers of the tree did when they were handed the sections one by one.
std::vector<std::string> numberedInTurn(const std::vector<TreeSection>& sections, IdNumbers& ids) {
    for (const TreeSection& section : sections) {
        ids.insert(section.folder, false);
        for (const std::string& item : section.items)
            ids.insert(item, false);
    }
    std::vector<std::string> all;
    for (std::uint32_t k = 0; k < ids.size(); ++k)
        all.emplace_back(ids[k]);
    return all;
}

std::string describe(const std::vector<TreeSection>& sections) {
    std::string text;
    for (const TreeSection& s : sections) {
        text += s.folder + " line " + std::to_string(s.itemLine) + (s.hasItemLine ? "" : " none") +
                (s.takesItems ? "" : " takes none") + ":";
        for (const std::string& item : s.items)
            text += " " + item;
        text += "\n";
    }
    return text;
}

// The numbered reader against readTreeSections on tree: the same folders with the same items, and
// every identifier numbered as inserting them section by section numbers it, starting from a table
// that knows known already; read in every way, and the line feeds counted alike.
void expectReadAlike(const std::string& tree, const std::vector<std::string>& known = {}) {
    std::istringstream in(tree);
    const std::vector<TreeSection> expected = readTreeSections(in);
    IdNumbers inTurn;
    for (const std::string& id : known)
        inTurn.insert(id, false);
    const std::vector<std::string> numbers = numberedInTurn(expected, inTurn);
    const auto feeds = static_cast<std::uint64_t>(std::count(tree.begin(), tree.end(), '\n'));
    for (const Reading& reading : readings) {
        IdNumbers numbered;
        for (const std::string& id : known)
            numbered.insert(id, false);
        std::uint64_t lineFeeds = 0;
        const std::vector<TreeSection> sections =
            numberedSections(tree, numbered, reading.blockSize, reading.how, lineFeeds);
        ASSERT_EQ(describe(sections), describe(expected)) << describeReading(reading) << "\n" << tree;
        std::vector<std::string> all;
        for (std::uint32_t k = 0; k < numbered.size(); ++k)
            all.emplace_back(numbered[k]);
        EXPECT_EQ(all, numbers) << describeReading(reading) << "\n" << tree;
        EXPECT_EQ(lineFeeds, feeds) << describeReading(reading) << "\n" << tree;
    }
}

std::string head(const std::string& id) {
    return "[" + id + "]\n";
}

TEST(NumberedTreeReader, ReadsAsTheSectionReaderAndNumbersInItsOrder) {
    const std::string R = rootFolder;
    const std::string UV = "Items = " + U + ";" + V + "\n";
    struct {
        const char* what;
        std::string tree;
    } cases[] = {
        {"empty file", ""},
        {"nothing but other lines", "Icon = x\nName = y\n"},
        {"one folder a section",
         head(R) + "Items = " + F + ";" + G + "\n" + head(F) + UV + head(G) + "Items = \n"},
        {"folders without an item line share the next one", head(F) + "Icon = x\n" + head(G) + head(X) + UV},
        {"a new folder waiting behind another is numbered after that one's items",
         head(F) + head(X) + "Items = " + W + ";" + X + ";" + U + "\n"},
        {"a waiting folder's header again",
         head(F) + head(G) + head(G) + head(F) + UV + head(G) + "Items = " + W + "\n"},
        {"a second header of a folder adds nothing",
         head(F) + UV + head(G) + "Items = " + W + "\n" + head(F) + "Items = " + X + "\n"},
        {"a last header with no item line", head(F) + UV + head(G) + "Icon = x\n"},
        {"headers without any item line", head(F) + head(G) + head(F) + head(X)},
        {"an item line before every header is nobody's", UV + head(F) + "Items = " + W + "\n"},
        {"item lines that answer nobody", head(F) + UV + UV + "Items = " + X + "\n" + head(G) + UV},
        {"CRLF, stray separators, a header with trailing text",
         "[" + F + "] old\r\nItems = ;" + U + ";" + V + ";\r\n[" + G + "]\r\nItems = \r\n"},
        {"an item line with no \"=\" and a bare one",
         head(F) + "Items: " + U + "\n" + head(G) + "Items\n" + head(X) + UV},
        {"pieces as the phone reads them",
         head(F) + "Items=" + U + "; {" + V + "} ;;" + W + " \r\n" + head(G) + "Items = x;;y\n"},
        {"no line feed at the end", head(F) + "Items = " + W},
        {"a header as the last line without a line feed", head(F) + UV + "[" + G + "]"},
        {"the folder in its own items",
         head(F) + "Items = " + F + ";" + G + "\n" + head(G) + "Items = " + F + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectReadAlike(c.tree);
        expectReadAlike(c.tree, {G, W, U});
    }
}

// Random menus broken as hand-edited files are, and one tree of many of them, whose numbering batches
// end anywhere.
TEST(NumberedTreeReader, ReadsRandomTreesAsTheSectionReader) {
    std::mt19937 random(20261221);
    auto pick = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    std::string many;
    for (int round = 0; round < 300; ++round) {
        const std::string tree = randommenu::make(pick).tree;
        expectReadAlike(tree);
        many += tree;
    }
    expectReadAlike(many);
}

class NumberedGraph : public StoreTest {};

// With the numbers of the whole menu, where the threads beside the numbering look identifiers up in
// the catalogues, every way of reading gives the same folders and numbers: the catalogued ones found
// so, and the others numbered in the order they come.
TEST_F(NumberedGraph, CataloguedNumbersAreTheSameInEveryWayOfReading) {
    std::mt19937 random(11);
    auto pick = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    for (int round = 0; round < 100; ++round) {
        const randommenu::Menu menu = randommenu::make(pick);
        root.write(kSysRegistryPath, menu.sysRegistry);
        auto store = openStore();
        std::string first;
        for (const Reading& reading : readings) {
            CatalogueNumbers numbers(store->catalogues());
            std::uint64_t lineFeeds = 0;
            std::string read =
                describe(numberedSections(menu.tree, numbers, reading.blockSize, reading.how, lineFeeds));
            for (std::uint32_t k = 0; k < numbers.size(); ++k)
                read += std::string(numbers[k]) + "\n";
            if (first.empty())
                first = read;
            ASSERT_EQ(read, first) << describeReading(reading) << "\n" << menu.tree;
        }
    }
}

// The check's graph read from the file is the graph made from the sections one by one: the same nodes
// in the same order, named the same, and the same sections.
TEST_F(NumberedGraph, IsTheGraphOfTheSectionsOneByOne) {
    std::mt19937 random(7);
    auto pick = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    for (int round = 0; round < 100; ++round) {
        const randommenu::Menu menu = randommenu::make(pick);
        root.write(kSysRegistryPath, menu.sysRegistry);
        auto store = openStore();
        MenuGraph bySections(store->catalogues());
        std::istringstream sections(menu.tree);
        readTreeSections(sections, [&](const TreeSectionView& s) { bySections.addSection(s); });
        MenuGraph read(store->catalogues());
        std::istringstream in(menu.tree);
        read.readTree(in);
        ASSERT_EQ(read.nodes().size(), bySections.nodes().size()) << menu.tree;
        for (std::size_t k = 0; k < read.nodes().size(); ++k) {
            const MenuGraph::Node& a = read.nodes()[k];
            const MenuGraph::Node& b = bySections.nodes()[k];
            EXPECT_EQ(a.id, b.id) << k << "\n" << menu.tree;
            EXPECT_EQ(a.name, b.name) << a.id;
            EXPECT_EQ(a.section, b.section) << a.id;
            EXPECT_EQ(a.type, b.type) << a.id;
            EXPECT_EQ(a.known, b.known) << a.id;
            EXPECT_EQ(a.folder, b.folder) << a.id;
            EXPECT_EQ(a.autoRun, b.autoRun) << a.id;
        }
        ASSERT_EQ(read.sections().size(), bySections.sections().size()) << menu.tree;
        for (std::size_t k = 0; k < read.sections().size(); ++k) {
            const MenuGraph::Section& a = read.sections()[k];
            const MenuGraph::Section& b = bySections.sections()[k];
            EXPECT_EQ(a.node, b.node) << k;
            EXPECT_EQ(std::vector<std::uint32_t>(a.items.begin(), a.items.end()),
                      std::vector<std::uint32_t>(b.items.begin(), b.items.end()))
                << k;
            EXPECT_EQ(a.itemLine, b.itemLine) << k;
            EXPECT_EQ(a.takesItems, b.takesItems) << k;
        }
    }
}

} // namespace

namespace {

class CatalogueNumbering : public StoreTest {};

// The numbers the readers gave when every record of the four catalogues went into one table in listing
// order, the root next, then the tree's identifiers in turn; each catalogued number with the record a
// listing finds for it.
TEST_F(CatalogueNumbering, NumbersAsOneTableOfEveryRecordInListingOrder) {
    const std::string R = rootFolder;
    const std::string Y = "cccccccc-cccc-4ccc-8ccc-cccccccccccc"; // held by no catalogue
    auto records = [](std::initializer_list<std::string> ids) {
        std::string text;
        for (const std::string& id : ids)
            text += registryRecord(id, "name of " + id.substr(0, 2) + std::to_string(text.size()), 2);
        return text;
    };
    struct {
        const char* what;
        std::string installed, card, sys, user;
    } cases[] = {
        {"every identifier once", records({U, V}), "", records({F}), records({G, W})},
        {"repeats within a catalogue", records({U, V, U, U}), "", records({F, F}), records({G, W, G})},
        {"repeats across catalogues", records({U}), records({V, U}), records({U, F, V}), records({F, G, U})},
        {"a later catalogue wholly shadowed", records({U, V, F}), "", records({V, U}), records({F})},
        {"the earlier catalogue the larger", records({U, V, W, F, G}), "", "", records({G, X, U})},
        {"the root in a catalogue", records({U}), "", records({R, F, R}), records({G})},
        {"the root in a catalogue after a repeat", records({U, R}), records({R}), "", records({R, G})},
        {"empty catalogues", "", "", "", ""},
    };
    const std::vector<std::string> tree = {R, U, X, Y, F, Y, G, W, V, R};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root.write(kInstalledDBPath, c.installed);
        root.write(kCardRegistryPath, c.card);
        root.write(kSysRegistryPath, c.sys);
        root.write(kUserRegistryPath, c.user);
        auto store = openStore();
        const MenuCatalogues& catalogues = store->catalogues();
        IdNumbers oneTable;
        for (const AppRegistry* registry : catalogues.inListingOrder()) {
            for (RegistryRecordView record : registry->entries)
                oneTable.insert(record.uuid, true);
        }
        const std::size_t catalogued = oneTable.size();
        CatalogueNumbers numbers(catalogues);
        ASSERT_EQ(numbers.catalogued(), catalogued);
        std::vector<std::uint32_t> seen;
        numbers.eachCatalogued([&](std::uint32_t number, RegistryRecordView record) {
            seen.push_back(number);
            ASSERT_LT(number, catalogued);
            EXPECT_EQ(record.uuid, oneTable[number]);
            std::optional<RegistryView> listed = catalogues.listingView(record.uuid);
            ASSERT_TRUE(listed);
            EXPECT_EQ(record.name, listed->name) << record.uuid;
        });
        ASSERT_EQ(seen.size(), catalogued);
        for (std::uint32_t k = 0; k < seen.size(); ++k)
            EXPECT_EQ(seen[k], k);
        for (const std::string& id : tree) {
            EXPECT_EQ(numbers.find(id), oneTable.find(id)) << id;
            EXPECT_EQ(numbers.insert(id, false), oneTable.insert(id, false)) << id;
        }
        ASSERT_EQ(numbers.size(), oneTable.size());
        for (std::uint32_t k = 0; k < numbers.size(); ++k)
            EXPECT_EQ(numbers[k], oneTable[k]) << k;
    }
}

} // namespace
