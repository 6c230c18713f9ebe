#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

std::string record(const std::string& id, const std::string& name, int type) {
    return "[" + id + "]\nIcon = x.g\nName = " + name + "\nType = " + std::to_string(type) + "\n";
}

// Root holds U, F and G; F holds V; G holds W and F. X is no folder, nor known to any catalogue.
const std::string fixtureTree =
    sectionOf(rootFolder, U + ";" + F + ";" + G) + sectionOf(F, V) + sectionOf(G, W + ";" + F);

// Everything under dir as one line per entry: its path, kind, modification time, and a file's bytes or
// a link's target. A file written and put back, or a temporary file made and removed, changes a time.
std::vector<std::string> snapshot(const std::string& dir) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st;
        lstat(entry.path().c_str(), &st);
        std::ostringstream line;
        line << fs::relative(entry.path(), dir).string() << '\t' << (st.st_mode & S_IFMT) << '\t'
             << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << '\t';
        if (entry.is_symlink()) {
            line << fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            line << in.rdbuf();
        }
        entries.push_back(line.str());
    }
    struct stat top;
    lstat(dir.c_str(), &top);
    entries.push_back(". " + std::to_string(top.st_mtim.tv_sec) + "." + std::to_string(top.st_mtim.tv_nsec));
    std::sort(entries.begin(), entries.end());
    return entries;
}

class DryRun : public ::testing::Test {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, record(U, "Clock", 2) + record(F, "Games", 1));
        root.write(kInstalledDBPath, record(V, "Notes", 3) + record(H, "Weather", 3));
        root.write(kCardRegistryPath, record(W, "Sudoku", 5));
        root.write(kUserRegistryPath, record(G, "Música", 1));
        root.write(kMenuTreePath, fixtureTree);
    }

    // The change of the newest version, as history prints it.
    std::string newestChange() {
        std::string line = runCli({"history"}).out;
        line = line.substr(0, line.find('\n'));
        return line.substr(line.rfind('\t') + 1);
    }

    PhoneRoot root;
};

struct ChangeCase {
    const char* what;
    std::vector<std::string> args;
    std::string line;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.what;
}

class DryRunChanges : public DryRun, public ::testing::WithParamInterface<ChangeCase> {};

