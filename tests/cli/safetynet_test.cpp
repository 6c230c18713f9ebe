/*
 * Runs the command line program on a phone's menu files and checks the commands that find, mend,
 * take back and save changes: check, repair, undo, history, backup and restore, then the --json
 * answers. A test first lays the files below root, then calls runCli and compares exit status,
 * output and the bytes of the files before and after. The repair cases are a table run by one
 * parameterised test, the others are single tests on the same fixture. Status 1 stands for a
 * refused or failed request and 2 for a wrong command line, and a refusal has to leave the files
 * as they were.
 */
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace {

// A second user folder beside G, so that the cases can build loops of two folders and folders that
// the root does not reach.
const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string R = rootFolder;

// Clock U and Games F are built in, Notes V installed, Sudoku W on the card; Música G and Extras H are the
// user's folders.
class SafetyNet : public ::testing::Test {
protected:
    // Writes the catalogues first and the given tree last, with 1 as the last value of a folder's
    // record and 2 for an application's. With card false the card's registry is not written at
    // all, which makes that catalogue unreadable rather than empty; repair treats the two
    // differently.
    void layPhone(const std::string& tree, bool card = true) {
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
        root.write(kInstalledDBPath, registryRecord(V, "Notes", 2));
        if (card)
            root.write(kCardRegistryPath, registryRecord(W, "Sudoku", 2));
        root.write(kUserRegistryPath, registryRecord(G, "Música", 1) + registryRecord(H, "Extras", 1));
        root.write(kMenuTreePath, tree);
    }
    std::vector<std::string> files() const { return root.menuFiles(); }
    // The kinds of what check finds, one a line.
    std::string checkKinds() const {
        // The kind is the first field of a line, so the text up to the first tab is kept. A line
        // without a tab would be taken whole, as find then gives npos. A menu with nothing to
        // report gives an empty string.
        std::istringstream lines(runCli({"--quiet", "check"}).out);
        std::string kinds;
        for (std::string line; std::getline(lines, line);)
            kinds += line.substr(0, line.find('\t')) + "\n";
        return kinds;
    }

    PhoneRoot root;
};

// One row of the repair table: the tree as laid and the exact text, tree and remaining findings
// expected from it. A row where repaired equals tree also says that no version may be added to the
// history.
struct RepairCase {
    const char* what;
    std::string tree;
    // May hold $CARD where the card registry's path belongs, because the rows are built without a
    // PhoneRoot to ask for it.
    std::string mends;    // what repair prints
    std::string repaired; // the tree afterwards
    std::string kept;     // the kinds check still finds: only what the repair keeps
    // Last and with a default, so that a row names it only when the card is out.
    bool card = true;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's title with a
// failure. Without it the parameter would be shown as raw bytes.
void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.what;
}

// Joins the fixture with the parameter, so that the test body has both layPhone and GetParam.
class Repair : public SafetyNet, public ::testing::WithParamInterface<RepairCase> {};

// An entry as the commands print it: identifier, tab, name.
std::string is(const std::string& id, const std::string& name) {
    return id + "\t" + name;
}

// These are built from R, which has to stay above them: constants of one source file are
// initialised from top to bottom. The underscore in clock_ keeps it apart from the C library's
// clock function.
const std::string mainMenu = is(R, "Main Menu"), clock_ = is(U, "Clock"), games = is(F, "Games"),
                  notes = is(V, "Notes"), sudoku = is(W, "Sudoku"), musica = is(G, "Música"),
                  extras = is(H, "Extras");
// The tree with nothing to mend: the four applications and folders of the root, both user folders
// inside Games, and a section for each folder even when it is empty. Many rows differ from it in
// one place.
const std::string clean =
    menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {});

