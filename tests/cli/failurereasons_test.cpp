/*
 * Runs velmora-cli once for each row of a table of failing commands and checks status 1, an empty
 * standard output, the exact first line of standard error and menu files left as they were. A row
 * says whether the fixture first lays a phone's files in the temporary root. Paths in the table
 * are written with "$ROOT", because the table is built before a test has its root; the test
 * expands them in the arguments and in the expected text.
 */
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <gtest/gtest.h>

namespace {

// Every failure to open, read or write a file names the file and the system's reason; with no phone's
// files at all it also says where it looked and how to point velmora-cli at a copy.
struct FailureCase {
    const char* what;
    bool phone; // the root holds a phone's files; else it is empty
    std::vector<std::string> args;
    // Given without the leading "velmora-cli: " and the line break, which the test adds.
    std::string firstLine; // "$ROOT" stands for the root
    bool hint;             // where it looked and how to give --root follow
};

// GoogleTest finds this by the parameter's namespace and prints the row's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

// Must stay above kFailures: objects at namespace scope in one file are initialised from top to
// bottom, and the rows join this string into their messages.
const std::string kTree = "$ROOT/ezx_user/download/appwrite/am/UserMenuTree";
const std::string kNoSuchFile = ": No such file or directory";

// Messages are compared to the letter, so capitals and full stops matter. The two add rows differ
// by --force: with it the command gets as far as opening the tree, without it the catalogue lookup
// ends it first.
const FailureCase kFailures[] = {
    {"listing with no phone",
     false,
     {"ls", "root"},
     "cannot read the menu tree " + kTree + kNoSuchFile,
     true},
    {"tree with no phone", false, {"tree"}, "cannot read the menu tree " + kTree + kNoSuchFile, true},
    {"check with no phone", false, {"check"}, "cannot read the menu tree " + kTree + kNoSuchFile, true},
    {"rm with no phone",
     false,
     {"rm", "root", "0"},
     "cannot read the menu tree " + kTree + kNoSuchFile,
     true},
    {"add with no phone",
     false,
     {"add", "--force", "root", U},
     "Open " + kTree + " failed" + kNoSuchFile + ".",
     true},
    {"add of an unknown item with no phone",
     false,
     {"add", "root", U},
     "No catalogue knows " + U + ", nothing changed.",
     true},
    {"export with no phone",
     false,
     {"export"},
     "Cannot read the menu tree " + kTree + kNoSuchFile + ", no outline written.",
     true},
    {"backup with no phone",
     false,
     {"backup", "$ROOT/menu.tar"},
     "Cannot read the menu tree " + kTree + kNoSuchFile + ", no backup written.",
     true},
    {"backup into a missing folder",
     true,
     {"backup", "$ROOT/no/such/dir/x.tar"},
     "Open $ROOT/no/such/dir/x.tar failed" + kNoSuchFile + ".",
     false},
    {"restore of a missing archive",
     true,
     {"restore", "$ROOT/nosuch.tar"},
     "Cannot read the backup $ROOT/nosuch.tar" + kNoSuchFile + ", nothing changed.",
     false},
    {"restore of a folder",
     true,
     {"restore", "$ROOT/tmp"},
     "The backup $ROOT/tmp is not a regular file, nothing changed.",
     false},
    {"export into a missing folder",
     true,
     {"export", "$ROOT/no/such/dir/menu.txt"},
     "Open $ROOT/no/such/dir/menu.txt failed" + kNoSuchFile + ".",
     false},
    {"import of a missing outline",
     true,
     {"import", "$ROOT/nosuch.txt"},
     "cannot read the outline $ROOT/nosuch.txt" + kNoSuchFile + ", nothing changed",
     false},
    {"import of a folder",
     true,
     {"import", "$ROOT/tmp"},
     "cannot read the outline $ROOT/tmp: Is a directory, nothing changed",
     false},
};

class FailureReasons : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        // Written before the early return so that $ROOT/tmp is a folder with or without a phone;
        // the rows that restore or import a folder need it.
        root.write("/tmp/.keep", "");
        if (!GetParam().phone)
            return;
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2));
        root.write(kUserRegistryPath, "");
        root.write(kInstalledDBPath, "");
        root.write(kMenuTreePath, menuSection(rootFolder, {U}));
    }

    PhoneRoot root;
};

TEST_P(FailureReasons, SayWhyAndWhatToDo) {
    const FailureCase& c = GetParam();
    std::vector<std::string> args{"--quiet"};
    for (const std::string& arg : c.args)
        args.push_back(root.expand(arg));
    const std::vector<std::string> before = root.menuFiles();
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    // The line break is part of the comparison, so a first line that goes on after the expected
    // words fails too.
    const std::string first = "velmora-cli: " + root.expand(c.firstLine) + "\n";
    EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
    if (c.hint) {
        // The hint has to name the tree's path on both flashes under this root, and the path below
        // a DIR the user would give.
        for (const std::string& part :
             {std::string("--root DIR"), std::string("VELMORA_ROOT=DIR"), root.expand(kTree),
              root.at("/ezxlocal/download/appwrite/am/UserMenuTree"),
              std::string("DIR/ezx_user/download/appwrite/am/UserMenuTree")})
            EXPECT_NE(run.err.find(part), std::string::npos) << part << " in:\n" << run.err;
    } else {
        EXPECT_EQ(run.err, first) << "a phone is there, so nothing about --root";
    }
    EXPECT_EQ(root.menuFiles(), before) << "a failure changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureReasons, ::testing::ValuesIn(kFailures));

} // namespace
