// Where the store finds a phone's files on each model, and that everything a change touches follows.
#include "phonelayout.h"
#include "storetest.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

// Held as strings so the cases below can join file names to them with a plus sign.
const std::string userAm = kUserFlashAmDir, localAm = kLocalFlashAmDir;
const std::string sysAm = kSysRegistryPath, preloaded = kPreloadedSysRegistryPath;

// One phone as laid out on disk and what must come of it: the lists say what layPhone creates, the
// last two fields what the layout is expected to choose. The lists may be empty, and the last two
// are set even then, since the layout names a place whether or not a file lies there.
struct LayoutCase {
    const char* what;
    std::vector<std::string> trees;    // am folders holding a menu tree
    std::vector<std::string> folders;  // am folders that exist without one
    // Something exists under the tree's name here but it is no file, so a bare check for existence
    // would choose this folder wrongly.
    std::vector<std::string> treeDirs; // am folders with a directory where the tree would be
    std::vector<std::string> sys;      // where a SysRegistry lies
    std::string am;                    // the am folder the layout takes
    std::string sysRegistry;           // the SysRegistry it takes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; a failing case is then shown by its description instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.what;
}

// The flash an am folder lies on: "/ezx_user" or "/ezxlocal".
std::string flashOf(const std::string& am) {
    // The search starts at 1 to pass over the leading slash: in "/ezx_user/x" the next slash is at
    // 9, and the first nine characters are "/ezx_user".
    return am.substr(0, am.find('/', 1));
}

// StoreTest is a fixture already, so only the parameter interface is added; TestWithParam would
// bring in testing::Test a second time.
class Layouts : public StoreTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Each file names where it lies, so a listing tells which one the store read: the tree at the
    // root holds U (Clock, in SysRegistry) and V (Notes, in the InstalledDB beside the tree).
    void layPhone() {
        for (const std::string& am : GetParam().trees) {
            root.write(am + "/UserMenuTree", menuSection(rootFolder, {U, V}));
            root.write(am + "/InstalledDB", section(V, "Notes in " + am, 2));
            root.write(am + "/UserRegistry", "");
        }
        // These get no files at all, which tests the choice between am folders when no tree
        // settles it.
        for (const std::string& am : GetParam().folders)
            std::filesystem::create_directories(root.at(am));
        for (const std::string& am : GetParam().treeDirs)
            std::filesystem::create_directories(root.at(am + "/UserMenuTree"));
        for (const std::string& at : GetParam().sys)
            root.write(at, section(U, "Clock in " + at, 2));
        std::filesystem::create_directories(root.at(kTempDir));
    }
};

TEST_P(Layouts, OnePlaceDecidesWhereEveryFileIs) {
    layPhone();
    const LayoutCase& c = GetParam();
    PhoneLayout phone = PhoneLayout::under(root.dir());
    auto at = [this](const std::string& onPhone) { return PhoneLayout::Place{onPhone, root.at(onPhone)}; };
    // Both halves count: the path as the phone knows it and the same path under the test's root.
    auto same = [](const PhoneLayout::Place& a, const PhoneLayout::Place& b) {
        return a.onPhone == b.onPhone && a.path == b.path;
    };
    EXPECT_EQ(phone.root, root.dir());
    EXPECT_TRUE(same(phone.menuTree, at(c.am + "/UserMenuTree"))) << phone.menuTree.path;
    EXPECT_TRUE(same(phone.userRegistry, at(c.am + "/UserRegistry"))) << phone.userRegistry.path;
    EXPECT_TRUE(same(phone.installedDB, at(c.am + "/InstalledDB"))) << phone.installedDB.path;
    // The history hangs from the flash, not from the am folder, yet it must move with the tree to
    // the other flash.
    EXPECT_TRUE(same(phone.historyDir, at(flashOf(c.am) + "/.velmora/history"))) << phone.historyDir.path;
    EXPECT_TRUE(same(phone.sysRegistry, at(c.sysRegistry))) << phone.sysRegistry.path;
    EXPECT_TRUE(same(phone.cardRegistry, at(kCardRegistryPath)));
    EXPECT_TRUE(same(phone.tempDir, at(kTempDir)));
    // An assertion, because the next two lines index the list. Its order is the same in every
    // case, user flash first, whichever tree was chosen.
    ASSERT_EQ(phone.menuTreePlaces.size(), 2u);
    EXPECT_TRUE(same(phone.menuTreePlaces[0], at(userAm + "/UserMenuTree")));
    EXPECT_TRUE(same(phone.menuTreePlaces[1], at(localAm + "/UserMenuTree")));

    // VELMORA_ROOT, as the programs see it, gives the same layout.
    EXPECT_EQ(PhoneLayout::current().menuTree.path, phone.menuTree.path);
    EXPECT_EQ(PhoneLayout::current().sysRegistry.path, phone.sysRegistry.path);
}