// The dry run has to come first, while the damage is still there, and must print the very lines
// that the real run prints afterwards. The two outputs are compared with the same text, so a
// preview that differs from the repair fails here.
TEST_P(Repair, MendsWhatCheckFindsInOneChangeAndDryRunChangesNothing) {
    layPhone(GetParam().tree, GetParam().card);
    std::vector<std::string> before = files();
    std::string mends = GetParam().mends;
    // Only the row with the card out holds the mark. The 5 is the length of $CARD, and the path
    // put in its place belongs to this test's own root.
    if (std::size_t at = mends.find("$CARD"); at != std::string::npos)
        mends.replace(at, 5, root.at(kCardRegistryPath));
    CliRun dry = runCli({"--quiet", "repair", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, mends);
    EXPECT_EQ(files(), before);

    CliRun run = runCli({"--quiet", "repair"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, mends);
    EXPECT_EQ(root.read(kMenuTreePath), GetParam().repaired);
    EXPECT_EQ(checkKinds(), GetParam().kept);
    std::string history = runCli({"--quiet", "history"}).out;
    // History prints a line for each version, so counting line ends counts versions. A repair with
    // several mends, such as the unknown identifiers in two folders, still has to count as 1, and
    // one that only keeps things as 0.
    bool changed = GetParam().repaired != GetParam().tree;
    EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), changed ? 1 : 0) << "one change: " << history;
}

// Expected lines hold the action, the kind, the folder, the item and its positions, counted from 0
// in the tree before the repair. Clock in U, V, U, W, F, U stands at 0, 2 and 5, so "2 5" are
// removed and 0 stays. Lines need not follow the order of the new items: Notes is printed before
// Extras, yet the root becomes U, F, H, V. Sudoku is not unlisted in that row, since it sits in
// Extras, which becomes reachable. In the loop of G and H neither is reached, so G joins the root
// and H loses its item 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Repair,
    ::testing::Values(
        RepairCase{"a clean tree", clean, "", clean, ""},
        // The last item goes with the separator before it kept, as every remove does.
        RepairCase{"twice in a folder: the first stays",
                   menuSection(R, {U, V, U, W, F, U}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                       menuSection(H, {}),
                   "removed\ttwice-in-folder\t" + mainMenu + "\t" + clock_ + "\t2 5\n",
                   "[" + R + "]\nItems = " + U + ";" + V + ";" + W + ";" + F + ";\n" +
                       menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {}),
                   ""},
        RepairCase{"unknown identifiers go",
                   menuSection(R, {U, V, X, W, F}) + menuSection(F, {G, H}) + menuSection(G, {X}) +
                       menuSection(H, {}),
                   "removed\tunknown\t" + mainMenu + "\t" + X + "\t2\nremoved\tunknown\t" + musica + "\t" +
                       X + "\t0\n",
                   menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                       menuSection(H, {}),
                   ""},
        RepairCase{
            "with the card out, an unknown identifier may be a card application and stays",
            menuSection(R, {U, V, X, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {}),
            "kept\tunknown\t" + mainMenu + "\t" + X + "\t2\tnot every catalogue could be read ($CARD)\n",
            menuSection(R, {U, V, X, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {}),
            "unknown\n", false},
        RepairCase{"unlisted applications and unreachable folders go to the root",
                   menuSection(R, {U, F}) + menuSection(F, {G}) + menuSection(G, {}) + menuSection(H, {W}),
                   "added\tunlisted\t" + mainMenu + "\t" + notes + "\nadded\tunreachable\t" + mainMenu +
                       "\t" + extras + "\n",
                   menuSection(R, {U, F, H, V}) + menuSection(F, {G}) + menuSection(G, {}) +
                       menuSection(H, {W}),
                   ""},
        RepairCase{
            "a loop is broken at the one item that closes it",
            menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {F}) + menuSection(H, {}),
            "removed\tcontains-itself\t" + musica + "\t" + games + "\t0\n",
            menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {}),
            ""},
        RepairCase{
            "a loop outside the tree: broken, then its top goes to the root",
            menuSection(R, {U, V, W, F}) + menuSection(F, {}) + menuSection(G, {H}) + menuSection(H, {G}),
            "added\tunreachable\t" + mainMenu + "\t" + musica + "\nremoved\tcontains-itself\t" + extras +
                "\t" + musica + "\t0\n",
            menuSection(R, {U, V, W, F, G}) + menuSection(F, {}) + menuSection(G, {H}) + menuSection(H, {}),
            ""},
        RepairCase{"a folder without a section gets one",
                   menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}),
                   "added\tno-section\t" + extras + "\n",
                   menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                       menuSection(H, {}),
                   ""},
        RepairCase{"an entry in two folders is kept",
                   menuSection(R, {U, V, W, F}) + menuSection(F, {G, H, U}) + menuSection(G, {}) +
                       menuSection(H, {}),
                   "kept\tin-several-folders\t" + clock_ + "\t" + mainMenu + "\t" + games + "\n",
                   menuSection(R, {U, V, W, F}) + menuSection(F, {G, H, U}) + menuSection(G, {}) +
                       menuSection(H, {}),
                   "in-several-folders\n"}));

