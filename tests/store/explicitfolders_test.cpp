// The operations that take their folders: each reads or changes the folders it is given, exactly as
// the current folder's form would with that folder current, and leaves the current folder and the way
// back up as the caller steered them.
#include "storetest.h"

#include <functional>

namespace {

// One operation in two spellings. Both closures return whether it went as wanted; the test runs
// each on a freshly laid store and holds the explicit one to the tree and the log the steered one
// leaves.
struct ExplicitCase {
    const char* what;
    std::function<bool(MenuStore&)> explicitly; // names its folders
    std::function<bool(MenuStore&)> steered;    // the same through the current folder
};

// GoogleTest finds this overload by the argument's type and names a failing case by it instead of
// dumping the struct's bytes.
void PrintTo(const ExplicitCase& c, std::ostream* out) {
    *out << c.what;
}

// Folder F holds V and W, G nothing, the root U, F and G.
class FoldersPhone : public StoreTest {
protected:
    // Writes the user registry and the whole menu tree again, so a second call within one test
    // starts from the same folders, whatever the first store did to them.
    void lay() {
        layCatalogues();
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath,
                   menuSection(rootFolder, {U, F, G}) + menuSection(F, {V, W}) + menuSection(G, {}));
    }
};

class ExplicitFolders : public FoldersPhone, public ::testing::WithParamInterface<ExplicitCase> {};

// The steered form runs first, and what it leaves becomes the expectation. The explicit form then
// runs with G current, a folder that no case names, so an operation that fell back on the current
// folder would give another tree, log or result.
TEST_P(ExplicitFolders, ChangeWhatTheyNameAndLeaveTheCurrentFolder) {
    lay();
    auto steered = openStore();
    ASSERT_TRUE(GetParam().steered(*steered)) << steered->lastError;
    const std::string expected = tree(), expectedLog = takeLog();

    lay();
    auto store = openStore();
    // Leaves the root as the one entry of the history and writes one line to the log, which is why
    // that line stands before the expected log below.
    store->changeFolder(G, 1);
    ASSERT_TRUE(GetParam().explicitly(*store)) << store->lastError;
    EXPECT_EQ(tree(), expected);
    EXPECT_EQ(takeLog(), "Change folder to " + G + "\n" + expectedLog);
    EXPECT_EQ(store->currentFolder, G);
    EXPECT_EQ(store->history, std::vector<std::string>{rootFolder});
}

const auto kAny = MenuStore::Identifiers::Any;

// Positions count from zero and come with the identifiers expected there: in F, V is at 0 and W at
// 1. The steered move names its source and takes the current folder as destination, so it needs no
// steering, a new store standing at the root.
INSTANTIATE_TEST_SUITE_P(
    Store, ExplicitFolders,
    ::testing::Values(ExplicitCase{"add", [](MenuStore& s) { return s.addItems(F, {U}, kAny).done; },
                                   [](MenuStore& s) {
                                       // A plain assignment, since changeFolder would add a line
                                       // of its own to the log that is compared.
                                       s.currentFolder = F;
                                       return s.addItems({U}, kAny);
                                   }},
                      ExplicitCase{"remove", [](MenuStore& s) { return s.removeItems(F, {1}, {W}).done; },
                                   [](MenuStore& s) {
                                       s.currentFolder = F;
                                       return s.removeItems({1}, {W});
                                   }},
                      ExplicitCase{"move",
                                   [](MenuStore& s) { return s.moveItems(F, {0}, rootFolder, {V}, 1).done; },
                                   [](MenuStore& s) { return s.moveItems({0}, F, {V}, 1); }},
                      ExplicitCase{"list",
                                   [](MenuStore& s) {
                                       std::vector<RegistryEntry> entries;
                                       int count = 0;
                                       s.listItems(F, entries, count);
                                       std::vector<RegistryEntry> folders;
                                       s.listFolders(rootFolder, folders, count);
                                       // The count is read after the second listing, so it must be
                                       // the root's two folders, F and G, without the item U.
                                       return entries.size() == 2 && entries[1].uuid == W && count == 2;
                                   },
                                   [](MenuStore& s) {
                                       std::vector<RegistryEntry> entries;
                                       int count = 0;
                                       s.currentFolder = F;
                                       s.listItems(entries, count);
                                       // Back to the root before the folders are listed, to match
                                       // the explicit form, which lists F's items but the root's
                                       // folders.
                                       s.currentFolder = rootFolder;
                                       std::vector<RegistryEntry> folders;
                                       s.listFolders(folders, count);
                                       return entries.size() == 2 && entries[1].uuid == W && count == 2;
                                   }}));

} // namespace

namespace {

// A writing operation's result carries what lastError and lastRefusal say, for a refusal of each kind
// and for a success after a refusal (which leaves neither a message nor a kind behind).
struct ResultCase {
    const char* what;
    std::function<StoreResult(MenuStore&)> change;
    bool done;
    StoreRefusal refusal;
    std::string message; // as the log got it
};

void PrintTo(const ResultCase& c, std::ostream* out) {
    *out << c.what;
}

class ResultValues : public FoldersPhone, public ::testing::WithParamInterface<ResultCase> {};

const std::string kNobody = "0badc0de-0000-4000-8000-000000000000";

// A refused add comes first, so that lastError and lastRefusal are filled when the case runs; the
// success must then clear both. Its log is taken and dropped, leaving only the case's own message
// to compare.
TEST_P(ResultValues, SayWhatLastErrorAndLastRefusalSay) {
    const ResultCase& c = GetParam();
    lay();
    auto store = openStore();
    ASSERT_FALSE(store->addItems(F, {kNobody}, MenuStore::Identifiers::Known));
    takeLog();

    StoreResult result = c.change(*store);
    EXPECT_EQ(static_cast<bool>(result), c.done);
    EXPECT_EQ(result.done, c.done);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.message, store->lastError);
    EXPECT_EQ(result.refusal, store->lastRefusal);
    if (!c.done) {
        EXPECT_EQ(takeLog(), c.message + "\n");
    }
}

// Each refusal has one cause: the stale case expects U at position 1 of F, where W is, while the
// last one names V at 0 correctly and fails only for its place, -5.
INSTANTIATE_TEST_SUITE_P(
    Store, ResultValues,
    ::testing::Values(
        ResultCase{"added", [](MenuStore& s) { return s.addItems(F, {U}, kAny); }, true, StoreRefusal::None,
                   ""},
        ResultCase{"unknown",
                   [](MenuStore& s) { return s.addItems(F, {kNobody}, MenuStore::Identifiers::Known); },
                   false, StoreRefusal::Unknown, "No catalogue knows " + kNobody + ", nothing changed."},
        ResultCase{"stale", [](MenuStore& s) { return s.removeItems(F, {1}, {U}); }, false,
                   StoreRefusal::Stale,
                   "Folder 'Games' (" + F + ") changed since it was shown, nothing changed."},
        ResultCase{"nowhere", [](MenuStore& s) { return s.moveItems(F, {0}, rootFolder, {V}, -5); }, false,
                   StoreRefusal::Other, "No position -5 to move to, nothing moved."}));

} // namespace
