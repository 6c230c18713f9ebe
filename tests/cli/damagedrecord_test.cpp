// Records in the history that no writer of ours left, or that were damaged since: the next change
// finishes or takes back only what it can tell is its own, and never touches a file outside the phone.
#include "clirun.h"
#include "format/sectionline.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string kAm = "/ezx_user/download/appwrite/am";
const std::string kHistory = "/ezx_user/.velmora/history";
const std::string kOutside = "/outside";

std::string record(const std::string& id, const std::string& name, int type) {
    return sectionline::headerLine(id) + "\nName = " + name + "\nType = " + std::to_string(type) + "\n";
}

std::string folder(const std::string& id, const std::vector<std::string>& items) {
    return sectionline::headerLine(id) + "\n" + sectionline::itemLine(items) + "\n";
}

void layPhone(const PhoneRoot& phone) {
    phone.write(kSysRegistryPath, record(U, "Clock", 2) + record(F, "Games", 1));
    phone.write(kInstalledDBPath, record(V, "Notes", 3));
    phone.write(kCardRegistryPath, record(W, "Sudoku", 5));
    phone.write(kUserRegistryPath, record(G, "Música", 1));
    phone.write(kMenuTreePath, folder(rootFolder, {U, F, G}) + folder(F, {V}) + folder(G, {X}));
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

} // namespace
