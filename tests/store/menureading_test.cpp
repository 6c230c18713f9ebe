/*
 * Checks how MenuStore reads the phone's menu tree and its four catalogues. The parameterised test
 * at the top hands one tree text per case to readFolderItems and compares ids, count and log. The
 * Reading tests lay small catalogues whose records partly overlap, so the names and types in a
 * listing show which catalogue answered. The files have to be in place before the store is opened,
 * as it loads the catalogues while it is built. takeLog gives what was logged since the last call,
 * so its place between the steps matters.
 */
#include "storetest.h"

namespace {

// Gives the item line without its line feed, so a case can end it in its own way: items({U, V},
// ";") is "Items = U;V;", and a tail of "\r" makes a CRLF line once "\n" follows.
std::string items(const std::vector<std::string>& ids, const std::string& tail = "") {
    std::string line = "Items = ";
    for (std::size_t i = 0; i < ids.size(); ++i)
        line += (i ? ";" : "") + ids[i];
    return line + tail;
}

struct FolderCase {
    const char* what;
    std::string tree;
    std::vector<std::string> ids; // what F holds
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FolderCase; without it a case would be printed as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderItems : public StoreTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderItems, ReadsTheFoldersItemLine) {
    root.write(kMenuTreePath, GetParam().tree);
    auto store = openStore();
    // Set directly, because changeFolder would add a line of its own to the log compared below.
    store->currentFolder = F;
    // The list starts with one entry to show that ids are appended, while count tells just what
    // this call read: three items make a list of four and a count of 3. The -1 shows up if count
    // is not set.
    std::vector<std::string> ids{"already here"};
    int count = -1;
    store->readFolderItems(ids, count);
    std::vector<std::string> expected{"already here"};
    expected.insert(expected.end(), GetParam().ids.begin(), GetParam().ids.end());
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(count, static_cast<int>(GetParam().ids.size()));
    // One dot for each id read, so a folder without items has "ok" right after the path.
    EXPECT_EQ(takeLog(), "Reading " + root.at(kMenuTreePath) + dots(GetParam().ids.size()) + "ok\n");
}

const std::string header = "[" + F + "]\n";

// A folder's items come from the first item line after its first header, even with another header
// in between: [F], Icon = x, [G], Items = V gives V for F. Empty pieces give no id, so "Items =
// ;U;V" counts 2.
INSTANTIATE_TEST_SUITE_P(
    MenuStore, FolderItems,
    ::testing::Values(
        FolderCase{"plain", header + items({U, V, W}) + "\n", {U, V, W}},
        FolderCase{"trailing separator", header + items({U, V, W}, ";") + "\n", {U, V, W}},
        FolderCase{"CRLF", "[" + F + "]\r\n" + items({U, V, W}, "\r") + "\r\n", {U, V, W}},
        FolderCase{"stray separator first", header + "Items = ;" + U + ";" + V + "\n", {U, V}},
        FolderCase{"empty item line", header + "Items = \n", {}},
        FolderCase{"Items alone", header + "Items\n", {}},
        FolderCase{"no line feed at the end", header + items({U}), {U}},
        FolderCase{"header with trailing text", "[" + F + "] extra\n" + items({U}) + "\n", {U}},
        FolderCase{"no item line: the next section's is taken",
                   header + "Icon = x\n[" + G + "]\n" + items({V}) + "\n",
                   {V}},
        FolderCase{"item line before the header is not taken",
                   items({W}) + "\n" + header + items({U}) + "\n" + items({V}) + "\n",
                   {U}},
        FolderCase{"second header of the folder changes nothing",
                   header + items({U}) + "\n" + header + items({V}) + "\n",
                   {U}},
        FolderCase{"no section at all", "[" + G + "]\n" + items({U}) + "\n", {}},
        FolderCase{"header but no item line anywhere after", items({U}) + "\n" + header + "Icon = x\n", {}},
        FolderCase{"empty file", "", {}}));

class Reading : public StoreTest {
protected:
    void SetUp() override {
        // V is also in the system registry, under another name and type, so a lookup shows which
        // of the two is asked first. The last argument of section is the type; listFolders picks
        // the records of type 1.
        root.write(kInstalledDBPath, section(V, "Installed copy", 3) + section(X, "Installed folder", 1));
        root.write(kCardRegistryPath, section(W, "Card game", 5));
        root.write(kSysRegistryPath,
                   section(U, "Clock", 2) + section(V, "System copy", 4) + section(F, "Games", 1));
        root.write(kUserRegistryPath, section(G, "Mine", 1));
    }
};

TEST_F(Reading, StartsAtTheRootAfterLoadingTheFourCatalogues) {
    root.write(kMenuTreePath, "");
    // Built here rather than with openStore, after which the loading lines are no longer in the
    // log. Loading prints a dot per record: two installed, one on the card, three in the system
    // registry, one of the user's.
    MenuStore store(phonePath(kMenuTreePath));
    EXPECT_EQ(takeLog(), "Reading " + root.at(kInstalledDBPath) + "..ok\n" + "Reading " +
                             root.at(kCardRegistryPath) + ".ok\n" + "Reading " + root.at(kSysRegistryPath) +
                             "...ok\n" + "Reading " + root.at(kUserRegistryPath) + ".ok\n");
    EXPECT_EQ(store.currentFolder, rootFolder);
    EXPECT_EQ(store.menuTreePath, root.at(kMenuTreePath));
    EXPECT_TRUE(store.history.empty());
    RegistryEntry entry;
    store.currentFolderEntry(entry);
    // None of the catalogues laid in SetUp has a record for the root, so its name and type come
    // from the store itself.
    EXPECT_EQ(entry.uuid, rootFolder);
    EXPECT_EQ(entry.name, "Main Menu");
    EXPECT_EQ(entry.type, 1);
    std::string name;
    store.currentFolderName(name);
    EXPECT_EQ(name, "Main Menu");
}

TEST_F(Reading, MissingCardRegistryLeavesTheOthersLoaded) {
    // SetUp has written the file already, so it is taken away again before the store loads it.
    unlink(root.at(kCardRegistryPath).c_str());
    MenuStore store(phonePath(kMenuTreePath));
    EXPECT_EQ(store.cardRegistry->count, 0);
    EXPECT_EQ(store.cardRegistry->empty, 1);
    EXPECT_EQ(store.sysRegistry->count, 3);
    EXPECT_NE(takeLog().find("Open " + root.at(kCardRegistryPath) + " failed.\n"), std::string::npos);
}

TEST_F(Reading, ListingsResolveInCatalogueOrder) {
    std::string unknown = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";
    root.write(kMenuTreePath, "[" + rootFolder + "]\n" + items({U, F, V, unknown, W, G, X}) + "\n");
    auto store = openStore();

    std::vector<RegistryEntry> folders;
    int folderCount = -1;
    store->listFolders(folders, folderCount);
    // The first line has a dot for each of the seven items read, the second one for each of the
    // three folders found among them.
    EXPECT_EQ(takeLog(), "Reading " + root.at(kMenuTreePath) + dots(7) + "ok\nInitialize data ...ok\n");
    ASSERT_EQ(folderCount, 3);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].name, "Games");
    EXPECT_EQ(folders[1].name, "Mine");
    EXPECT_EQ(folders[2].name, "Installed folder");

    std::vector<RegistryEntry> entries;
    int count = -1;
    store->listItems(entries, count);
    EXPECT_EQ(takeLog(), "Reading " + root.at(kMenuTreePath) + dots(7) + "ok\nInitialize application list" +
                             dots(7) + "ok\n");
    ASSERT_EQ(count, 7);
    // In the order of the item line. V resolves to the installed copy, not the system one, and an
    // identifier no catalogue knows keeps its place with noDataName and type 0.
    struct {
        std::string uuid, name;
        int type;
    } expected[] = {{U, "Clock", 2},     {F, "Games", 1}, {V, "Installed copy", 3},  {unknown, noDataName, 0},
                    {W, "Card game", 5}, {G, "Mine", 1},  {X, "Installed folder", 1}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[i].uuid, expected[i].uuid) << i;
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].type, expected[i].type) << i;
    }

    // Listings append to what the caller passes.
    store->listItems(entries, count);
    // The count is that of the last call, not the size of the list, which now holds both listings.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(entries.size(), 14u);
}