TEST_P(Layouts, TheStoreReadsAndChangesThePhonesOwnFiles) {
    layPhone();
    const LayoutCase& c = GetParam();
    // Taken before the store exists, so that a folder the store itself made can be told from one
    // the case laid out.
    const bool userFlashBefore = std::filesystem::exists(root.at("/ezx_user"));
    std::vector<std::string> otherTrees;
    for (const std::string& am : c.trees) {
        if (am != c.am)
            otherTrees.push_back(root.read(am + "/UserMenuTree"));
    }
    PhoneLayout phone = PhoneLayout::under(root.dir());
    MenuStore store(phone.menuTree.path, phone);
    EXPECT_EQ(store.menuTreePath, root.at(c.am + "/UserMenuTree"));
    EXPECT_EQ(store.sysRegistry->path, root.at(c.sysRegistry));
    EXPECT_EQ(store.installedDB->path, root.at(c.am + "/InstalledDB"));
    EXPECT_EQ(store.userRegistry->path, root.at(c.am + "/UserRegistry"));
    EXPECT_EQ(store.versions.dir(), root.at(flashOf(c.am) + "/.velmora/history"));
    EXPECT_EQ(store.layout.menuTree.path, phone.menuTree.path);

    // Cases with only folders, or a directory in the tree's place, have no tree to list, and there
    // addItem must fail.
    bool hasTree = std::find(c.trees.begin(), c.trees.end(), c.am) != c.trees.end();
    if (hasTree) {
        std::vector<RegistryEntry> entries;
        int count = 0;
        store.listItems(entries, count);
        ASSERT_EQ(count, 2);
        // The name carries the path it was read from. With SysRegistry in both places it must end
        // in the path of the chosen one, so reading the preloaded copy would show here.
        EXPECT_EQ(entries[0].name, c.sys.empty() ? noDataName : "Clock in " + c.sysRegistry);
        EXPECT_EQ(entries[1].name, "Notes in " + c.am);
    }
    EXPECT_EQ(store.addItem(W, MenuStore::Identifiers::Any), hasTree) << store.lastError;
    if (hasTree) {
        // The new item goes after the two already there, and the one change leaves a single
        // version, "1", on the tree's own flash.
        EXPECT_EQ(root.read(c.am + "/UserMenuTree"), menuSection(rootFolder, {U, V, W}));
        EXPECT_EQ(root.list(flashOf(c.am) + "/.velmora/history"), std::vector<std::string>{"1"});
    }
    // Walks the trees in the same order and with the same condition as the loop that saved them,
    // so k stays in step with otherTrees.
    std::size_t k = 0;
    for (const std::string& am : c.trees) {
        if (am != c.am) {
            EXPECT_EQ(root.read(am + "/UserMenuTree"), otherTrees[k++]) << "the other model's tree stays";
        }
    }
    // Skipped when the case laid out something on the user flash, as with the empty user am
    // folder, since it then exists for a reason other than the store.
    if (c.am == localAm && !userFlashBefore) {
        EXPECT_FALSE(std::filesystem::exists(root.at("/ezx_user"))) << "nothing made on a flash it lacks";
    }
}

