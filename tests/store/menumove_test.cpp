#include "scopedtempclock.h"
#include "storetest.h"
#include "tempnames.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string K = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";

std::string sectionOf(const std::string& folder, const std::string& items) {
    return "[" + folder + "]\nItems = " + items + "\n";
}

class Move : public StoreTest {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(V, "Notes", 2) +
                                         section(W, "Radio", 3) + section(F, "Games", 1) +
                                         section(G, "Puzzles", 1) + section(H, "Old", 1) +
                                         section(K, "Tools", 1));
    }
    // The two lines that listing the source folder prints.
    std::string listing(std::size_t items) {
        return "Reading " + root.at(kMenuTreePath) + dots(items) + "ok\nInitialize application list" +
               dots(items) + "ok\n";
    }
};

TEST_F(Move, TakesTheItemsToTheEndOfTheCurrentFolder) {
    // X is known to no registry and moves all the same.
    root.write(kMenuTreePath, sectionOf(rootFolder, F + ";" + K) +
                                  sectionOf(F, U + ";" + V + ";" + X + ";" + W) + sectionOf(K, G));
    auto store = openStore();
    store->changeFolder(K, 1);
    takeLog();
    EXPECT_TRUE(store->moveItems({3, 0, 2}, F)) << store->lastError;
    EXPECT_EQ(tree(), sectionOf(rootFolder, F + ";" + K) + sectionOf(F, V + ";") +
                          sectionOf(K, G + ";" + W + ";" + U + ";" + X));
    EXPECT_EQ(takeLog(), listing(4) + "Removing 3 items" + dots(4 * 3 * 2) + dots(8) + "ok\n" +
                             "Adding 3 items" + dots(3 * 2) + dots(8) + "ok\n");
    EXPECT_EQ(store->currentFolder, K);
    EXPECT_EQ(store->history, std::vector<std::string>{rootFolder});
    EXPECT_TRUE(root.list("/tmp").empty());
}

TEST_F(Move, WithinOneFolderGoesToItsEnd) {
    root.write(kMenuTreePath, sectionOf(F, U + ";" + V + ";" + W));
    auto store = openStore();
    store->currentFolder = F;
    EXPECT_TRUE(store->moveItem(0, F));
    EXPECT_EQ(tree(), sectionOf(F, V + ";" + W + ";" + U));
}

TEST_F(Move, NothingAtThePositionsChangesNothing) {
    std::string before = sectionOf(F, U) + sectionOf(K, "");
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = K;
    EXPECT_FALSE(store->moveItems({4, -1}, F));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(takeLog(), listing(1) + "No item at those positions, nothing moved.\n");
}

// Tree: root holds F and K; F holds G; G holds H; H holds U. Nothing may go inside itself.
struct NestCase {
    const char* what;
    std::string destination;
    std::vector<std::string> ids;
    std::string refused; // the folder named in the refusal, empty when the add goes ahead
};

void PrintTo(const NestCase& c, std::ostream* out) {
    *out << c.what;
}

class Nesting : public Move, public ::testing::WithParamInterface<NestCase> {
protected:
    std::string nestedTree() const {
        return sectionOf(rootFolder, F + ";" + K) + sectionOf(F, G) + sectionOf(G, H) + sectionOf(H, U);
    }
};

TEST_P(Nesting, AddRefusesAFolderIntoItself) {
    const NestCase& c = GetParam();
    root.write(kMenuTreePath, nestedTree());
    auto store = openStore();
    store->currentFolder = c.destination;
    bool ok = store->addItems(c.ids);
    if (c.refused.empty()) {
        EXPECT_TRUE(ok) << store->lastError;
        EXPECT_NE(tree(), nestedTree());
        return;
    }
    EXPECT_FALSE(ok);
    std::string name = c.refused == rootFolder ? "Main Menu" : "Games";
    std::string line =
        "Folder '" + name + "' (" + c.refused + ") would end up inside itself, nothing changed.";
    EXPECT_EQ(takeLog(), line + "\n");
    EXPECT_EQ(store->lastError, line);
    EXPECT_EQ(tree(), nestedTree());
}

INSTANTIATE_TEST_SUITE_P(
    Move, Nesting,
    ::testing::Values(NestCase{"into itself", F, {U, F}, F}, NestCase{"into its child", G, {F}, F},
                      NestCase{"into a grandchild", H, {U, F, V}, F},
                      NestCase{"the root anywhere below it", H, {rootFolder}, rootFolder},
                      NestCase{"a child into its parent is fine", F, {H}, ""},
                      NestCase{"a sibling is fine", K, {F}, ""},
                      NestCase{"applications are fine", H, {U, V, X}, ""}));

TEST_F(Nesting, MoveRefusesAFolderIntoItsSubFolder) {
    root.write(kMenuTreePath, nestedTree());
    auto store = openStore();
    store->currentFolder = G;
    EXPECT_FALSE(store->moveItem(0, rootFolder));
    EXPECT_EQ(tree(), nestedTree());
    EXPECT_EQ(takeLog(),
              listing(2) + "Folder 'Games' (" + F + ") would end up inside itself, nothing changed.\n");
    EXPECT_EQ(store->currentFolder, G);
}

TEST_F(Nesting, ALoopAlreadyInTheTreeEndsTheSearch) {
    std::string before = sectionOf(F, G) + sectionOf(G, F) + sectionOf(K, "");
    root.write(kMenuTreePath, before);
    auto store = openStore();
    store->currentFolder = K;
    EXPECT_TRUE(store->addItem(F));
    store->currentFolder = G;
    EXPECT_FALSE(store->addItem(F));
}

// The removal's output is the addition's input; when the addition cannot get a temporary file the
// tree must still hold the items where they were.
TEST_F(Move, FailedAdditionLeavesTheTreeAsBeforeTheMove) {
    std::string before = sectionOf(F, U + ";" + V) + sectionOf(K, W);
    root.write(kMenuTreePath, before);
    root.write("/tmp/keep", "");
    // Every name a temporary file of that second can have is taken but the last, by links: a writer
    // never opens a name that exists, and the leftover cleaner leaves links alone. The removal gets the
    // last name and still holds it when the addition looks for one.
    const std::time_t second = 1199145600;
    ScopedTempClock clock(second);
    for (int n = 0; n < 999; ++n)
        ASSERT_EQ(symlink("nowhere", root.at("/tmp/" + tempnames::tempName(second, n)).c_str()), 0);
    std::size_t squatted = root.list("/tmp").size();
    auto store = openStore();
    store->currentFolder = K;
    EXPECT_FALSE(store->moveItem(1, F));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(root.list("/tmp").size(), squatted);
    std::string log = takeLog();
    std::string addition =
        "ok\nAdding 1 itemsOpen " + root.at("/tmp/" + tempnames::tempName(second, 0)) + " failed.\n";
    ASSERT_GE(log.size(), addition.size()) << log;
    EXPECT_EQ(log.substr(log.size() - addition.size()), addition) << log;
    EXPECT_NE(log.find("Removing 1 items"), std::string::npos) << log;
}

} // namespace