// SetUp lays the catalogues but no tree. Both listings still finish their log line with "ok",
// without dots, after the line about the failed open.
TEST_F(Reading, MissingTreeGivesEmptyListingsWithTheirLines) {
    auto store = openStore();
    std::vector<RegistryEntry> entries;
    int count = -1;
    store->listItems(entries, count);
    store->listFolders(entries, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(entries.empty());
    std::string open = "Open file " + root.at(kMenuTreePath) + " failed.\n";
    EXPECT_EQ(takeLog(), open + "Initialize application listok\n" + open + "Initialize data ok\n");
}

TEST_F(Reading, ChangeFolderKeepsTheWayBack) {
    root.write(kMenuTreePath, "");
    auto store = openStore();
    // With 1 the folder being left goes onto the history, with 0 the last entry comes off. From
    // the root through F to G the history is root, F; two steps up empty it again.
    store->changeFolder(F, 1);
    store->changeFolder(G, 1);
    EXPECT_EQ(store->history, (std::vector<std::string>{rootFolder, F}));
    EXPECT_EQ(store->currentFolder, G);
    // Going up passes the last history entry itself, which the store removes.
    store->changeFolder(store->history.back(), 0);
    store->changeFolder(store->history.back(), 0);
    EXPECT_TRUE(store->history.empty());
    EXPECT_EQ(store->currentFolder, rootFolder);
    EXPECT_EQ(takeLog(), "Change folder to " + F + "\nChange folder to " + G + "\nChange folder to " + F +
                             "\nChange folder to " + rootFolder + "\n");
    // The identifier is taken as given: U is an application here, and it still becomes the current
    // folder.
    store->changeFolder(U, 0);
    EXPECT_TRUE(store->history.empty()) << "going up from the top leaves the history empty";
    EXPECT_EQ(store->currentFolder, U);
}

TEST_F(Reading, CurrentFolderNameComesFromSystemOrUserRegistry) {
    root.write(kMenuTreePath, "");
    auto store = openStore();
    struct {
        std::string folder, name;
        // False for X and W, which only the installed and the card catalogue hold. For these
        // currentFolderName clears the name, while currentFolderEntry leaves the caller's entry as
        // it was; "stale" and type 9 make the difference visible.
        bool known;
    } cases[] = {{F, "Games", true}, {G, "Mine", true}, {X, "", false}, {W, "", false}};
    for (const auto& c : cases) {
        store->currentFolder = c.folder;
        std::string name = "stale";
        store->currentFolderName(name);
        EXPECT_EQ(name, c.name) << c.folder;
        RegistryEntry entry{"caller's", "own", 9};
        store->currentFolderEntry(entry);
        EXPECT_EQ(entry.uuid, c.known ? c.folder : "caller's") << c.folder;
        EXPECT_EQ(entry.type, c.known ? 1 : 9) << c.folder;
    }
}

} // namespace
