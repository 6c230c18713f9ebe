// The counts a caller checks rm's and mv's positions and mv's place against before it asks for the
// change: both folders from one read of the tree, logged as a listing of the source is.
#include "itemcounts.h"
#include "storetest.h"

#include <unistd.h>

namespace {

class ItemCountsTest : public StoreTest {
protected:
    void SetUp() override {
        layCatalogues();
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath,
                   menuSection(rootFolder, {U, F, G}) + menuSection(F, {V, W, U}) + menuSection(G, {}));
    }
};

TEST_F(ItemCountsTest, CountBothFoldersFromOneRead) {
    struct Case {
        std::string source, destination;
        std::size_t sourceCount, destinationCount;
    };
    const std::string none = "6f0c8a1e-0000-4000-8000-000000000000"; // a folder with no section
    for (const Case& c : {Case{rootFolder, F, 3, 3}, Case{F, F, 3, 3}, Case{F, G, 3, 0},
                          Case{G, rootFolder, 0, 3}, Case{none, F, 0, 3}, Case{F, none, 3, 0}}) {
        auto store = openStore();
        ItemCounts counts;
        std::string why;
        ASSERT_TRUE(countItems(*store, c.source, c.destination, counts, why)) << why;
        EXPECT_EQ(counts.source, c.sourceCount) << c.source << " to " << c.destination;
        EXPECT_EQ(counts.destination, c.destinationCount) << c.source << " to " << c.destination;
        EXPECT_EQ(takeLog(),
                  "Reading " + phonePath(kMenuTreePath) + std::string(c.sourceCount, '.') + "ok\n");
    }
}

TEST_F(ItemCountsTest, AnUnreadableTreeSaysWhy) {
    auto store = openStore();
    ::unlink(root.at(kMenuTreePath).c_str());
    ItemCounts counts;
    std::string why;
    EXPECT_FALSE(countItems(*store, F, G, counts, why));
    EXPECT_EQ(why, "cannot read the menu tree " + phonePath(kMenuTreePath) + ": No such file or directory");
    EXPECT_EQ(takeLog(), "");
}

// The place is counted once the items left the source: within one folder each distinct position
// leaves once; into another folder none leaves it.
TEST(PlaceAfterMove, CountsTheDestinationOnceTheItemsLeft) {
    struct Case {
        std::size_t count;
        bool sameFolder;
        std::vector<int> positions;
        int at;
        bool hasPlace;
        std::size_t holds;
    };
    const std::string A = "a", B = "b";
    for (const Case& c :
         {Case{3, false, {0}, 3, true, 3}, Case{3, false, {0}, 4, false, 3}, Case{3, true, {0}, 2, true, 2},
          Case{3, true, {0}, 3, false, 2}, Case{3, true, {1, 1}, 2, true, 2},
          Case{3, true, {0, 2}, 1, true, 1}, Case{0, false, {0}, MenuStore::atEnd, true, 0},
          Case{2, true, {0, 1, 2}, 0, true, 0}}) {
        std::size_t holds = 99;
        EXPECT_EQ(placeAfterMove(c.count, A, c.positions, c.sameFolder ? A : B, c.at, holds), c.hasPlace)
            << c.count << " items, at " << c.at;
        EXPECT_EQ(holds, c.holds) << c.count << " items, at " << c.at;
    }
}

} // namespace
