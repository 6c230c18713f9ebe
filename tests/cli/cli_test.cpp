/*
 * Runs velmora-cli as a child process against a small made-up phone directory and checks its exit
 * status, both output streams and the files it leaves behind. The Cli fixture writes four
 * registries and a menu tree, and the child finds them through the environment it inherits unless
 * a test passes --root. Three parameterised suites share that fixture and fix the meaning of the
 * status: 0 with an answer, 1 when a well-formed change is refused, 2 when the command line itself
 * is wrong. Several single tests run commands in sequence on one directory, so their later
 * expectations build on what the earlier steps wrote.
 */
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
#include <unistd.h>

namespace {

// Has a record in the installed catalogue but stands in no folder of fixtureTree, so adding it to
// the root makes a visible change.
const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

// One registry section in the form the catalogues are read from. The type comes back as a column
// of its own in listings: record(U, "Clock", 2) is shown by ls as U, 2 and Clock, parted by tabs.
std::string record(const std::string& id, const std::string& name, int type) {
    return "[" + id + "]\nIcon = x.g\nName = " + name + "\nType = " + std::to_string(type) + "\n";
}

// Root holds U, F and G; F holds V and G; G holds W and F (a loop the phone's files may have).
const std::string fixtureTree =
    sectionOf(rootFolder, U + ";" + F + ";" + G) + sectionOf(F, V + ";" + G) + sectionOf(G, W + ";" + F);

// GoogleTest builds a fresh fixture object for each test and each parameter, so a change made by
// one test never reaches the next.
class Cli : public ::testing::Test {
protected:
    // Spreads the items over all four catalogues, so that naming the contents of one folder needs
    // several files: the root alone takes names from the system and the user registry. The tests
    // compare exact listings, so a record added here changes their expected text.
    void SetUp() override {
        root.write(kSysRegistryPath, record(U, "Clock", 2) + record(F, "Games", 1));
        root.write(kInstalledDBPath, record(V, "Notes", 3) + record(H, "Weather", 3));
        root.write(kCardRegistryPath, record(W, "Sudoku", 5));
        root.write(kUserRegistryPath, record(G, "Música", 1));
        root.write(kMenuTreePath, fixtureTree);
    }
    // An absent file reads as "<missing>", which MissingTreeIsAFailure relies on to show that
    // nothing was created.
    std::string tree() const { return root.read(kMenuTreePath); }
    // The store's start-up lines on standard error.
    std::string startup() const {
        // The dots match the records SetUp writes: two each for the installed and system
        // registries, one each for the card and user ones. The order is the order in which the
        // files are read.
        return "Reading " + root.at(kInstalledDBPath) + "..ok\nReading " + root.at(kCardRegistryPath) +
               ".ok\nReading " + root.at(kSysRegistryPath) + "..ok\nReading " + root.at(kUserRegistryPath) +
               ".ok\n";
    }

