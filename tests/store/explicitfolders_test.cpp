// The operations that take their folders: each reads or changes the folders it is given, exactly as
// the current folder's form would with that folder current, and leaves the current folder and the way
// back up as the caller steered them.
#include "storetest.h"

#include <functional>

namespace {

struct ExplicitCase {
    const char* what;
    std::function<bool(MenuStore&)> explicitly; // names its folders
    std::function<bool(MenuStore&)> steered;    // the same through the current folder
};

void PrintTo(const ExplicitCase& c, std::ostream* out) {
    *out << c.what;
}

class ExplicitFolders : public StoreTest, public ::testing::WithParamInterface<ExplicitCase> {
protected:
    void lay() {
        layCatalogues();
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath,
                   menuSection(rootFolder, {U, F, G}) + menuSection(F, {V, W}) + menuSection(G, {}));
    }
};

TEST_P(ExplicitFolders, ChangeWhatTheyNameAndLeaveTheCurrentFolder) {
    lay();
    auto steered = openStore();
    ASSERT_TRUE(GetParam().steered(*steered)) << steered->lastError;
    const std::string expected = tree(), expectedLog = takeLog();

    lay();
    auto store = openStore();
    store->changeFolder(G, 1);
    ASSERT_TRUE(GetParam().explicitly(*store)) << store->lastError;
    EXPECT_EQ(tree(), expected);
    EXPECT_EQ(takeLog(), "Change folder to " + G + "\n" + expectedLog);
    EXPECT_EQ(store->currentFolder, G);
    EXPECT_EQ(store->history, std::vector<std::string>{rootFolder});
}

const auto kAny = MenuStore::Identifiers::Any;

INSTANTIATE_TEST_SUITE_P(
    Store, ExplicitFolders,
    ::testing::Values(ExplicitCase{"add", [](MenuStore& s) { return s.addItems(F, {U}, kAny); },
                                   [](MenuStore& s) {
                                       s.currentFolder = F;
                                       return s.addItems({U}, kAny);
                                   }},
                      ExplicitCase{"remove", [](MenuStore& s) { return s.removeItems(F, {1}, {W}); },
                                   [](MenuStore& s) {
                                       s.currentFolder = F;
                                       return s.removeItems({1}, {W});
                                   }},
                      ExplicitCase{"move",
                                   [](MenuStore& s) { return s.moveItems(F, {0}, rootFolder, {V}, 1); },
                                   [](MenuStore& s) { return s.moveItems({0}, F, {V}, 1); }},
                      ExplicitCase{"list",
                                   [](MenuStore& s) {
                                       std::vector<RegistryEntry> entries;
                                       int count = 0;
                                       s.listItems(F, entries, count);
                                       std::vector<RegistryEntry> folders;
                                       s.listFolders(rootFolder, folders, count);
                                       return entries.size() == 2 && entries[1].uuid == W && count == 2;
                                   },
                                   [](MenuStore& s) {
                                       std::vector<RegistryEntry> entries;
                                       int count = 0;
                                       s.currentFolder = F;
                                       s.listItems(entries, count);
                                       s.currentFolder = rootFolder;
                                       std::vector<RegistryEntry> folders;
                                       s.listFolders(folders, count);
                                       return entries.size() == 2 && entries[1].uuid == W && count == 2;
                                   }}));

} // namespace