// Works on the demo's files instead of layPhone's, so the expected findings depend on what the
// demo folder holds. An entry that is added there to a second folder changes the count of four.
TEST_F(SafetyNet, RepairOfTheDemoPhoneLeavesOnlyWhatItKeeps) {
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    CliRun run = runCli({"--quiet", "repair"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Voice Notes in two folders, and three installed applications in theirs and in All.
    const std::string several =
        "in-several-folders\nin-several-folders\nin-several-folders\nin-several-folders\n";
    EXPECT_EQ(checkKinds(), several);
    // Four findings remain and the status is still 0, so entries in several folders alone do not
    // make check fail.
    EXPECT_EQ(runCli({"--quiet", "check"}).status, 0);
    std::istringstream lines(run.out);
    std::string kept;
    // Collects the kinds that repair says it keeps, to compare them with what check still finds.
    // "kept" and its tab are 5 characters, so the second field starts at 5 and runs to the next
    // tab: "kept, tab, in-several-folders, tab, ..." gives "in-several-folders".
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("kept\t", 0) == 0)
            kept += line.substr(5, line.find('\t', 5) - 5) + "\n";
    EXPECT_EQ(kept, several);
}

// Notes and Sudoku are in no folder here, so both are unlisted and --into decides where they go.
// The given folder replaces the root as the target, both in the printed lines and in the tree.
TEST_F(SafetyNet, RepairIntoAFolderAndIntoNone) {
    layPhone(menuSection(R, {U, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {}));
    CliRun into = runCli({"--quiet", "repair", "--into", G});
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(into.out, "added\tunlisted\t" + musica + "\t" + notes + "\nadded\tunlisted\t" + musica + "\t" +
                            sudoku + "\n");
    EXPECT_NE(root.read(kMenuTreePath).find(menuSection(G, {V, W})), std::string::npos);
    // Taken after the first repair, so the comparison below covers only the refused one.
    std::vector<std::string> before = files();
    CliRun nowhere = runCli({"--quiet", "repair", "--into", X});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err,
              "velmora-cli: Folder " + X + " is no folder that the root reaches, nothing repaired.\n");
    EXPECT_EQ(files(), before);
    // A missing value after --into and a stray word are errors of the command line, hence 2 and
    // not the 1 of a folder that cannot be used.
    EXPECT_EQ(runCli({"--quiet", "repair", "--into"}).status, 2);
    EXPECT_EQ(runCli({"--quiet", "repair", "now"}).status, 2);
}

// Three changes, then three undos: the files are as they were, to the byte; the history says so.
TEST_F(SafetyNet, UndoTakesChangesBackOneByOne) {
    layPhone(clean);
    std::vector<std::string> original = files();
    // These three become versions 1, 2 and 3. The second takes out Música, item 0 of Games, and
    // the third makes a folder, so that the undos cover adding, removing and creating.
    ASSERT_EQ(runCli({"--quiet", "add", "root", U, U}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "rm", F, "0"}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "mkdir", "root", "Travel"}).status, 0);
    // Each undo is recorded as a version of its own, yet the next one must pass over it and go on
    // to the newest change not undone. The rounds therefore bring back 3, 2 and 1; taking the
    // latest version blindly would bring back 4 in the second round and only redo the change.
    for (int k = 0; k < 3; ++k) {
        CliRun undo = runCli({"--quiet", "undo"});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(undo.out, "brought back version " + std::to_string(3 - k) + "\n");
    }
    EXPECT_EQ(files(), original);
    // Every change is undone by now, and the undos themselves do not count as something to undo,
    // so a plain undo has nothing left.
    CliRun none = runCli({"--quiet", "undo"});
    EXPECT_EQ(none.status, 1);
    CliRun history = runCli({"--quiet", "history"});
    std::istringstream lines(history.out);
    std::vector<std::string> changes;
    // Leaves out the second field of a history line: the number before the first tab is joined to
    // the rest from the second tab on. The expected texts therefore begin with number, tab,
    // description, and a line with fewer than two tabs would make substr throw.
    for (std::string line; std::getline(lines, line);)
        changes.push_back(line.substr(0, line.find('\t')) +
                          line.substr(line.find('\t', line.find('\t') + 1)));
    EXPECT_EQ(changes, (std::vector<std::string>{"6\tundo add 2 items to Main Menu",
                                                 "5\tundo remove 1 item from Games",
                                                 "4\tundo create folder Travel in Main Menu",
                                                 "3\tcreate folder Travel in Main Menu\t(undone)",
                                                 "2\tremove 1 item from Games\t(undone)",
                                                 "1\tadd 2 items to Main Menu\t(undone)"}));
    // Version 4 is the undo that removed Travel, so bringing back the files from before it makes
    // the folder appear again.
    ASSERT_EQ(runCli({"--quiet", "undo", "4"}).status, 0) << "an undo can be taken back by its number";
    EXPECT_NE(runCli({"--quiet", "folders", "root"}).out.find("\tTravel\n"), std::string::npos);
    // A number that no version has is a failed request, while a word that is no number is a wrong
    // command line.
    EXPECT_EQ(runCli({"--quiet", "undo", "99"}).status, 1);
    EXPECT_EQ(runCli({"--quiet", "undo", "x"}).status, 2);
}