    // Built before SetUp runs and kept until the test object goes. The tests start the program
    // without --root, so this object has to exist before the first run.
    PhoneRoot root;
};

// One reading command with the whole standard output expected of it; what only labels the case in
// test reports.
struct AnswerCase {
    const char* what;
    std::vector<std::string> args;
    std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.what;
}

// Inherits the phone directory from Cli and adds only the parameter, so the cases start from the
// files SetUp writes.
class CliAnswers : public Cli, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CliAnswers, PrintOnlyTheAnswer) {
    std::vector<std::string> args{"--quiet"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    // A reading command must leave the menu file as it was, byte for byte.
    EXPECT_EQ(tree(), fixtureTree);
}

// The last case walks the loop of the fixture. Games is printed with Notes and Música inside it,
// and Música lists Sudoku and then Games again, which is only marked as shown above. Back in the
// root, Música has been printed already, so it gets the mark as well instead of a second listing.
// Without that mark the walk through Games and Música would have no end.
INSTANTIATE_TEST_SUITE_P(
    Reading, CliAnswers,
    ::testing::Values(
        AnswerCase{"folders of the root", {"folders"}, F + "\tGames\n" + G + "\tMúsica\n"},
        AnswerCase{"folders of a folder", {"folders", F}, G + "\tMúsica\n"},
        AnswerCase{"items of the root",
                   {"ls", "root"},
                   "0\t" + U + "\t2\tClock\n1\t" + F + "\t1\tGames\n2\t" + G + "\t1\tMúsica\n"},
        AnswerCase{
            "items with an unknown one", {"ls", G}, "0\t" + W + "\t5\tSudoku\n1\t" + F + "\t1\tGames\n"},
        AnswerCase{"system catalogue", {"apps", "sys"}, U + "\t2\tClock\n" + F + "\t1\tGames\n"},
        AnswerCase{"phone catalogue", {"apps", "phone"}, V + "\t3\tNotes\n" + H + "\t3\tWeather\n"},
        AnswerCase{"card catalogue", {"apps", "card"}, W + "\t5\tSudoku\n"},
        AnswerCase{"user catalogue", {"apps", "user"}, G + "\t1\tMúsica\n"},
        AnswerCase{"tree shows each folder once",
                   {"tree"},
                   "Main Menu/\n  Clock\n  Games/\n    Notes\n    Música/\n      Sudoku\n      Games/ (shown "
                   "above)\n"
                   "  Música/ (shown above)\n"}));

// Silent unless asked: the answer alone on standard output; --verbose, before or after the command,
// shows the store's log on standard error, and --quiet turns it off again.
TEST_F(Cli, TheLogIsShownOnlyWhenAskedFor) {
    // A listing reads the four registries first and the menu tree after them, so the tree's line
    // follows the start-up lines.
    const std::string log =
        startup() + "Reading " + root.at(kMenuTreePath) + "..ok\nInitialize application list..ok\n";
    // Where both flags are given the later one decides: "-v", "ls", F, "--quiet" stays silent.
    struct {
        std::vector<std::string> args;
        bool logged;
    } cases[] = {{{"ls", F}, false},
                 {{"--verbose", "ls", F}, true},
                 {{"ls", F, "-v"}, true},
                 {{"-v", "ls", F, "--quiet"}, false},
                 {{"--quiet", "ls", F}, false}};
    for (const auto& c : cases) {
        CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The answer is the same in all five cases, so the log can never leak into standard
        // output.
        EXPECT_EQ(run.out, "0\t" + V + "\t3\tNotes\n1\t" + G + "\t1\tMúsica\n");
        EXPECT_EQ(run.err, c.logged ? log : "") << c.args[0] << " " << c.args.back();
    }
}

TEST_F(Cli, RootOptionWinsOverTheEnvironment) {
    PhoneRoot other; // points VELMORA_ROOT at an empty directory
    // The environment now names the directory of other, which has no menu tree, so the folders can
    // only be listed if --root is the one obeyed.
    CliRun run = runCli({"--root", root.dir(), "--quiet", "folders"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, F + "\tGames\n" + G + "\tMúsica\n");
    // The joined spelling with "=" and a trailing slash on the directory must lead to the same
    // files.
    run = runCli({"--root=" + root.dir() + "/", "--quiet", "apps", "card"});
    EXPECT_EQ(run.out, W + "\t5\tSudoku\n");
}

TEST_F(Cli, AddAppendsAndLogs) {
    // V already stands in F; adding it to the root as well is allowed, and the entry in F stays.
    // The items go to the end in the order given, so U;F;G becomes U;F;G;H;V.
    CliRun run = runCli({"add", "root", H, V, "--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Unlike a listing, a change logs no line for reading the menu tree: its own line follows the
    // start-up lines directly.
    EXPECT_EQ(run.err, startup() + "Adding 2 items...." + std::string(8, '.') + "ok\n");
    EXPECT_EQ(tree(), sectionOf(rootFolder, U + ";" + F + ";" + G + ";" + H + ";" + V) +
                          sectionOf(F, V + ";" + G) + sectionOf(G, W + ";" + F));
}

TEST_F(Cli, RemoveAndMoveByPosition) {
    // Naming a position twice removes one item, not two. G holds W;F, and "0 0" takes out W alone;
    // were the second 0 counted after the first removal, F would go too.
    CliRun run = runCli({"--quiet", "rm", G, "0", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tree(),
              sectionOf(rootFolder, U + ";" + F + ";" + G) + sectionOf(F, V + ";" + G) + sectionOf(G, F));
    // Without --at the item goes to the end of the destination: U leaves the root, and F turns
    // from V;G into V;G;U.
    run = runCli({"--quiet", "mv", "root", "0", "--to", F});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(tree(),
              sectionOf(rootFolder, F + ";" + G) + sectionOf(F, V + ";" + G + ";" + U) + sectionOf(G, F));
}

// A script acts on what its ls printed: with --expect, rm and mv act only while each position still
// holds the uuid the script saw there.
TEST_F(Cli, ExpectActsOnlyOnWhatTheCallerSaw) {
    // The steps share one phone and depend on their order. The first turns G from W;F into F, the
    // next three must leave it so, and the last appends U. In the fourth, position 0 does hold U
    // but position 2 holds G and not F, and that one mismatch refuses the whole move. A position
    // past the end gives status 1 here, since with --expect it counts as a folder that changed,
    // while without it the same thing is a usage error with status 2.
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string tree;
    } steps[] = {
        {"rm of what stands there", {"rm", G, "0", "--expect", W}, 0, sectionOf(G, F)},
        {"rm of what stood there before", {"rm", G, "0", "--expect", W}, 1, sectionOf(G, F)},
        {"rm past the end now", {"rm", G, "1", "--expect", F}, 1, sectionOf(G, F)},
        {"mv of what stood there", {"mv", "root", "0", "2", "--expect", U, F, "--to", G}, 1, sectionOf(G, F)},
        {"mv of what stands there",
         {"mv", "root", "0", "--expect", U, "--to", G},
         0,
         sectionOf(G, F + ";" + U)},
    };
    for (const auto& step : steps) {
        std::vector<std::string> args{"--quiet"};
        args.insert(args.end(), step.args.begin(), step.args.end());
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, step.status) << step.what << ": " << run.err;
        // Only the section of G is looked for in the file, as the last step also changes the
        // root's section.
        EXPECT_NE(tree().find(step.tree), std::string::npos) << step.what << ":\n" << tree();
        if (step.status == 1) {
            // The message names the source folder, args[1], by name and by identifier. The root is
            // written as "root" on the command line but reported with its real identifier.
            EXPECT_EQ(run.err, "velmora-cli: Folder '" +
                                   std::string(step.args[1] == G ? "Música" : "Main Menu") + "' (" +
                                   (step.args[1] == G ? G : rootFolder) +
                                   ") changed since it was shown, nothing changed.\n")
                << step.what;
        }
    }
}

TEST_F(Cli, MkdirPrintsTheNewIdentifier) {
    CliRun run = runCli({"--quiet", "mkdir", F, "Puzzles"});
    ASSERT_EQ(run.status, 0) << run.err;
    // 36 characters of identifier and a newline. This has to hold before the identifier is cut out
    // below, or the next check would compare rubbish.
    ASSERT_EQ(run.out.size(), 37u);
    std::string id = run.out.substr(0, 36);
    run = runCli({"--quiet", "folders", F});
    // The new folder comes last in F. V also stands in F but is not listed, because folders shows
    // items of type 1 only.
    EXPECT_EQ(run.out, G + "\tMúsica\n" + id + "\tPuzzles\n");
}

// A command line that is well formed but asks for a change the store turns down, hence status 1
// and not the 2 of UsageCase.
struct RefusalCase {
    const char* what;
    std::vector<std::string> args;
    std::string message; // the last line on standard error, after "velmora-cli: "
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class CliRefusals : public Cli, public ::testing::WithParamInterface<RefusalCase> {};

// The refusal is said once: as the program's message, or with the log shown, as the log's line.
TEST_P(CliRefusals, ExitOneAndChangeNothing) {
    // An unchanged tree alone would not show a record that a refused mkdir had left in the user
    // registry.
    std::string registry = root.read(kUserRegistryPath);
    const std::string message = root.expand(GetParam().message);
    // Both rounds use the same phone. That works because the first one must change nothing, which
    // is checked before the second begins.
    for (bool verbose : {false, true}) {
        std::vector<std::string> args;
        if (verbose)
            args.push_back("--verbose");
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        if (verbose) {
            // The second search starts one character after the first hit, so it finds only a
            // repetition. If the message is absent, npos + 1 wraps to 0 and that search finds
            // nothing either, so only the first check fails.
            std::size_t first = run.err.find(message);
            EXPECT_NE(first, std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << "said twice:\n" << run.err;
        } else {
            EXPECT_EQ(run.err, "velmora-cli: " + message + "\n");
        }
        EXPECT_EQ(tree(), fixtureTree);
        EXPECT_EQ(root.read(kUserRegistryPath), registry);
    }
}

// G stands inside F, so moving root position 1, which is F, into G would put F below itself. The
// fixture's files already hold such a loop: one that is there can be read, but a change that would
// make one is refused.
INSTANTIATE_TEST_SUITE_P(
    Store, CliRefusals,
    ::testing::Values(RefusalCase{"folder into itself",
                                  {"add", F, F},
                                  "Folder 'Games' (" + F + ") would end up inside itself, nothing changed."},
                      RefusalCase{"folder into its sub-folder",
                                  {"mv", "root", "1", "--to", G},
                                  "Folder 'Games' (" + F + ") would end up inside itself, nothing changed."},
                      RefusalCase{"empty folder name",
                                  {"mkdir", "root", ""},
                                  "A folder needs a name, no folder created."}));

// A wait the user did not ask for is no safe guess: a VELMORA_LOCK_WAIT that is no number of seconds
// refuses every change, naming the value, and changes nothing.
TEST_F(Cli, ALockWaitThatIsNoNumberOfSecondsRefusesTheChange) {
    // The values cover different ways to fail: trailing letters, a negative number, words that C
    // number parsing accepts although they are no usable wait, and 3600.5, just above the upper
    // limit.
    for (std::string wait : {"abc", "5s", "-1", "nan", "inf", "3600.5", "0x"}) {
        // Adding, removing and repairing are tried one by one, so that a command which skipped the
        // check would show up.
        for (const std::vector<std::string>& change :
             std::vector<std::vector<std::string>>{{"add", "root", H}, {"rm", "root", "0"}, {"repair"}}) {
            std::vector<std::string> args{"--quiet"};
            args.insert(args.end(), change.begin(), change.end());
            CliRun run = runCli(args, {"VELMORA_LOCK_WAIT=" + wait});
            EXPECT_EQ(run.status, 1) << wait << " " << change[0];
            EXPECT_EQ(run.err, "velmora-cli: VELMORA_LOCK_WAIT is \"" + wait +
                                   "\", not a number of seconds from 0 to 3600, nothing changed.\n");
            EXPECT_EQ(tree(), fixtureTree) << wait;
        }
    }
    // 21 refused changes have gone before, seven values times three commands, and none may have
    // left an entry in the history.
    EXPECT_EQ(runCli({"--quiet", "history"}).out, "") << "a refused change keeps no version";
    // Both ends of the range and a fraction are accepted. The runs share one phone, so the later
    // ones add H where it already stands, which is no error.
    for (std::string wait : {"", "0", "0.5", "3600"}) {
        CliRun run = runCli({"--quiet", "add", "root", H}, {"VELMORA_LOCK_WAIT=" + wait});
        EXPECT_EQ(run.status, 0) << "'" << wait << "': " << run.err;
    }
}

// A change that waits for another program's says so once on standard error, and then makes its change.
TEST_F(Cli, AWriterThatWaitsSaysSo) {
    const std::string am = root.at("/ezx_user/download/appwrite/am");
    // A flock lock lives as long as any descriptor for the same open file. If the child inherited
    // this one, closing it in the test would not free the lock, and the child would wait for
    // itself.
    int held = open(am.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); // the lock stays with the test
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // The lock must be held before the program starts, or the program could finish without
    // waiting. The 30 seconds leave ample time for the notice to be seen and the lock released.
    CliProcess add = startCli({"add", "root", H}, {"VELMORA_LOCK_WAIT=30"});
    const std::string notice =
        "velmora-cli: waiting for another program changing the menu (" + am + " is locked)\n";
    // Reads the child's error file afresh on each call, while the child may still be writing to
    // it.
    auto said = [&] {
        std::ifstream in(add.dir + "/err");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Compares the whole notice, so a half-written line does not end the wait. The check for the
    // child's end is needed as well: a program that quit without the notice would otherwise keep
    // this loop running for ever.
    waitUntil([&] { return said() == notice || cliEnded(add); });
    // Closing the only descriptor releases the lock and lets the child go on. It has to come
    // before finishCli, which blocks until the child ends.
    close(held);
    CliRun run = finishCli(add);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, notice);
    EXPECT_NE(tree().find(G + ";" + H), std::string::npos) << tree();
}

TEST_F(Cli, MissingTreeIsAFailure) {
    // Only the menu tree goes; the registries stay readable, so the failure can come from nothing
    // else.
    unlink(root.at(kMenuTreePath).c_str());
    for (const char* command : {"ls", "folders", "tree"}) {
        CliRun run = runCli({"--quiet", command});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.out, "");
        const std::string first = "velmora-cli: cannot read the menu tree " + root.at(kMenuTreePath) +
                                  ": No such file or directory\n";
        // Compares the start only, so more lines may follow the first one.
        EXPECT_EQ(run.err.substr(0, first.size()), first) << command;
    }
    // A change reports the missing file in other words than the reading commands do, and must not
    // create a new tree in its place.
    CliRun run = runCli({"--quiet", "add", "root", U});
    EXPECT_EQ(run.status, 1);
    const std::string first =
        "velmora-cli: Open " + root.at(kMenuTreePath) + " failed: No such file or directory.\n";
    EXPECT_EQ(run.err.substr(0, first.size()), first);
    EXPECT_EQ(tree(), "<missing>");
}

TEST_F(Cli, UnwritableTemporaryDirectoryIsAFailure) {
    // A plain file where the directory should be: no path below it can be opened, whatever rights
    // the tests run with, root's included.
    root.write("/tmp", "a file");
    CliRun run = runCli({"add", "root", H});
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 tests for a prefix. The rest of the temporary file's name is not known
    // here, so the text stops at "velmora_".
    EXPECT_EQ(run.err.rfind("velmora-cli: Open " + root.at("/tmp/velmora_"), 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    run = runCli({"--verbose", "add", "root", H});
    EXPECT_EQ(run.status, 1);
    // With the log shown, the failure follows the progress text on the same line with nothing
    // between them.
    EXPECT_NE(run.err.find("Adding 1 itemsOpen " + root.at("/tmp/velmora_")), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("velmora-cli: Open"), std::string::npos) << "said twice:\n" << run.err;
    EXPECT_EQ(tree(), fixtureTree);
}

struct UsageCase {
    const char* what;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.what;
}

// The cases run on a full phone, so a command that got past the check of its arguments could
// really change the tree.
class CliUsage : public Cli, public ::testing::WithParamInterface<UsageCase> {};

// The fault on one line, then where the usage is: a screenful of usage would bury the fault.
TEST_P(CliUsage, ExitTwoWithTheFaultAndChangeNothing) {
    // The cases are made before the test's directory exists, so they write $ROOT where its path
    // belongs, and expand puts it in here for both the arguments and the message.
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(root.expand(arg));
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: " + root.expand(GetParam().message) + "\nTry 'velmora-cli --help'.\n");
    EXPECT_EQ(tree(), fixtureTree);
}

// Right length and dashes in the right places, but the last character is no hex digit, so a check
// of the shape alone would let it through.
const std::string notCanonical = "11111111-1111-4111-8111-11111111111g";

// A near miss such as "lss", or the start of a command such as "hist", brings a suggestion, while
// "xyzzy" is like no command and brings none. Positions count from 0, so in the root with its
// three items 3 is the first one past the end, and one bad position refuses the whole command
// although position 1 exists. The huge position is turned down as a number before the folder's
// size matters. "-1" after rm is taken as a bad position, not as an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Usage, CliUsage,
    ::testing::Values(
        UsageCase{"no command", {}, "no command"}, UsageCase{"only options", {"--quiet"}, "no command"},
        UsageCase{"unknown command", {"xyzzy"}, "unknown command 'xyzzy'"},
        UsageCase{"a command mistyped", {"lss", "root"}, "unknown command 'lss' (did you mean 'ls'?)"},
        UsageCase{"a command's start", {"hist"}, "unknown command 'hist' (did you mean 'history'?)"},
        UsageCase{
            "two letters off", {"mkdri", "root", "x"}, "unknown command 'mkdri' (did you mean 'mkdir'?)"},
        UsageCase{"help of no command", {"help", "lss"}, "unknown command 'lss' (did you mean 'ls'?)"},
        UsageCase{"help of two commands", {"help", "ls", "mv"}, "help takes one command"},
        UsageCase{"the command after --", {"--", "-v"}, "unknown command '-v'"},
        UsageCase{"unknown option", {"--loud", "ls"}, "unknown option --loud"},
        UsageCase{"unknown option after the command", {"ls", "--loud"}, "ls has no option --loud"},
        UsageCase{"another command's option", {"ls", "--dry-run"}, "ls has no option --dry-run"},
        UsageCase{
            "--at without its position", {"mv", "root", "0", "--to", F, "--at"}, "--at needs a position"},
        UsageCase{"--to without its folder", {"mv", "root", "0", "--to"}, "--to needs a folder"},
        UsageCase{"root without a directory", {"--root"}, "--root needs a directory"},
        UsageCase{"root that is no directory",
                  {"--root", "$ROOT/nowhere", "ls"},
                  "--root $ROOT/nowhere is not a directory"},
        UsageCase{"two folders", {"folders", F, G}, "too many arguments"},
        UsageCase{"arguments to tree", {"tree", "root"}, "too many arguments"},
        UsageCase{"arguments to paths", {"paths", "root"}, "too many arguments"},
        UsageCase{"--raw with --json",
                  {"--raw", "--json", "ls"},
                  "--raw does not go with --json, whose names are always text"},
        UsageCase{
            "--raw where no name is printed", {"add", "root", U, "--raw"}, "--raw does not go with add"},
        UsageCase{"unknown catalogue", {"apps", "java"}, "no catalogue java (sys, phone, card or user)"},
        UsageCase{"add without identifiers", {"add", "root"}, "missing arguments"},
        UsageCase{"add a short identifier", {"add", "root", U, "1234"}, "not a uuid: 1234"},
        UsageCase{"add a non-hex identifier", {"add", "root", notCanonical}, "not a uuid: " + notCanonical},
        UsageCase{"rm a word", {"rm", "root", "first"}, "not a position: first"},
        UsageCase{"rm a negative position", {"rm", "root", "-1"}, "not a position: -1"},
        UsageCase{"rm past the end",
                  {"rm", "root", "1", "3"},
                  "no item at position 3 of " + rootFolder + " (it has 3)"},
        UsageCase{"rm a huge position", {"rm", "root", "99999999999"}, "not a position: 99999999999"},
        UsageCase{"mv without --to", {"mv", "root", "0", F}, "mv needs SOURCE POSITION... --to DEST"},
        UsageCase{"mv without positions", {"mv", "root", "--to", F}, "mv needs SOURCE POSITION... --to DEST"},
        UsageCase{"mv past the end",
                  {"mv", F, "2", "--to", "root"},
                  "no item at position 2 of " + F + " (it has 2)"},
        UsageCase{"mkdir without a name", {"mkdir", "root"}, "missing arguments"},
        UsageCase{"rm --expect without its items",
                  {"rm", "root", "0", "1", "--expect", U},
                  "--expect needs one item per position (2 positions, 1 items)"},
        UsageCase{"rm --expect two items in one",
                  {"rm", "root", "0", "--expect", U + ";" + F},
                  "not an item: " + U + ";" + F},
        UsageCase{"rm --expect an item with a blank",
                  {"rm", "root", "0", "--expect", "Alarm Clock"},
                  "not an item: Alarm Clock"},
        UsageCase{"rm --expect without positions", {"rm", "root", "--expect"}, "missing arguments"},
        UsageCase{"mv --expect without positions",
                  {"mv", "root", "--expect", U, "--to", F},
                  "mv needs SOURCE POSITION... --to DEST"},
        UsageCase{"mv --expect too many items",
                  {"mv", "root", "0", "--expect", U, F, "--to", F},
                  "--expect needs one item per position (1 positions, 2 items)"}));

// help alone gives the whole usage; of a command, by "help COMMAND" or COMMAND --help (which wins
// over what else the line holds), that command's synopsis, arguments and an example.
TEST_F(Cli, HelpGoesToStandardOutput) {
    const std::string whole = "usage: velmora-cli [--root DIR] [--verbose|--quiet]",
                      mv = "usage: velmora-cli mv [--dry-run] SOURCE POSITION... [--expect ITEM...] --to "
                           "DEST [--at POSITION]\n";
    // "-h" ahead of the command gives the whole usage, after it the command's own. The "--bogus"
    // case would be a usage error if the options were judged before the request for help was seen.
    struct {
        std::vector<std::string> args;
        std::string start;
    } cases[] = {{{"--help"}, whole},           {{"-h", "ls"}, whole},  {{"help"}, whole},
                 {{"help", "mv"}, mv},          {{"mv", "--help"}, mv}, {{"mv", "root", "--bogus", "-h"}, mv},
                 {{"--json", "help", "mv"}, mv}};
    for (const auto& c : cases) {
        CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 0) << c.args.back();
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    CliRun run = runCli({"help", "mv"});
    EXPECT_NE(run.out.find("\n  --at POSITION "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nexample: velmora-cli mv root "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("  rm "), std::string::npos) << "mv's help alone:\n" << run.out;
}

// Global options go before or after the command, a command's own anywhere after it, and "--" ends
// them: what follows is an argument even when it starts with "-".
TEST_F(Cli, OptionsGoAnywhereAfterTheirCommandAndDashDashEndsThem) {
    const std::string rootJson = runCli({"--json", "ls", "root"}).out;
    // The reads below are compared with this text, so it must be a real JSON list: two runs that
    // both printed nothing would agree as well.
    ASSERT_EQ(rootJson.rfind("[", 0), 0u) << rootJson;
    struct {
        std::vector<std::string> args;
        std::string out;
    } reads[] = {{{"ls", "root", "--json"}, rootJson},
                 {{"ls", "--json", "--", "root"}, rootJson},
                 {{"ls", "--root=$ROOT", "root", "--json"}, rootJson},
                 {{"ls", "--", "root"}, runCli({"ls", "root"}).out},
                 {{"--", "folders", F}, G + "\tMúsica\n"}};
    for (const auto& r : reads) {
        std::vector<std::string> args;
        for (const std::string& arg : r.args)
            args.push_back(root.expand(arg));
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, r.out) << r.args[0] << " " << r.args[1];
    }
    // --at before --to, --expect after both.
    CliRun run = runCli({"mv", "root", "2", "--at", "0", "--to", "root", "--expect", G});
    ASSERT_EQ(run.status, 0) << run.err;
    // Two characters for "0" and the tab, then the identifier: only the first item is compared.
    EXPECT_EQ(runCli({"ls", "root"}).out.substr(0, 2 + G.size()), "0\t" + G);
    // Without the "--" the name would be read as the short form of --verbose, leaving mkdir
    // without a name.
    run = runCli({"mkdir", "root", "--", "-v"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(runCli({"folders"}).out.find("\t-v\n"), std::string::npos) << "a folder named -v";
}

// The version is answered before any command is looked for, and reads no phone file.
TEST_F(Cli, VersionGoesToStandardOutput) {
    // A --root that is no directory is a usage error for ls, so the last case passes only if the
    // version is answered before the directory is checked.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--quiet", "--version"}, {"--root", "/nonexistent", "--version", "ls"}}) {
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_EQ(run.out, "velmora-cli " VELMORA_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
}

// tree names each item as a listing of its folder does: by the first catalogue in listing order that
// holds it, and in that one by its first record; an item met again is named alike every time.
TEST_F(Cli, TreeNamesItemsByTheRecordAListingFinds) {
    // U now has records in three catalogues: "Clock first" here, "Clock" in the system registry
    // from SetUp and "Clock last" in the user registry. The installed catalogue is listed first,
    // so "Clock first" must win, and V is "Notes" by its first record here.
    root.write(kInstalledDBPath, record(V, "Notes", 3) + record(U, "Clock first", 2) +
                                     record(V, "Notes again", 3) + record(H, "Weather", 3));
    root.write(kUserRegistryPath,
               record(G, "Música", 1) + record(G, "Later", 1) + record(U, "Clock last", 2));
    root.write(kMenuTreePath,
               sectionOf(rootFolder, U + ";" + G + ";" + H + ";" + X) + sectionOf(G, V + ";" + U));
    CliRun run = runCli({"--quiet", "tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(rootFolderName) +
                           "/\n  Clock first\n  Música/\n    Notes\n    Clock first\n" + "  Weather\n  " +
                           noDataName + "\n");
    for (const std::string& folder : {std::string("root"), G}) {
        std::string listing = runCli({"--quiet", "ls", folder}).out;
        // "Clock\n" with its newline is the system registry's name for U; "Clock first" does not
        // contain it.
        for (const char* name : {"Later", "Clock last", "again", "Clock\n"})
            EXPECT_EQ(listing.find(name), std::string::npos) << folder << ": " << listing;
    }
}

// The sample phone must load cleanly and give "add" something to bring back.
TEST(DemoPhone, LoadsCleanlyAndLeavesAppsOutOfTheMenu) {
    PhoneRoot root;
    // Works on a copy, so that no run can touch the sample itself. The plain TEST is used because
    // the files of the Cli fixture would mix with the sample's.
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    CliRun run = runCli({"tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("failed"), std::string::npos) << run.err;
    // The one item no catalogue knows is the braced one of All, planted as a real phone holds one.
    EXPECT_EQ(run.out.find(noDataName), run.out.rfind(noDataName)) << run.out;
    // Comes after the line of the folder All, which fits an item standing inside it.
    EXPECT_GT(run.out.find(noDataName), run.out.find("  All/\n")) << run.out;
    EXPECT_EQ(run.out.find("(shown above)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      "), std::string::npos) << "some folders are nested";
    EXPECT_NE(run.out.find("Música/"), std::string::npos);

    std::string menu = root.read(kMenuTreePath);
    CliRun phone = runCli({"--quiet", "apps", "phone"});
    std::size_t leftOut = 0;
    // Steps from line to line: each begins with a 36-character identifier, and the next one starts
    // after the newline. An identifier found nowhere in the menu file belongs to an app that is
    // left out.
    for (std::size_t at = 0; at < phone.out.size(); at = phone.out.find('\n', at) + 1) {
        if (menu.find(phone.out.substr(at, 36)) == std::string::npos)
            ++leftOut;
    }
    EXPECT_GE(leftOut, 1u);
}

} // namespace
