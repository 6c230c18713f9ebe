// Records in the history that no writer of ours left, or that were damaged since: the next change
// finishes or takes back only what it can tell is its own, and never touches a file outside the phone.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string kAm = "/ezx_user/download/appwrite/am";
const std::string kHistory = "/ezx_user/.velmora/history";
const std::string kOutside = "/outside";

void layPhone(const PhoneRoot& phone) {
    phone.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
    phone.write(kInstalledDBPath, registryRecord(V, "Notes", 3));
    phone.write(kCardRegistryPath, registryRecord(W, "Sudoku", 5));
    phone.write(kUserRegistryPath, registryRecord(G, "Música", 1));
    phone.write(kMenuTreePath,
                menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {X}));
}

CliRun cli(const PhoneRoot& phone, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"--root", phone.dir()});
    return runCli(args, env);
}

// Every file under the folder outside the phone, and what it holds.
std::map<std::string, std::string> outsideFiles(const PhoneRoot& phone) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(phone.at(kOutside)))
        if (entry.is_regular_file())
            files[entry.path().string()] = phone.read(entry.path().string().substr(phone.dir().size()));
    return files;
}

// How a record states a file: "device inode size nanoseconds".
std::string stateOf(const PhoneRoot& phone, const std::string& fixedPath, long grow = 0) {
    struct stat st;
    if (::stat(phone.at(fixedPath).c_str(), &st) != 0)
        return "absent";
    long long nanoseconds = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size + grow) + " " + (grow ? "-" : std::to_string(nanoseconds));
}

std::string real(const PhoneRoot& phone, const std::string& fixedPath) {
    return fs::weakly_canonical(phone.at(fixedPath)).string();
}

// The head of a record of this phone's.
std::string head(const PhoneRoot& phone, const std::string& phonePath = std::string()) {
    return "when 1700000000\nchange add 1 item to Main Menu\nphone " +
           (phonePath.empty() ? real(phone, kMenuTreePath) : phonePath) + "\nholds all\n";
}

// A fresh file's name beside the tree that nothing made.
std::string noFreshTree(const PhoneRoot& phone) {
    return real(phone, kAm) + "/.UserMenuTree.velmora-AAAAAA";
}

// A record that would put the file outside in UserRegistry's place: the tree "landed", the registry's
// fresh file is the outside one, as it stands.
std::string outsideFreshRecord(const PhoneRoot& phone, const std::string& phonePath = std::string()) {
    return head(phone, phonePath) + "replace UserMenuTree " + noFreshTree(phone) + "\nreplace UserRegistry " +
           real(phone, kOutside + "/secret") + "\nleft UserMenuTree " + stateOf(phone, kMenuTreePath) +
           "\nleft UserRegistry " + stateOf(phone, kOutside + "/secret") + "\nend\n";
}

