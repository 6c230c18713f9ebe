/*
 * Checks that commands take a folder's name wherever they take its uuid. One table runs each
 * command by name and by uuid, each on a freshly laid phone, and compares what the two runs left;
 * a second table holds names that must be refused with an exact message and no file changed. Both
 * rely on the menu layPhone writes, so a change there shifts the positions and messages in the
 * rows. The last test looks a name up in an empty root.
 */
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <gtest/gtest.h>

namespace {

// Two folders share the name "Archive"; one more is named by the text of an identifier no folder has.
const std::string A1 = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string A2 = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";
// The record of this folder has X as its name, so "ls X" could mean this folder or the uuid X; a
// refused row expects the uuid to win.
const std::string UuidNamed = "99999999-9999-4999-8999-999999999999";
// Four bytes here, against six for the same two characters typed as UTF-8 in the rows below; both
// spellings have to find G.
const std::string gbkChinese = "\xd6\xd0\xce\xc4"; // 中文 in GBK, as a phone sold in China names it

// Clock U is an application in the root; Games F holds nothing; 中文 G (its record in GBK) holds
// Notes V; the two Archives stand in the root and in Games. W is an application no folder shows,
// for repair to put somewhere.
void layPhone(const PhoneRoot& root) {
    root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
    root.write(kInstalledDBPath, registryRecord(V, "Notes", 2) + registryRecord(W, "Radio", 2));
    root.write(kCardRegistryPath, "");
    root.write(kUserRegistryPath, registryRecord(G, gbkChinese, 1) + registryRecord(A1, "Archive", 1) +
                                      registryRecord(A2, "Archive", 1) + registryRecord(UuidNamed, X, 1));
    // Positions in the root are 0 Clock, 1 Games, 2 the GBK folder, 3 the first Archive, 4
    // UuidNamed. Games holds the second Archive, and Notes is at 0 in G; the rows' numbers count
    // on this.
    root.write(kMenuTreePath, sectionOf(rootFolder, U + ";" + F + ";" + G + ";" + A1 + ";" + UuidNamed) +
                                  sectionOf(F, A2) + sectionOf(G, V) + sectionOf(A1, "") + sectionOf(A2, "") +
                                  sectionOf(UuidNamed, ""));
}

// What a command left: its status, its answer and the menu files. A folder mkdir made is called NEW,
// so that the same change made twice compares equal.
struct Outcome {
    // Standard error is not kept, so it takes no part in the comparison.
    int status;
    std::string out;
    std::vector<std::string> files;
};

// The search goes on behind the inserted text, so "to" may contain "from", as when "\n" becomes
// "\nvelmora-cli: ". "from" must not be empty: it would be found at each step and the loop would
// not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Each call lays its own phone, so the run by uuid does not see what the run by name changed. args
// must hold at least the command, as args[0] is read.
Outcome outcomeOf(const std::vector<std::string>& args) {
    PhoneRoot root;
    layPhone(root);
    std::vector<std::string> line{"--root", root.dir()};
    line.insert(line.end(), args.begin(), args.end());
    CliRun run = runCli(line);
    Outcome outcome{run.status, run.out, root.menuFiles()};
    // The first line mkdir prints is the new folder's uuid, which differs from run to run. Only a
    // successful run is searched for it: with no output, "made" would be empty and replaceAll
    // would not end.
    if (args[0] == "mkdir" && run.status == 0) {
        std::string made = run.out.substr(0, run.out.find('\n'));
        replaceAll(outcome.out, made, "NEW");
        for (std::string& file : outcome.files)
            replaceAll(file, made, "NEW");
    }
    return outcome;
}

struct NamedCase {
    const char* what;
    std::vector<std::string> byName;
    std::vector<std::string> byUuid;
};

void PrintTo(const NamedCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderNames : public ::testing::TestWithParam<NamedCase> {};

TEST_P(FolderNames, NameTheFolderItsUuidNames) {
    Outcome byName = outcomeOf(GetParam().byName);
    Outcome byUuid = outcomeOf(GetParam().byUuid);
    // Without this, a command failing alike in both runs would compare equal and pass.
    ASSERT_EQ(byUuid.status, 0) << "the case itself must work by uuid";
    EXPECT_EQ(byName.status, byUuid.status);
    EXPECT_EQ(byName.out, byUuid.out);
    EXPECT_EQ(byName.files, byUuid.files);
}

// "Main Menu" is the root's name, so it is paired with "root" in one row and with the root's uuid
// in another. The --at 0 row puts Clock ahead of Notes in G, which shows that the position is kept
// when the target is a name.
INSTANTIATE_TEST_SUITE_P(
    Cli, FolderNames,
    ::testing::Values(NamedCase{"ls of a unique name", {"ls", "Games"}, {"ls", F}},
                      NamedCase{"ls of a name kept in GBK, given as text", {"ls", "中文"}, {"ls", G}},
                      NamedCase{"ls of the name kept in GBK, as its bytes", {"ls", gbkChinese}, {"ls", G}},
                      NamedCase{
                          "folders of the root by its name", {"folders", "Main Menu"}, {"folders", "root"}},
                      NamedCase{"add", {"add", "Games", V}, {"add", F, V}},
                      NamedCase{"rm", {"rm", "中文", "0"}, {"rm", G, "0"}},
                      NamedCase{"mv from and to names",
                                {"mv", "Main Menu", "0", "--to", "Games"},
                                {"mv", rootFolder, "0", "--to", F}},
                      NamedCase{"mv --to a name",
                                {"mv", "root", "0", "--to", "中文", "--at", "0"},
                                {"mv", "root", "0", "--to", G, "--at", "0"}},
                      NamedCase{"mkdir", {"mkdir", "Games", "Puzzles"}, {"mkdir", F, "Puzzles"}},
                      NamedCase{"repair --into", {"repair", "--into", "中文"}, {"repair", "--into", G}},
                      NamedCase{"a name after --", {"ls", "--", "Games"}, {"ls", F}}));

struct RefusedCase {
    const char* what;
    std::vector<std::string> args;
    std::string message; // standard error, each line after "velmora-cli: "
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderNamesRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FolderNamesRefused, ChangeNothing) {
    PhoneRoot root;
    layPhone(root);
    const std::vector<std::string> before = root.menuFiles();
    std::vector<std::string> args{"--root", root.dir()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    std::string expected = "velmora-cli: " + GetParam().message + "\n";
    // Puts the prefix on each line: "a\n  b\n" becomes "velmora-cli: a\nvelmora-cli:
    // b\nvelmora-cli: ". The last line break leaves one prefix with no line behind it, and the
    // resize cuts those 13 characters off.
    replaceAll(expected, "\n", "\nvelmora-cli: ");
    expected.resize(expected.size() - std::string("velmora-cli: ").size());
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(root.menuFiles(), before);
}

// Lists each candidate with the folder it stands in, since the name alone cannot tell them apart.
const std::string archives = "2 folders are named 'Archive'; give the uuid of the one you mean:\n  " + A1 +
                             "  in Main Menu\n  " + A2 + "  in Games";
const std::string noSuchName = "no folder is named 'Gmaes' ('velmora-cli tree' shows the folders' names)";
// A name that belongs to an application gets its own message with the application's uuid, in place
// of the pointer to "tree".
const std::string clockIsAnApp = "no folder is named 'Clock': it is the name of an application (" + U + ")";

// Names match by case, so "games" does not find Games. After "--" even "--json" is read as a name.
// The row for X expects the message of the uuid lookup although a folder bears that text as its
// name.
INSTANTIATE_TEST_SUITE_P(
    Cli, FolderNamesRefused,
    ::testing::Values(
        RefusedCase{"ls of a shared name", {"ls", "Archive"}, archives},
        RefusedCase{"mv to a shared name", {"mv", "root", "0", "--to", "Archive"}, archives},
        RefusedCase{"repair into a shared name", {"repair", "--into", "Archive"}, archives},
        RefusedCase{"add into an unknown name", {"add", "Gmaes", V}, noSuchName},
        RefusedCase{"mv from an unknown name", {"mv", "Gmaes", "0", "--to", "root"}, noSuchName},
        RefusedCase{"rm in an application's name", {"rm", "Clock", "0"}, clockIsAnApp},
        RefusedCase{"mkdir in an application's name", {"mkdir", "Clock", "New"}, clockIsAnApp},
        RefusedCase{"folders of a name in another case",
                    {"folders", "games"},
                    "no folder is named 'games' ('velmora-cli tree' shows the folders' names)"},
        RefusedCase{"an option after -- is a name",
                    {"ls", "--", "--json"},
                    "no folder is named '--json' ('velmora-cli tree' shows the folders' names)"},
        RefusedCase{"the text of a uuid is that uuid, not a name",
                    {"ls", X},
                    "No folder " + X + ": no catalogue knows it and the menu tree has no section for it"}));

TEST(FolderNamesWithoutAPhone, SayWhereThePhoneWasLookedFor) {
    PhoneRoot root;
    CliRun run = runCli({"--root", root.dir(), "ls", "Games"});
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 can match only at the start, so this tests how the message begins and
    // leaves the rest of the line open.
    EXPECT_EQ(run.err.rfind("velmora-cli: no folder is named 'Games'", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("no phone's files found"), std::string::npos) << run.err;
}

} // namespace