// A dry run says the change in the words its version would be kept under and leaves every file, folder
// and time as it was, with no history yet and with one; the change itself then says the same.
TEST_P(DryRunChanges, SayTheChangeAndLeaveEverythingAsItWas) {
    const ChangeCase& c = GetParam();
    for (bool withHistory : {false, true}) {
        if (withHistory) {
            ASSERT_EQ(runCli({"add", F, H}).status, 0);
        }
        const std::vector<std::string> before = snapshot(root.dir());
        std::vector<std::string> args = c.args;
        args.push_back("--dry-run");
        CliRun dry = runCli(args);
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(dry.out, c.line + "\n");
        EXPECT_EQ(dry.err, "");
        EXPECT_EQ(snapshot(root.dir()), before) << (withHistory ? "with a history" : "with none");
    }
    CliRun made = runCli(c.args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(newestChange(), c.line) << "the dry run says the change in its own words";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DryRunChanges,
    ::testing::Values(
        ChangeCase{"add one", {"add", "root", H}, "add 1 item to Main Menu"},
        ChangeCase{"add two to a folder", {"add", G, H, U}, "add 2 items to Música"},
        ChangeCase{"add unknown with force", {"add", "--force", F, X}, "add 1 item to Games"},
        ChangeCase{"remove", {"rm", "root", "0", "2"}, "remove 2 items from Main Menu"},
        ChangeCase{"move to a place",
                   {"mv", "root", "0", "--to", G, "--at", "1"},
                   "move 1 item from Main Menu to Música, position 1"},
        ChangeCase{"move to the end", {"mv", G, "0", "--to", F}, "move 1 item from Música to Games"},
        ChangeCase{"reorder",
                   {"mv", "root", "2", "--to", "root", "--at", "0"},
                   "move 1 item from Main Menu to Main Menu, position 0"},
        ChangeCase{"make a folder", {"mkdir", G, "Puzzles"}, "create folder Puzzles in Música"}));

struct RefusalCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err; // a line on standard error
    std::function<void(PhoneRoot&)> setUp = {};
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class DryRunRefusals : public DryRun, public ::testing::WithParamInterface<RefusalCase> {};

// A dry run refuses what the change refuses, in the same words and with the same status, and a refused
// dry run leaves everything as it was too.
TEST_P(DryRunRefusals, AreTheChangesOwn) {
    const RefusalCase& c = GetParam();
    if (c.setUp)
        c.setUp(root);
    const std::vector<std::string> before = snapshot(root.dir());
    std::vector<std::string> args = c.args;
    args.push_back("--dry-run");
    CliRun dry = runCli(args, {"VELMORA_LOCK_WAIT=0"});
    EXPECT_EQ(snapshot(root.dir()), before);
    CliRun made = runCli(c.args, {"VELMORA_LOCK_WAIT=0"});
    EXPECT_EQ(made.status, c.status) << made.err;
    EXPECT_NE(made.err.find(root.expand(c.err) + "\n"), std::string::npos) << made.err;
    EXPECT_EQ(dry.status, made.status);
    EXPECT_EQ(dry.err, made.err);
    EXPECT_EQ(dry.out, "");
}

// Games' items in a line the phone reads none from, which no writer may write into.
const std::string treeWithoutEquals = "[" + F + "]\nItems: " + V + "\n";
const std::string lineWithoutEquals =
    "velmora-cli: Folder 'Games' (" + F +
    ") has an item line with no \"=\" after \"Items\", which the phone reads no item from, nothing changed.";

INSTANTIATE_TEST_SUITE_P(
    Refusals, DryRunRefusals,
    ::testing::Values(
        RefusalCase{"add to no folder",
                    {"add", X, H},
                    1,
                    "velmora-cli: No folder " + X +
                        ": no catalogue knows it and the menu tree has no section for it, nothing changed."},
        RefusalCase{"an identifier no catalogue knows",
                    {"add", "root", X},
                    1,
                    "velmora-cli: No catalogue knows " + X + ", nothing changed."},
        RefusalCase{"no item at a position",
                    {"rm", "root", "3"},
                    2,
                    "velmora-cli: no item at position 3 of " + rootFolder + " (it has 3)"},
        RefusalCase{"an expected item gone",
                    {"mv", "root", "3", "--expect", U, "--to", F},
                    1,
                    "velmora-cli: Folder 'Main Menu' (" + rootFolder +
                        ") changed since it was shown, nothing changed."},
        RefusalCase{"no place to move to",
                    {"mv", "root", "0", "--to", F, "--at", "2"},
                    2,
                    "velmora-cli: no position 2 of " + F + " to move to (it will hold 1)"},
        RefusalCase{"an item line changed since",
                    {"rm", "root", "0", "--expect", V},
                    1,
                    "velmora-cli: Folder 'Main Menu' (" + rootFolder +
                        ") changed since it was shown, nothing changed."},
        RefusalCase{"a folder into its own sub-folder",
                    {"mv", "root", "2", "--to", F},
                    1,
                    "velmora-cli: Folder 'Música' (" + G + ") would end up inside itself, nothing changed."},
        RefusalCase{"an add into an item line the writer cannot write into",
                    {"add", F, H},
                    1,
                    lineWithoutEquals,
                    [](PhoneRoot& r) {
                        r.write(kMenuTreePath, sectionOf(rootFolder, U + ";" + F) + treeWithoutEquals);
                    }},
        // The removal from the root is made first; the move is refused by its second pass.
        RefusalCase{"a move into an item line the writer cannot write into",
                    {"mv", "root", "0", "--to", F},
                    1,
                    lineWithoutEquals,
                    [](PhoneRoot& r) {
                        r.write(kMenuTreePath, sectionOf(rootFolder, U + ";" + F) + treeWithoutEquals);
                    }},
        RefusalCase{"a folder without a name",
                    {"mkdir", "root", ""},
                    1,
                    "velmora-cli: A folder needs a name, no folder created."},
        RefusalCase{"a folder in no folder",
                    {"mkdir", X, "Puzzles"},
                    1,
                    "velmora-cli: No folder " + X +
                        ": no catalogue knows it and the menu tree has no section for it, nothing changed."},
        RefusalCase{"a registry that is no file",
                    {"mkdir", "root", "Puzzles"},
                    1,
                    "velmora-cli: $ROOT" + std::string(kUserRegistryPath) +
                        " is not a regular file, left as it is.",
                    [](PhoneRoot& r) {
                        fs::remove(r.at(kUserRegistryPath));
                        fs::create_directory(r.at(kUserRegistryPath));
                    }},
        RefusalCase{"a menu tree that is not there",
                    {"add", "root", H},
                    1,
                    "velmora-cli: Open $ROOT" + std::string(kMenuTreePath) +
                        " failed: No such file or directory.",
                    [](PhoneRoot& r) { fs::remove(r.at(kMenuTreePath)); }}));

// A dry run reads under the writers' lock, so it waits for another program's change as the change
// would, and is refused as the change is when that one does not end.
TEST_F(DryRun, WaitsForTheWritersLock) {
    const std::string am = root.at("/ezx_user/download/appwrite/am");
    int held = open(am.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::vector<std::string> before = snapshot(root.dir());
    CliRun dry = runCli({"rm", "root", "0", "--dry-run"}, {"VELMORA_LOCK_WAIT=0"});
    CliRun made = runCli({"rm", "root", "0"}, {"VELMORA_LOCK_WAIT=0"});
    close(held);
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err,
              "velmora-cli: Another program is changing the menu (" + am + " is locked), nothing changed.\n");
    EXPECT_EQ(dry.status, made.status);
    EXPECT_EQ(dry.err, made.err);
    EXPECT_EQ(snapshot(root.dir()), before);
}

} // namespace