// Both the menu and a system catalogue change after the backup, to show that restore treats them
// differently: the first comes back, the second stays as found although the archive holds it.
TEST_F(SafetyNet, BackupThenAChangeThenRestoreGivesBackTheFiles) {
    layPhone(clean);
    std::vector<std::string> original = files();
    std::string archive = root.dir() + "/menu.tar";
    CliRun backup = runCli({"--quiet", "backup", archive});
    ASSERT_EQ(backup.status, 0) << backup.err;
    // Other tools open it: the archive lists the phone's paths.
    std::string listing;
    // The names are read through the tar program itself rather than the project's own reader. They
    // are expected without a leading slash and with the menu tree first.
    FILE* tar = popen(("tar tf '" + archive + "'").c_str(), "r");
    // A name longer than the buffer arrives in pieces, and appending them joins it again.
    for (char buffer[256]; fgets(buffer, sizeof buffer, tar);)
        listing += buffer;
    pclose(tar);
    EXPECT_EQ(listing,
              "ezx_user/download/appwrite/am/UserMenuTree\nezx_user/download/appwrite/am/UserRegistry\n"
              "usr/SYSqtapp/am/SysRegistry\nezx_user/download/appwrite/am/InstalledDB\n"
              "mmc/mmca1/.system/java/CardRegistry\n");
    ASSERT_EQ(runCli({"--quiet", "mkdir", "root", "Travel"}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "rm", "root", "0"}).status, 0);
    root.write(kSysRegistryPath, "changed by a firmware update\n");
    CliRun restore = runCli({"--quiet", "restore", archive});
    ASSERT_EQ(restore.status, 0) << restore.err;
    std::vector<std::string> now = files();
    // The positions are those of menuFiles, not those of the archive: the system registry is at 1
    // here but third in the listing above.
    EXPECT_EQ(now[0], original[0]);
    EXPECT_EQ(now[4], original[4]);
    EXPECT_EQ(now[1], "changed by a firmware update\n") << "the system's catalogues are never written";
    std::string history = runCli({"--quiet", "history"}).out;
    // The newest version is printed first. Making Travel and removing an item are 1 and 2, so the
    // restore is 3: it is a recorded change, while the backup added no version.
    EXPECT_EQ(history.substr(0, 2), "3\t");
    EXPECT_NE(history.find("restore menu.tar"), std::string::npos);
}

