#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <gtest/gtest.h>

namespace {

const std::string history = "/ezx_user/.velmora/history";

// Clock U is an application, Games F a folder with a section, Música G a folder with a record and no
// section yet; V is an application nobody put in the menu. X is known to no catalogue and the tree.
const std::string fixtureTree = sectionOf(rootFolder, U + ";" + F) + sectionOf(F, "");

class Targets : public ::testing::Test {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
        root.write(kInstalledDBPath, registryRecord(V, "Notes", 2));
        root.write(kCardRegistryPath, "");
        root.write(kUserRegistryPath, registryRecord(G, "Música", 1));
        root.write(kMenuTreePath, fixtureTree);
    }

    PhoneRoot root;
};

struct TypoCase {
    const char* what;
    std::vector<std::string> args;
    std::string message; // the line on standard error, after "velmora-cli: "
};

void PrintTo(const TypoCase& c, std::ostream* out) {
    *out << c.what;
}

class Typos : public Targets, public ::testing::WithParamInterface<TypoCase> {};

TEST_P(Typos, AreRefusedAndChangeNothing) {
    const std::vector<std::string> before = root.menuFiles();
    std::vector<std::string> args{"--quiet"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: " + GetParam().message + "\n");
    EXPECT_EQ(root.menuFiles(), before);
    EXPECT_TRUE(root.list(history).empty()) << "no version kept of a change not made";
}

const std::string noFolderX =
    "No folder " + X + ": no catalogue knows it and the menu tree has no section for it";
const std::string clockIsAnApp = "'Clock' (" + U + ") is an application, not a folder";

INSTANTIATE_TEST_SUITE_P(
    Cli, Typos,
    ::testing::Values(
        TypoCase{"add into a folder nothing knows", {"add", X, V}, noFolderX + ", nothing changed."},
        TypoCase{"add into an application", {"add", U, V}, clockIsAnApp + ", nothing changed."},
        TypoCase{"mkdir in a folder nothing knows", {"mkdir", X, "New"}, noFolderX + ", nothing changed."},
        TypoCase{"mkdir in an application", {"mkdir", U, "New"}, clockIsAnApp + ", nothing changed."},
        TypoCase{
            "mv to a folder nothing knows", {"mv", "root", "0", "--to", X}, noFolderX + ", nothing changed."},
        TypoCase{"mv to an application", {"mv", "root", "1", "--to", U}, clockIsAnApp + ", nothing changed."},
        TypoCase{"add of an identifier nothing knows",
                 {"add", "root", V, X},
                 "No catalogue knows " + X +
                     ", nothing changed.\nvelmora-cli: add --force adds an identifier no catalogue knows"},
        TypoCase{"ls of a folder nothing knows", {"ls", X}, noFolderX},
        TypoCase{"ls of an application", {"ls", U}, clockIsAnApp},
        TypoCase{"folders of a folder nothing knows", {"folders", X}, noFolderX},
        TypoCase{"folders of an application", {"folders", U}, clockIsAnApp}));

TEST_F(Targets, ForcedAddTakesAnUnknownIdentifier) {
    CliRun run = runCli({"--quiet", "add", "--force", "root", X});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(root.read(kMenuTreePath), sectionOf(rootFolder, U + ";" + F + ";" + X) + sectionOf(F, ""));
    // --force is for the identifiers only: the folder must still be one.
    EXPECT_EQ(runCli({"--quiet", "add", "--force", X, V}).status, 1);
}

TEST_F(Targets, AFolderWithARecordAndNoSectionIsOne) {
    CliRun listed = runCli({"--quiet", "ls", G});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "");
    CliRun added = runCli({"--quiet", "add", G, V});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(runCli({"--quiet", "ls", G}).out, "0\t" + V + "\t2\tNotes\n");
    CliRun made = runCli({"--quiet", "mkdir", G, "Puzzles"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(runCli({"--quiet", "mv", F, "0", "--to", G}).status, 2) << "Games is empty: a usage error";
    EXPECT_EQ(runCli({"--quiet", "mv", "root", "0", "--to", G}).status, 0);
    EXPECT_EQ(runCli({"--quiet", "folders", G}).out.find("\tPuzzles\n") != std::string::npos, true);
}

} // namespace

namespace {

// A folder the catalogues do not know (its record is in a catalogue this copy lacks) whose header
// stands in the tree is one, with an item line or still waiting for one at the end.
TEST_F(Targets, AFolderWhoseHeaderStandsInTheTreeIsOne) {
    for (const std::string& tail : {sectionOf(X, ""), "[" + X + "]\n"}) {
        root.write(kMenuTreePath, fixtureTree + tail);
        CliRun added = runCli({"add", X, V});
        EXPECT_EQ(added.status, 0) << added.err;
        EXPECT_EQ(runCli({"ls", X}).out, "0\t" + V + "\t2\tNotes\n") << tail;
    }
}

} // namespace