std::size_t linesIn(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void link(const PhoneRoot& phone, const std::string& target, const std::string& fixedPath) {
    fs::create_directories(fs::path(phone.at(fixedPath)).parent_path());
    fs::create_directory_symlink(phone.at(target), phone.at(fixedPath));
}

struct DamageCase {
    const char* what;
    std::function<void(const PhoneRoot&)> plant;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.what;
}

class DamagedRecord : public ::testing::TestWithParam<DamageCase> {};

// Each planted record or link: the next change and the one after work as on a twin phone without it,
// both menu files are what the twin's are, and every file outside the phone is as it was.
TEST_P(DamagedRecord, TouchesNothingOutsideThePhoneAndLosesNothing) {
    PhoneRoot phone, twin;
    const std::vector<std::string> keepOne{"VELMORA_HISTORY_KEEP=1"};
    for (const PhoneRoot* p : {&phone, &twin}) {
        layPhone(*p);
        p->write(kOutside + "/secret", "the outside file\n");
        p->write(kOutside + "/folder/a", "a\n");
        p->write(kOutside + "/folder/about", "b\n");
        p->write(kOutside + "/folder/UserMenuTree", "c\n");
        ASSERT_EQ(cli(*p, {"--quiet", "add", F, W}).status, 0);
    }
    GetParam().plant(phone);
    std::map<std::string, std::string> outside = outsideFiles(phone);
    for (const std::vector<std::string>& change :
         std::vector<std::vector<std::string>>{{"add", "root", V}, {"rm", G, "0"}}) {
        ASSERT_EQ(cli(twin, change, keepOne).status, 0);
        CliRun run = cli(phone, change, keepOne);
        EXPECT_EQ(run.status, 0) << change[0] << ": " << run.err;
        EXPECT_EQ(phone.read(kMenuTreePath), twin.read(kMenuTreePath)) << change[0];
        EXPECT_EQ(phone.read(kUserRegistryPath), twin.read(kUserRegistryPath)) << change[0];
        EXPECT_EQ(outsideFiles(phone), outside) << change[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, DamagedRecord,
    ::testing::Values(
        DamageCase{
            "a fresh file from outside the phone",
            [](const PhoneRoot& p) { p.write(kHistory + "/.new-AAAAAA/about", outsideFreshRecord(p)); }},
        DamageCase{"the tree renamed onto UserRegistry, then both removed",
                   [](const PhoneRoot& p) {
                       p.write(kHistory + "/.new-AAAAAA/about",
                               head(p) + "replace UserMenuTree " + noFreshTree(p) +
                                   "\nreplace UserRegistry " + real(p, kMenuTreePath) +
                                   "\nremove UserMenuTree\nleft UserMenuTree " + stateOf(p, kMenuTreePath) +
                                   "\nleft UserRegistry " + stateOf(p, kMenuTreePath) + "\nend\n");
                   }},
        DamageCase{"an append whose sizes lie",
                   [](const PhoneRoot& p) {
                       std::istringstream now(stateOf(p, kUserRegistryPath));
                       std::string device, inode, size, time;
                       now >> device >> inode >> size >> time;
                       p.write(kHistory + "/.new-AAAAAA/about",
                               head(p) + "append UserRegistry " + device + " " + inode + " 0 " + time +
                                   "\nleft UserRegistry " + stateOf(p, kUserRegistryPath, 100) + "\nend\n");
                   }},
        DamageCase{"a file the phone does not have",
                   [](const PhoneRoot& p) {
                       p.write(kHistory + "/.new-AAAAAA/about",
                               head(p) + "replace UserMenuTree " + noFreshTree(p) + "\nreplace SysRegistry " +
                                   real(p, kOutside + "/secret") + "\nleft UserMenuTree " +
                                   stateOf(p, kMenuTreePath) + "\nleft SysRegistry " +
                                   stateOf(p, kOutside + "/secret") + "\nend\n");
                   }},
        DamageCase{"another phone's",
                   [](const PhoneRoot& p) {
                       p.write(kHistory + "/.new-AAAAAA/about",
                               outsideFreshRecord(p, real(p, kOutside) + "/UserMenuTree"));
                   }},
        DamageCase{"a pruned version's name linked to a folder outside",
                   [](const PhoneRoot& p) { link(p, kOutside + "/folder", kHistory + "/.old-7"); }},
        DamageCase{"a pending folder linked to a folder outside",
                   [](const PhoneRoot& p) {
                       p.write(kOutside + "/folder/about", outsideFreshRecord(p));
                       link(p, kOutside + "/folder", kHistory + "/.new-LINKED");
                   }},
        DamageCase{"a pending folder whose description is a link to one outside", [](const PhoneRoot& p) {
                       p.write(kOutside + "/record", outsideFreshRecord(p));
                       fs::create_directories(p.at(kHistory + "/.new-AAAAAA"));
                       fs::create_symlink(p.at(kOutside + "/record"), p.at(kHistory + "/.new-AAAAAA/about"));
                   }}));

// A record that does not hold up stays where it is, and every command that looks at the history says
// so: the change that passes it over, history and check.
TEST(DamagedRecords, AreLeftWhereTheyAreAndSaid) {
    PhoneRoot phone;
    layPhone(phone);
    phone.write(kOutside + "/secret", "the outside file\n");
    ASSERT_EQ(cli(phone, {"--quiet", "add", F, W}).status, 0);
    phone.write(kHistory + "/.new-AAAAAA/about", outsideFreshRecord(phone));
    link(phone, kOutside, kHistory + "/.new-LINKED");
    const std::string history = real(phone, kHistory);
    const std::string record = history +
                               "/.new-AAAAAA is no change of ours (its fresh file for UserRegistry, " +
                               real(phone, kOutside + "/secret") + ", is none the store makes), left alone",
                      linked = history + "/.new-LINKED is no change of ours (it is no folder), left alone";
    CliRun change = cli(phone, {"add", "root", V});
    EXPECT_EQ(change.status, 0) << change.err;
    EXPECT_NE(change.err.find("velmora-cli: " + record + "\n"), std::string::npos) << change.err;
    EXPECT_NE(change.err.find("velmora-cli: " + linked + "\n"), std::string::npos) << change.err;
    CliRun logged = cli(phone, {"--verbose", "add", "root", V});
    EXPECT_EQ(logged.status, 0) << logged.err;
    EXPECT_NE(logged.err.find(record + ".\n"), std::string::npos) << logged.err;
    EXPECT_EQ(logged.err.find("velmora-cli: " + record), std::string::npos) << logged.err;
    for (const char* command : {"history", "check"}) {
        CliRun run = cli(phone, {"--quiet", command});
        EXPECT_EQ(run.err, "velmora-cli: " + record + "\nvelmora-cli: " + linked + "\n") << command;
    }
    EXPECT_TRUE(fs::exists(phone.at(kHistory + "/.new-AAAAAA/about")));
    EXPECT_EQ(linesIn(cli(phone, {"--quiet", "history"}).out), 3u) << "each change is a version";
}

struct OlderRecordCase {
    const char* keep;
    bool registryBack; // whether the folder holds the registry as it was, to take the append back by
};

void PrintTo(const OlderRecordCase& c, std::ostream* out) {
    *out << "keeping " << c.keep;
}

class OlderRecord : public ::testing::TestWithParam<OlderRecordCase> {};

// A mkdir killed between its append and the tree's rename, its record as an older velmora writes it (no
// fresh file's device and inode, no appended bytes): the tree is never finished from it, and the append
// is taken back only when the folder holds the file before it to show which bytes are the append's.
TEST_P(OlderRecord, IsTakenBackOnlyByWhatItsFolderHolds) {
    const std::vector<std::string> env{std::string("VELMORA_HISTORY_KEEP=") + GetParam().keep};
    PhoneRoot phone;
    layPhone(phone);
    phone.write("/bin/uuidgen", "#!/bin/sh\necho 7a7a7a7a-0000-4000-8000-000000000001\n");
    chmod(phone.at("/bin/uuidgen").c_str(), 0755);
    std::vector<std::string> killing = preloading(VELMORA_CALL_SHIM, env);
    killing.push_back("VELMORA_KILL_AT=after-fsync:*/am/UserRegistry");
    killing.push_back("PATH=" + phone.at("/bin") + ":/usr/bin:/bin");
    const std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
    ASSERT_EQ(cli(phone, {"--quiet", "mkdir", "root", "Travel"}, killing).status, 128 + SIGKILL);
    const std::string appended = phone.read(kUserRegistryPath);
    ASSERT_NE(appended, registry);
    std::string pending;
    for (const std::string& name : phone.list(kHistory))
        if (name.rfind(".new-", 0) == 0)
            pending = kHistory + "/" + name + "/about";
    ASSERT_FALSE(pending.empty());
    std::string older;
    std::istringstream lines(phone.read(pending));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("appended ", 0) == 0)
            continue;
        if (line.rfind("replace UserMenuTree ", 0) == 0)
            line = "replace UserMenuTree " + line.substr(line.find('/'));
        older += line + "\n";
    }
    fs::remove(phone.at(pending));
    phone.write(pending, older);
    CliRun next = cli(phone, {"--quiet", "rm", G, "0"}, env);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(phone.read(kMenuTreePath),
              menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {}))
        << "the tree's change was not finished";
    EXPECT_EQ(phone.read(kUserRegistryPath), GetParam().registryBack ? registry : appended);
}