TEST_F(SafetyNet, ABrokenBackupIsRefusedAndChangesNothing) {
    layPhone(clean);
    std::vector<std::string> before = files();
    std::string archive = root.dir() + "/menu.tar";
    ASSERT_EQ(runCli({"--quiet", "backup", archive}).status, 0);
    std::string whole = root.read("/menu.tar");
    // The tree's mode field holds "0000644": one digit changed, the checksum left as it was.
    std::string modeDamaged = whole;
    // In a tar header the name takes bytes 0 to 99 and the mode starts at 100, so byte 104 is the
    // 6 of "0000644". With a 7 there the sum of the header is one higher than the stored checksum.
    modeDamaged[104] = '7';
    // Each row pairs the bytes of an archive with a part of the message they must give. The cut at
    // 700 leaves the 512 bytes of the first header and 188 bytes of what follows, so the header is
    // whole and the member is not. The last row stays empty until its archive has been made below,
    // and is filled by its index, so it has to remain the fifth.
    struct {
        const char* what;
        std::string bytes;
        std::string why;
    } broken[] = {{"cut short", whole.substr(0, 700), "a member is cut short"},
                  {"not an archive", "just some text\n", "it ends before the archive's end"},
                  {"a damaged header", std::string(1, 'x') + whole.substr(1), "it is no tar archive"},
                  {"a header damaged outside its name", modeDamaged, "it is no tar archive"},
                  {"no root section", "", "holds no menu tree with a root section"}};
    // A tar made from a tree without the root's section.
    root.write(kMenuTreePath, menuSection(F, {G}));
    ASSERT_EQ(runCli({"--quiet", "backup", archive + ".noroot"}).status, 0);
    broken[4].bytes = root.read("/menu.tar.noroot");
    // The whole tree has to be back before the loop, since each round compares the files with
    // those taken at the start.
    root.write(kMenuTreePath, clean);
    for (const auto& c : broken) {
        root.write("/broken.tar", c.bytes);
        CliRun run = runCli({"--quiet", "restore", root.dir() + "/broken.tar"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find("nothing changed."), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(files(), before) << c.what;
    }
    // Neither path can be used: the first file does not exist, and the second lies below menu.tar,
    // which is a plain file and not a folder.
    EXPECT_EQ(runCli({"--quiet", "restore", root.dir() + "/none.tar"}).status, 1);
    EXPECT_EQ(runCli({"--quiet", "backup", root.dir() + "/menu.tar/inside"}).status, 1);
}

// A history folder that cannot be listed is no empty history: history says so, naming it. One that is
// not there yet is, as before any change.
TEST_F(SafetyNet, HistoryThatCannotBeReadIsAnError) {
    layPhone(clean);
    root.write("/file", "not a folder");
    // The first path is a plain file and the second lies below one. Both give the system's "Not a
    // directory", unlike a folder that is merely absent.
    for (const std::string& dir : {root.at("/file"), root.at("/file/history")}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--quiet", "history"}, {"--quiet", "--json", "history"}}) {
            CliRun run = runCli(args, {"VELMORA_HISTORY=" + dir});
            EXPECT_EQ(run.status, 1) << dir;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "velmora-cli: Cannot read the history " + dir + " (Not a directory).\n");
        }
    }
    // With nothing recorded the JSON answer is still a document, an empty array, and not empty
    // output.
    CliRun none = runCli({"--quiet", "--json", "history"}, {"VELMORA_HISTORY=" + root.at("/none")});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "[]\n");
}