// Together the cases fix the order of choice: a tree file wins, the user flash before the local
// one; without a tree an existing am folder decides, again user first; with nothing at all it is
// the user flash. The preloaded SysRegistry is taken only when it is the only one, and with
// neither present the usual path is still named. No name generator is given, so the cases run as 0
// to 10.
INSTANTIATE_TEST_SUITE_P(
    Models, Layouts,
    ::testing::Values(
        LayoutCase{"ROKR E2: the user flash", {userAm}, {}, {}, {sysAm}, userAm, sysAm},
        LayoutCase{"E680: the local flash", {localAm}, {}, {}, {sysAm}, localAm, sysAm},
        LayoutCase{"MotoMAGX: the local flash, SysRegistry preloaded only",
                   {localAm},
                   {},
                   {},
                   {preloaded},
                   localAm,
                   preloaded},
        LayoutCase{
            "ROKR E6: SysRegistry in both places", {userAm}, {}, {}, {sysAm, preloaded}, userAm, sysAm},
        LayoutCase{
            "a tree on both flashes: the user flash's", {userAm, localAm}, {}, {}, {sysAm}, userAm, sysAm},
        LayoutCase{"an empty user am folder and a tree on the local flash",
                   {localAm},
                   {userAm},
                   {},
                   {sysAm},
                   localAm,
                   sysAm},
        LayoutCase{
            "a directory in the user flash tree's place", {localAm}, {}, {userAm}, {sysAm}, localAm, sysAm},
        LayoutCase{
            "a directory in the tree's place and nothing else", {}, {}, {userAm}, {sysAm}, userAm, sysAm},
        LayoutCase{"no tree, only a local am folder", {}, {localAm}, {}, {sysAm}, localAm, sysAm},
        LayoutCase{"no tree, both am folders", {}, {userAm, localAm}, {}, {}, userAm, sysAm},
        LayoutCase{"nothing at all: the places as they always were", {}, {}, {}, {}, userAm, sysAm}));

// With an empty root nothing is put in front, so each place's two paths must be equal.
TEST(PhoneLayoutTest, WithoutARootThePhonesOwnPaths) {
    PhoneLayout phone = PhoneLayout::under("");
    EXPECT_EQ(phone.root, "");
    for (const PhoneLayout::Place* place :
         {&phone.menuTree, &phone.userRegistry, &phone.installedDB, &phone.sysRegistry, &phone.cardRegistry,
          &phone.tempDir, &phone.historyDir}) {
        EXPECT_EQ(place->path, place->onPhone);
        // Searching backwards from position 0 can match only there, so this holds just when the
        // path begins with a slash.
        EXPECT_EQ(place->path.rfind('/', 0), 0u) << place->path;
    }
}

// A link is followed: a copy may link the phone's folder to where its files really lie.
TEST_F(StoreTest, ALinkedTreeCountsAndADanglingOneDoesNot) {
    root.write("/elsewhere/UserMenuTree", menuSection(rootFolder, {U}));
    root.write(localAm + "/UserMenuTree", menuSection(rootFolder, {V}));
    // symlink does not create the parent folder of the link, so it has to be there first.
    std::filesystem::create_directories(root.at(userAm));
    ASSERT_EQ(symlink(root.at("/elsewhere/UserMenuTree").c_str(), root.at(userAm + "/UserMenuTree").c_str()),
              0);
    // The local flash has a real tree too, so this shows that the linked one counts fully and
    // keeps its precedence, and that it is reported where the link stands, not where it leads.
    EXPECT_EQ(PhoneLayout::under(root.dir()).menuTree.onPhone, userAm + "/UserMenuTree");
    // Removes the target and leaves the link, which now leads nowhere; the choice must fall to the
    // local flash although the name still exists on the user flash.
    unlink(root.at("/elsewhere/UserMenuTree").c_str());
    EXPECT_EQ(PhoneLayout::under(root.dir()).menuTree.onPhone, localAm + "/UserMenuTree");
}

} // namespace