INSTANTIATE_TEST_SUITE_P(Kept, OlderRecord,
                         ::testing::Values(OlderRecordCase{"20", true}, OlderRecordCase{"0", false}));

} // namespace

// A version whose copy of a menu file is something other than a regular file (a link planted in its
// place) holds no copy to bring back: taking it for a file the change made would remove the live one.
TEST(DamagedVersions, AVersionsFileThatIsNoRegularFileIsNotBroughtBack) {
    for (const char* name : {"UserRegistry", "UserMenuTree"}) {
        PhoneRoot phone;
        layPhone(phone);
        phone.write(kOutside + "/secret", "the outside file\n");
        ASSERT_EQ(cli(phone, {"add", F, W}).status, 0);
        const std::string kept = kHistory + "/1/" + name;
        ASSERT_TRUE(fs::exists(phone.at(kept))) << name;
        fs::remove(phone.at(kept));
        fs::create_symlink(phone.at(kOutside + "/secret"), phone.at(kept));
        const std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
        for (const std::vector<std::string>& undo :
             std::vector<std::vector<std::string>>{{"undo"}, {"undo", "1"}, {"undo", "--force"}}) {
            CliRun run = cli(phone, undo);
            EXPECT_EQ(run.status, 1) << name << ": " << run.err;
            EXPECT_NE(run.err.find(std::string(name) + " is not a regular file"), std::string::npos)
                << name << ": " << run.err;
            EXPECT_EQ(phone.read(kMenuTreePath), tree) << name;
            EXPECT_EQ(phone.read(kUserRegistryPath), registry) << name;
        }
        EXPECT_EQ(phone.read(kOutside + "/secret"), "the outside file\n");
    }
}
