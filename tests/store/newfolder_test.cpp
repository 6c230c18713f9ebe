/*
 * Checks that newFolder appends a record to the user registry, adds a section to the menu tree and
 * lists the new folder in the current one. The fixture writes a small registry and tree, which a
 * test may replace before it opens the store; files, log and listings are then compared exactly.
 * One parameterized suite runs through tree shapes, above all headers with no item line of their
 * own. Another runs through refused names and uuidgen outputs, where nothing may be written. The
 * remaining tests make a later step fail and expect the registry as it was before.
 */
#include "format/identifier.h"
#include "storetest.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

const std::string rootLine = "[" + rootFolder + "]\nItems = " + U + "\n";

// Runs the test with PATH pointing at a folder of its own, holding a uuidgen script when one is given.
class PathOverride {
public:
    // PATH becomes this one folder with no system folders behind it, so an empty script leaves no
    // uuidgen to be found. The script still runs, since its interpreter has an absolute path and
    // echo and exit are built into the shell.
    PathOverride(const PhoneRoot& root, const std::string& uuidgenScript) {
        // getenv gives null for an unset variable, and a std::string must not be made from null.
        saved_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        if (!uuidgenScript.empty()) {
            root.write("/fakebin/uuidgen", "#!/bin/sh\n" + uuidgenScript);
            chmod(root.at("/fakebin/uuidgen").c_str(), 0755);
        }
        setenv("PATH", root.at("/fakebin").c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class NewFolder : public StoreTest {
protected:
    // Runs before each test body, so a test that needs other files overwrites these before
    // openStore.
    void SetUp() override {
        root.write(kUserRegistryPath, section(V, "Installed", 3));
        root.write(kMenuTreePath, rootLine);
    }
};

TEST_F(NewFolder, IntoAnItemLineWithoutEqualsSignIsRefusedAndTakesTheRecordBack) {
    std::string before = "[" + rootFolder + "]\nItems: " + U + "\n";
    root.write(kMenuTreePath, before);
    auto store = openStore();
    EXPECT_FALSE(store->newFolder("Games"));
    EXPECT_EQ(store->lastError,
              "Folder 'Main Menu' (" + rootFolder +
                  ") has an item line with no \"=\" after \"Items\", which the phone reads no "
                  "item from, nothing changed.");
    EXPECT_EQ(tree(), before);
    // The tree is found unusable only after the record was appended, so the registry has to come
    // back to its earlier bytes.
    EXPECT_EQ(root.read(kUserRegistryPath), section(V, "Installed", 3));
}

TEST_F(NewFolder, AppendsTheRecordAndSectionAndListsItLast) {
    auto store = openStore();
    std::string id;
    ASSERT_TRUE(store->newFolder("Games", &id)) << store->lastError;
    ASSERT_TRUE(isCanonicalUuid(id)) << id;
    EXPECT_EQ(root.read(kUserRegistryPath), section(V, "Installed", 3) + folderRecord(id, "Games"));
    EXPECT_EQ(tree(), "[" + rootFolder + "]\nItems = " + U + ";" + id + "\n[" + id + "]\nItems = \n");
    // The first two dots stand for the existing item line and the six for the copy of the tree,
    // which now has four lines. The registry is read again at the end, so the listing below knows
    // the new name without a new store.
    EXPECT_EQ(takeLog(), "Creating folder Games\nAdding 1 items.." + dots(6) + "ok\nReading " +
                             root.at(kUserRegistryPath) + "..ok\n");
    EXPECT_EQ(store->currentFolder, rootFolder);

    std::vector<RegistryEntry> folders;
    int count = 0;
    store->listFolders(folders, count);
    // U is in the main menu too but is not listed as a folder, so the new one stands alone.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(folders[0].uuid, id);
    EXPECT_EQ(folders[0].name, "Games");

    std::string second;
    // A second folder of the same name is allowed; the identifier tells the two apart.
    ASSERT_TRUE(store->newFolder("Games", &second));
    EXPECT_NE(second, id);
}

struct TreeShapeCase {
    const char* what;
    std::string tree;  // before, with the current folder F
    std::string after; // "$ID" stands for the new identifier
    std::size_t dots;  // after "Adding 1 items": ".." for an existing item line, then the copy's
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace.
// Failures then show the case's words instead of the bytes of the struct.
void PrintTo(const TreeShapeCase& c, std::ostream* out) {
    *out << c.what;
}

class NewFolderTree : public NewFolder, public ::testing::WithParamInterface<TreeShapeCase> {};

// The copy back counts the lines of the tree as it would stand with the new section appended to it
// (after a line feed for a last line without one), whatever shape the tree had.
TEST_P(NewFolderTree, NewSectionAndItemWhereTheListingsLook) {
    const TreeShapeCase& c = GetParam();
    root.write(kMenuTreePath, c.tree);
    layCatalogues();
    auto store = openStore();
    store->currentFolder = F;
    std::string id;
    ASSERT_TRUE(store->newFolder("Música", &id)) << store->lastError;
    // Each round replaces the first "$ID" left. The loop ends because an identifier holds no "$ID"
    // itself.
    auto expand = [&id](std::string text) {
        for (std::size_t at; (at = text.find("$ID")) != std::string::npos;)
            text.replace(at, 3, id);
        return text;
    };
    EXPECT_EQ(tree(), expand(c.after));
    EXPECT_EQ(takeLog(), "Creating folder Música\nAdding 1 items" + dots(c.dots) + "ok\nReading " +
                             root.at(kUserRegistryPath) + "..ok\n");

    std::vector<RegistryEntry> folders;
    int count = 0;
    store->listFolders(folders, count);
    // Exactly one folder also shows that the new section was not read as part of F's own items.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(folders[0].uuid, id);
    EXPECT_EQ(folders[0].name, "Música");
}

const std::string fHeader = "[" + F + "]\n";

// In these cases the copy prints two dots more than the finished tree has lines. "item line" ends
// with four lines, so 6, and 2 more for the item line F already had. "no section at all" ends with
// six lines and had no such line, so 8. Where F has no item line, a new one is written right under
// a header of F, even if that header is already in the tree, so that the item goes to F and no
// other folder.
INSTANTIATE_TEST_SUITE_P(
    NewFolder, NewFolderTree,
    ::testing::Values(
        TreeShapeCase{"item line", fHeader + "Items = " + U + "\n",
                      fHeader + "Items = " + U + ";$ID\n[$ID]\nItems = \n", 2 + 6},
        TreeShapeCase{"last line without a line feed", fHeader + "Items = " + U,
                      fHeader + "Items = " + U + ";$ID\n[$ID]\nItems = \n", 2 + 6},
        // The new folder's empty item line must not become the current folder's: that would put
        // the folder inside itself.
        TreeShapeCase{"header without an item line", fHeader,
                      fHeader + fHeader + "Items = $ID\n[$ID]\nItems = \n", 7},
        TreeShapeCase{"no section at all", "[" + G + "]\nItems = \n",
                      "[" + G + "]\nItems = \n[$ID]\nItems = \n" + fHeader + "Items = $ID\n", 8},
        TreeShapeCase{"no section, no line feed at the end", "[" + G + "]\nItems = ",
                      "[" + G + "]\nItems = \n[$ID]\nItems = \n" + fHeader + "Items = $ID\n", 8},
        TreeShapeCase{"empty tree", "", "[$ID]\nItems = \n" + fHeader + "Items = $ID\n", 6},
        // A header still waiting at the end would take the new folder's item line for its
        // own: the new lines go in front of it.
        TreeShapeCase{"another folder's header waiting at the end",
                      fHeader + "Items = " + U + "\n[" + G + "]\n",
                      fHeader + "Items = " + U + ";$ID\n[$ID]\nItems = \n[" + G + "]\n", 2 + 7},
        TreeShapeCase{"the current folder's header waiting behind another's", "[" + G + "]\n" + fHeader,
                      fHeader + "Items = $ID\n[$ID]\nItems = \n[" + G + "]\n" + fHeader, 8}));

// The new folder and a folder whose header waits at the end of the tree keep their items apart: what is
// added to the one never shows in the other.
TEST_F(NewFolder, AHeaderWaitingAtTheEndTakesNothingOfTheNewFolder) {
    // G's header has no item line, and a reader gives the next item line to all the headers
    // waiting for one. A section appended after it would therefore share V with G.
    root.write(kMenuTreePath, rootLine + "[" + G + "]\n");
    auto store = openStore();
    std::string id;
    ASSERT_TRUE(store->newFolder("Games", &id)) << store->lastError;
    store->currentFolder = id;
    ASSERT_TRUE(store->addItems({V})) << store->lastError;

    std::vector<RegistryEntry> entries;
    // Starts at a value no listing gives, so the counts below must come from listItems.
    int count = -1;
    store->listItems(entries, count);
    EXPECT_EQ(count, 1);
    store->currentFolder = G;
    store->listItems(entries, count);
    EXPECT_EQ(count, 0);
}

TEST_F(NewFolder, RegistryWithoutFinalLineFeedGetsOneFirst) {
    // Without the added line feed, the new record's header would run on from "Type = 3" and not
    // start a line.
    root.write(kUserRegistryPath, "[" + V + "]\nName = Installed\nType = 3");
    auto store = openStore();
    std::string id;
    ASSERT_TRUE(store->newFolder("Tools", &id));
    EXPECT_EQ(root.read(kUserRegistryPath),
              "[" + V + "]\nName = Installed\nType = 3\n" + folderRecord(id, "Tools"));
    // The registry in memory has both records, V's and the new folder's.
    EXPECT_EQ(store->userRegistry->count, 2);
}

struct RefusalCase {
    const char* what;
    std::string name;
    const char* uuidgen; // script body; nullptr keeps the real one, "" leaves none on PATH
    // The whole log of the refused call without its line feed, and also the text of lastError.
    std::string line;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class NewFolderRefusal : public NewFolder, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NewFolderRefusal, WritesNothing) {
    const RefusalCase& c = GetParam();
    std::string registry = root.read(kUserRegistryPath);
    auto store = openStore();
    // Made after the store is open and only for cases with a script or an empty one. A null
    // uuidgen leaves PATH alone, as those names are refused whatever uuidgen gives.
    std::unique_ptr<PathOverride> path;
    if (c.uuidgen)
        path = std::make_unique<PathOverride>(root, c.uuidgen);
    // The caller's identifier is set only on success, so this text must survive the refusal.
    std::string id = "untouched";
    EXPECT_FALSE(store->newFolder(c.name, &id));
    path.reset();
    EXPECT_EQ(id, "untouched");
    // No "Creating folder" line comes first: these refusals happen before the work is announced.
    EXPECT_EQ(takeLog(), c.line + "\n");
    EXPECT_EQ(store->lastError, c.line);
    EXPECT_EQ(root.read(kUserRegistryPath), registry);
    EXPECT_EQ(tree(), rootLine);
}

// The name with a line feed would put a "Type = 2" line of its own into the record. The last
// uuidgen case has the right length and dashes and fails only on its digits, while "exit 0" shows
// that a successful exit without output is not enough.
INSTANTIATE_TEST_SUITE_P(
    NewFolder, NewFolderRefusal,
    ::testing::Values(RefusalCase{"empty name", "", nullptr, "A folder needs a name, no folder created."},
                      RefusalCase{"name with a line feed", "Two\nType = 2", nullptr,
                                  "A folder name cannot hold a line feed, no folder created."},
                      RefusalCase{"uuidgen missing", "Games", "",
                                  "uuidgen gave no identifier, no folder created."},
                      RefusalCase{"uuidgen prints nothing", "Games", "exit 0\n",
                                  "uuidgen gave no identifier, no folder created."},
                      RefusalCase{"uuidgen prints a short identifier", "Games", "echo 1234-5678\n",
                                  "uuidgen gave no identifier, no folder created."},
                      RefusalCase{"uuidgen prints a non-hex identifier", "Games",
                                  "echo zzzzzzzz-1111-4111-8111-111111111111\n",
                                  "uuidgen gave no identifier, no folder created."}));

TEST_F(NewFolder, FailedRewriteTakesTheRecordBack) {
    std::string registry = root.read(kUserRegistryPath);
    // A regular file where the temporary folder belongs makes the rewrite of the tree fail, after
    // the record has gone into the registry.
    root.write("/tmp", "no directory");
    auto store = openStore();
    EXPECT_FALSE(store->newFolder("Games"));
    EXPECT_EQ(root.read(kUserRegistryPath), registry);
    EXPECT_EQ(tree(), rootLine);

    // Now there is no registry to begin with, so taking the record back means removing the file,
    // not leaving an empty one.
    unlink(root.at(kUserRegistryPath).c_str());
    EXPECT_FALSE(store->newFolder("Games"));
    EXPECT_EQ(root.read(kUserRegistryPath), "<missing>") << "a registry made for the record goes again";
}

TEST_F(NewFolder, RegistryThatIsNoFileIsRefused) {
    unlink(root.at(kUserRegistryPath).c_str());
    // A directory at the registry's path cannot take a record. Unlike the refusals above, this one
    // comes after the "Creating folder" line, but still before the tree is touched.
    mkdir(root.at(kUserRegistryPath).c_str(), 0755);
    auto store = openStore();
    EXPECT_FALSE(store->newFolder("Games"));
    EXPECT_EQ(takeLog(), "Creating folder Games\n" + root.at(kUserRegistryPath) +
                             " is not a regular file, left as it is.\n");
    EXPECT_EQ(tree(), rootLine);
}

} // namespace