// Every --json answer is one JSON document, whatever bytes the names hold.
TEST_F(SafetyNet, EveryJsonAnswerParses) {
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    ASSERT_EQ(runCli({"--quiet", "add", "--force", "root", U}).status, 0); // a history to list
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 random(3);
    // The first round reads the demo, the second reads the random names written at the end of the
    // first. The names written at the end of the second are read by the ls after the loop.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::vector<std::string>> commands = {
            {"folders"},      {"ls"},   {"apps", "sys"}, {"apps", "phone"}, {"apps", "card"},
            {"apps", "user"}, {"tree"}, {"check"},       {"history"},       {"repair", "--dry-run"}};
        // Taken by value, as the options are inserted at the front. The command's own name then
        // stands at index 2, which the messages use.
        for (auto command : commands) {
            command.insert(command.begin(), {"--quiet", "--json"});
            CliRun run = runCli(command);
            // Status 1 passes too, because the answer must parse even when a command reports
            // trouble through its status; 2 would mean that the command line was not understood.
            ASSERT_LE(run.status, 1) << command[2] << ": " << run.err;
            // The false turns exceptions off, so bad JSON comes back as a discarded value and the
            // failure can print the output.
            nlohmann::json parsed = nlohmann::json::parse(run.out, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << command[2] << ":\n" << run.out;
            EXPECT_TRUE(parsed.is_array()) << command[2];
        }
        // Then names of random bytes, in every catalogue and for every folder.
        std::string sys, user;
        std::string tree = menuSection(R, {U, F, X});
        for (const std::string& id : {U, F}) {
            // From 1 to 20 bytes, each from 1 to 255, so a zero byte cannot occur. Line ends are
            // taken out afterwards, which may leave nothing, and "x" then stands in for the name.
            std::string name(1 + random() % 20, '\0');
            for (char& c : name)
                c = static_cast<char>(1 + random() % 255);
            name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
            sys += registryRecord(id, name.empty() ? "x" : name, id == F ? 1 : 2);
        }
        root.write(kSysRegistryPath, sys);
        root.write(kMenuTreePath, tree + menuSection(F, {U}));
    }
    CliRun names = runCli({"--quiet", "--json", "ls"});
    nlohmann::json parsed = nlohmann::json::parse(names.out);
    // The root was last written as U, F, X. X is the third item, at position 2, and has no name to
    // show, so the answer carries the placeholder instead of leaving the entry out.
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[2]["name"], "<<< No data >>>");
    EXPECT_EQ(parsed[2]["position"], 2);
    EXPECT_EQ(runCli({"--quiet", "--json", "add", "root", U}).status, 2)
        << "--json only where there is an answer";
}

TEST_F(SafetyNet, JsonNamesReadAsTheWindowShowsThem) {
    layPhone(clean);
    // The first name is 游戏 in GBK, the second ends in a byte that cannot be decoded. The answer
    // must give the one as UTF-8 and the other with the replacement character U+FFFD.
    root.write(kUserRegistryPath,
               registryRecord(G, "\xD3\xCE\xCF\xB7", 1) + registryRecord(H, "Extras\xFF", 1));
    nlohmann::json folders = nlohmann::json::parse(runCli({"--quiet", "--json", "folders", F}).out);
    EXPECT_EQ(folders, nlohmann::json::parse(R"([{"id":")" + G + R"(","name":"游戏"},{"id":")" + H +
                                             R"(","name":"Extras\ufffd"}])"));
}

} // namespace
