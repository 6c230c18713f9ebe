// velmora-cli on copies of each model's phone: it finds the files where that model keeps them, and
// every change, the history and the backups stay in that layout.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string userAm = kUserFlashAmDir, localAm = kLocalFlashAmDir;
const std::string sysAm = kSysRegistryPath, preloaded = kPreloadedSysRegistryPath;

// What one model's copy holds: the tree (root: Clock U, Games F; Games: Notes V), SysRegistry with
// Clock and Games, InstalledDB with Notes, an empty UserRegistry; no memory card.
void layPhone(const PhoneRoot& root, const std::string& am, const std::string& sys) {
    root.write(am + "/UserMenuTree", menuSection(rootFolder, {U, F}) + menuSection(F, {V}));
    root.write(am + "/InstalledDB", registryRecord(V, "Notes", 2));
    root.write(am + "/UserRegistry", "");
    root.write(sys, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
    std::filesystem::create_directories(root.at(kTempDir));
}

// The flash an am folder lies on: "/ezx_user" or "/ezxlocal".
std::string flashOf(const std::string& am) {
    return am.substr(0, am.find('/', 1));
}

std::string tarListing(const std::string& archive) {
    std::string listing;
    FILE* tar = popen(("tar tf '" + archive + "'").c_str(), "r");
    for (char buffer[256]; tar && fgets(buffer, sizeof buffer, tar);)
        listing += buffer;
    if (tar)
        pclose(tar);
    return listing;
}

struct ModelCase {
    const char* what;
    std::string am;                  // where the model keeps its tree
    std::string sys;                 // and its SysRegistry
    std::vector<std::string> others; // places of the other model that hold files too, never used
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.what;
}

class Models : public ::testing::TestWithParam<ModelCase> {
protected:
    Models() {
        // The other model's places hold files of another phone, so reading them would show.
        for (const std::string& other : GetParam().others)
            root.write(other, other.find("Registry") != std::string::npos
                                  ? registryRecord(U, "Wrong Clock", 2)
                                  : menuSection(rootFolder, {W}));
        layPhone(root, GetParam().am, GetParam().sys);
    }

    PhoneRoot root;
};

TEST_P(Models, PathsNameTheFilesInUse) {
    const ModelCase& c = GetParam();
    CliRun run = runCli({"--quiet", "paths"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              root.expand("UserMenuTree\t$ROOT" + c.am + "/UserMenuTree\texists\n" + "UserRegistry\t$ROOT" +
                          c.am + "/UserRegistry\texists\n" + "InstalledDB\t$ROOT" + c.am +
                          "/InstalledDB\texists\n" + "SysRegistry\t$ROOT" + c.sys + "\texists\n" +
                          "CardRegistry\t$ROOT/mmc/mmca1/.system/java/CardRegistry\tmissing\n" +
                          "temp\t$ROOT/tmp\texists\n" + "history\t$ROOT" + flashOf(c.am) +
                          "/.velmora/history\tmissing\n"));
    EXPECT_EQ(run.err, "");

    nlohmann::json paths = nlohmann::json::parse(runCli({"--quiet", "--json", "paths"}).out);
    ASSERT_EQ(paths.size(), 7u);
    EXPECT_EQ(paths[0],
              nlohmann::json(
                  {{"name", "UserMenuTree"}, {"path", root.at(c.am + "/UserMenuTree")}, {"exists", true}}));
    EXPECT_EQ(paths[4]["exists"], false);
}

TEST_P(Models, ListingsResolveNamesFromThePhonesOwnCatalogues) {
    CliRun run = runCli({"--quiet", "ls"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\t" + U + "\t2\tClock\n1\t" + F + "\t1\tGames\n");
    EXPECT_EQ(runCli({"--quiet", "ls", F}).out, "0\t" + V + "\t2\tNotes\n");
}

TEST_P(Models, ChangesAndTheHistoryStayInTheLayout) {
    const ModelCase& c = GetParam();
    const bool userFlashBefore = std::filesystem::exists(root.at("/ezx_user"));
    std::vector<std::string> others;
    for (const std::string& other : c.others)
        others.push_back(root.read(other));
    ASSERT_EQ(runCli({"--quiet", "add", "root", V}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "rm", F, "0"}).status, 0);
    EXPECT_EQ(root.read(c.am + "/UserMenuTree"), menuSection(rootFolder, {U, F, V}) + menuSection(F, {}));
    EXPECT_EQ(root.list(flashOf(c.am) + "/.velmora/history"), (std::vector<std::string>{"1", "2"}));
    CliRun history = runCli({"--quiet", "history"});
    EXPECT_NE(history.out.find("\tremove 1 item from Games\n"), std::string::npos) << history.out;
    ASSERT_EQ(runCli({"--quiet", "undo"}).status, 0);
    EXPECT_EQ(root.read(c.am + "/UserMenuTree"), menuSection(rootFolder, {U, F, V}) + menuSection(F, {V}));
    for (std::size_t k = 0; k < c.others.size(); ++k)
        EXPECT_EQ(root.read(c.others[k]), others[k]) << c.others[k];
    if (!userFlashBefore) {
        EXPECT_FALSE(std::filesystem::exists(root.at("/ezx_user")));
    }
    // Nothing is left beside the tree either.
    EXPECT_EQ(root.list(c.am), (std::vector<std::string>{"InstalledDB", "UserMenuTree", "UserRegistry"}));
}

TEST_P(Models, ABackupNamesThePhonesOwnPaths) {
    const ModelCase& c = GetParam();
    std::string archive = root.dir() + "/menu.tar";
    ASSERT_EQ(runCli({"--quiet", "backup", archive}).status, 0);
    std::string am = c.am.substr(1), sys = c.sys.substr(1);
    EXPECT_EQ(tarListing(archive),
              am + "/UserMenuTree\n" + am + "/UserRegistry\n" + sys + "\n" + am + "/InstalledDB\n");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Models,
    ::testing::Values(
        ModelCase{"ROKR E2", userAm, sysAm, {}}, ModelCase{"E680: no user flash", localAm, sysAm, {}},
        ModelCase{"MotoMAGX: SysRegistry among the preloaded only", localAm, preloaded, {}},
        ModelCase{"ROKR E6: SysRegistry in both places", userAm, sysAm, {preloaded}},
        ModelCase{"a tree on both flashes: the user flash's", userAm, sysAm, {localAm + "/UserMenuTree"}}));

// A backup of one model's phone comes back into another's layout, and a backup holding both layouts'
// trees gives this phone its own.
TEST(ModelBackups, RestoreTakesEitherLayoutsNames) {
    PhoneRoot e2;
    layPhone(e2, userAm, sysAm);
    ASSERT_EQ(runCli({"--quiet", "rm", "root", "0"}).status, 0);
    const std::string e2Tree = e2.read(kMenuTreePath);
    const std::string archive = e2.dir() + "/e2.tar";
    ASSERT_EQ(runCli({"--quiet", "backup", archive}).status, 0);

    PhoneRoot magx;
    layPhone(magx, localAm, preloaded);
    CliRun restore = runCli({"--quiet", "restore", archive});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(magx.read(localAm + "/UserMenuTree"), e2Tree);
    EXPECT_FALSE(std::filesystem::exists(magx.at("/ezx_user")));
    EXPECT_EQ(magx.list(localAm), (std::vector<std::string>{"InstalledDB", "UserMenuTree", "UserRegistry"}));

    // Both layouts in one archive, as tar makes it of a folder holding both.
    const std::string both = magx.dir() + "/both.tar";
    magx.write("/pack" + userAm + "/UserMenuTree", menuSection(rootFolder, {U}));
    magx.write("/pack" + userAm + "/UserRegistry", registryRecord(G, "User flash folder", 1));
    magx.write("/pack" + localAm + "/UserMenuTree", menuSection(rootFolder, {F}));
    ASSERT_EQ(
        std::system(("tar --format=ustar -C '" + magx.at("/pack") + "' -cf '" + both + "' ezx_user ezxlocal")
                        .c_str()),
        0);
    const std::string registryBefore = magx.read(localAm + "/UserRegistry");
    ASSERT_EQ(runCli({"--quiet", "restore", both}).status, 0);
    EXPECT_EQ(magx.read(localAm + "/UserMenuTree"), menuSection(rootFolder, {F}));
    EXPECT_EQ(magx.read(localAm + "/UserRegistry"), registryBefore)
        << "the registry comes from the tree's folder only: none there, so the phone's own stays";
}

} // namespace
