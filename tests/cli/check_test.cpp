/*
 * Runs the command-line program against small phones laid out on disk and compares its output,
 * messages and exit status with the text expected. A fixture writes the registries and the menu
 * tree into a PhoneRoot, and one table of trees drives two parameterized tests, for the plain
 * findings and for their JSON form. Separate tests cover a usage error, a missing tree, a very
 * deep loop and a copy of the demo phone, which is also repaired and edited. The phone has to be
 * laid before runCli, and a test that shows nothing was changed takes its snapshot between the
 * two.
 */
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

// Clock U and Games F are built in, Notes V is installed (and also in the user registry), Sudoku W is
// on the card, Música G and Extras H are the user's folders. X is known to no one.
const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

// Builds one registry section of three lines: the identifier in brackets, the name, the type. The
// cases use type 1 for folders and 2 for applications. Passing "\r\n" as end gives a registry with
// CRLF line ends.
std::string record(const std::string& id, const std::string& name, int type, const char* end = "\n") {
    return "[" + id + "]" + end + "Name = " + name + end + "Type = " + std::to_string(type) + end;
}

// Notes is recorded here and in the installed database, so a case that leaves it out of the tree
// shows that two records of one identifier give one finding.
const std::string userRegistry = record(G, "Música", 1) + record(H, "Extras", 1) + record(V, "Notes", 2);

const std::string R = rootFolder;
// Lists each catalogued item once and gives each folder a section, an empty one included, so check
// has nothing to report. The cases below are small departures from this tree.
const std::string cleanTree =
    menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) + menuSection(H, {});

class Check : public ::testing::Test {
protected:
    // Writes the catalogues and the tree together, so a test states only what differs. Clock and
    // Games come from the system registry, Notes from the installed database, Sudoku from the
    // card. Changes to the tree, such as removing it, must come after this call.
    void layPhone(const std::string& tree, const std::string& user = userRegistry) {
        root.write(kSysRegistryPath, record(U, "Clock", 2) + record(F, "Games", 1));
        root.write(kInstalledDBPath, record(V, "Notes", 2));
        root.write(kCardRegistryPath, record(W, "Sudoku", 2));
        root.write(kUserRegistryPath, user);
        root.write(kMenuTreePath, tree);
    }
    std::vector<std::string> files() const { return root.menuFiles(); }

    // GoogleTest builds a new fixture for each test, so no test sees the files another one laid.
    PhoneRoot root;
};

// One row of the table: a label, the tree to lay, and the exact standard output expected, where
// each finding is a line ended by a newline. The user registry can be left out, as only a case
// about names needs its own.
struct CheckCase {
    const char* what;
    std::string tree;
    std::string findings;
    std::string user = userRegistry;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be shown as the raw bytes of the struct instead of
// its label.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.what;
}

class CheckFindings : public Check, public ::testing::WithParamInterface<CheckCase> {};

// Whether findings hold a fault: a line of any kind but in-several-folders, which the phone itself
// writes on every install.
bool holdsAFault(const std::string& findings) {
    // Moves from line start to line start. Each line must end in a newline: the last find then
    // gives size - 1 and the loop stops at size, while npos + 1 would wrap to 0 and start over.
    for (std::size_t at = 0; at < findings.size(); at = findings.find('\n', at) + 1) {
        // 19 is the length of "in-several-folders" and its tab; the tab keeps a longer kind with
        // the same beginning from matching.
        if (findings.compare(at, 19, "in-several-folders\t") != 0)
            return true;
    }
    return false;
}

TEST_P(CheckFindings, ReportEachFaultAndChangeNothing) {
    layPhone(GetParam().tree, GetParam().user);
    std::vector<std::string> before = files();
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.out, GetParam().findings);
    // The expected status follows from the expected text: 0 for no findings or for
    // in-several-folders lines alone, 1 as soon as another kind appears.
    EXPECT_EQ(run.status, holdsAFault(GetParam().findings) ? 1 : 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(files(), before);
}

// The list as the JSON library writes it whole, which check and repair write finding by finding.
std::string asOneDocument(const std::string& json) {
    // Parsing and dumping again normalizes the text: two-space indent, keys sorted as
    // nlohmann::json keeps them, one newline at the end. The commands must therefore write their
    // keys in sorted order too. The replace handler puts U+FFFD for invalid UTF-8 where the
    // default would throw.
    return nlohmann::json::parse(json).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

TEST_P(CheckFindings, JsonListsAreWrittenAsTheLibraryWritesThemWhole) {
    layPhone(GetParam().tree, GetParam().user);
    // The first list is spelled out as a vector so that the loop can deduce its element type; the
    // second then converts to it. Both commands run on the same phone, hence the dry run for
    // repair. args[2] is the command's name, used in failure messages.
    for (std::vector<std::string> args : {std::vector<std::string>{"--quiet", "--json", "check"},
                                          {"--quiet", "--json", "repair", "--dry-run", "--force"}}) {
        CliRun run = runCli(args);
        // Asserted first, since parse throws on text that is not JSON and the output would not be
        // shown.
        ASSERT_TRUE(nlohmann::json::accept(run.out)) << args[2] << ": " << run.out;
        EXPECT_EQ(run.out, asOneDocument(run.out)) << args[2];
    }
}

// An item line's items, as check names them: identifier TAB name.
std::string is(const std::string& id, const std::string& name) {
    return id + "\t" + name;
}

const std::string root_ = is(R, "Main Menu"), clock_ = is(U, "Clock"), games = is(F, "Games"),
                  notes = is(V, "Notes"), sudoku = is(W, "Sudoku"), musica = is(G, "Música"),
                  extras = is(H, "Extras");

// Findings come grouped by kind, so a case with several kinds also fixes their order. Positions
// count from 0 within a folder's item line: in the loop through the root, the root holds Games at
// 3, Games holds Extras at 1 and Extras holds the root at 0, one line for each link. Where Games
// has a header but no item line, it takes the line after Música's header, so Extras is in both
// folders and Games is not reported as lacking a section.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckFindings,
    ::testing::Values(
        CheckCase{"a clean tree", cleanTree, ""},
        CheckCase{"the clean tree with CRLF line ends",
                  "[" + R + "]\r\nItems = " + U + ";" + V + ";" + W + ";" + F + "\r\n[" + F +
                      "]\r\nItems = " + G + ";" + H + ";\r\n[" + G + "]\r\nItems = \r\n[" + H + "]\r\n",
                  ""},
        CheckCase{"an application two catalogues hold is dropped once",
                  menuSection(R, {U, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                      menuSection(H, {}),
                  "unlisted\t" + notes + "\n"},
        CheckCase{"an application in an unreachable folder is dropped",
                  menuSection(R, {U, V, F}) + menuSection(F, {G}) + menuSection(G, {}) + menuSection(H, {W}),
                  "unlisted\t" + sudoku + "\nunreachable\t" + extras + "\n"},
        CheckCase{"twice in one folder, with the positions",
                  menuSection(R, {U, V, W, F, U}) + menuSection(F, {G, H, H}) + menuSection(G, {}) +
                      menuSection(H, {}),
                  "twice-in-folder\t" + root_ + "\t" + clock_ + "\t0 4\ntwice-in-folder\t" + games + "\t" +
                      extras + "\t1 2\n"},
        CheckCase{"in several folders, in the order of the tree",
                  menuSection(R, {U, V, W, F}) + menuSection(F, {G, H, U}) + menuSection(G, {U}) +
                      menuSection(H, {}),
                  "in-several-folders\t" + clock_ + "\t" + root_ + "\t" + games + "\t" + musica + "\n"},
        CheckCase{"unknown identifiers, once per folder with their positions",
                  menuSection(R, {U, V, W, F, X}) + menuSection(F, {G, H}) + menuSection(G, {X, X}) +
                      menuSection(H, {}),
                  "twice-in-folder\t" + musica + "\t" + X + "\t<<< No data >>>\t0 1\n" +
                      "in-several-folders\t" + X + "\t<<< No data >>>\t" + root_ + "\t" + musica + "\n" +
                      "unknown\t" + root_ + "\t" + X + "\t4\nunknown\t" + musica + "\t" + X + "\t0 1\n"},
        CheckCase{"unreachable sections, then catalogue folders without one",
                  menuSection(R, {U, V, W}) + menuSection(F, {G}) + menuSection(G, {}) + menuSection(X, {}),
                  "unreachable\t" + games + "\nunreachable\t" + musica + "\nunreachable\t" + X +
                      "\t<<< No data >>>\nunreachable\t" + extras + "\n"},
        CheckCase{"a folder that holds itself",
                  menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {G}) +
                      menuSection(H, {}),
                  "in-several-folders\t" + musica + "\t" + games + "\t" + musica + "\ncontains-itself\t" +
                      musica + "\t" + musica + "\t0\n"},
        CheckCase{"a loop through the root",
                  menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                      menuSection(H, {R}),
                  "contains-itself\t" + root_ + "\t" + games + "\t3\ncontains-itself\t" + games + "\t" +
                      extras + "\t1\ncontains-itself\t" + extras + "\t" + root_ + "\t0\n"},
        CheckCase{"a folder with no section",
                  menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}),
                  "no-section\t" + extras + "\n"},
        CheckCase{"an empty tree: nothing reachable and no root section", "",
                  "unlisted\t" + notes + "\nunlisted\t" + sudoku + "\nunlisted\t" + clock_ +
                      "\nunreachable\t" + games + "\nunreachable\t" + musica + "\nunreachable\t" + extras +
                      "\nno-section\t" + root_ + "\n"},
        CheckCase{"folders without an item line read the next one",
                  menuSection(R, {U, V, W, F, G}) + "[" + F + "]\n" + menuSection(G, {H}) +
                      menuSection(H, {}),
                  "in-several-folders\t" + extras + "\t" + games + "\t" + musica + "\n"},
        CheckCase{"control bytes of a name are shown escaped",
                  menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}),
                  "no-section\t" + H + "\tExtras\\x0d\n",
                  record(G, "Música", 1, "\r\n") + record(H, "Extras", 1, "\r\n")}));

TEST_F(Check, ExtraArgumentsAreAUsageError) {
    // The root holds an unknown identifier, which check would report if it ran, so the empty
    // output shows that the arguments are refused first.
    layPhone(menuSection(R, {X}));
    CliRun run = runCli({"check", "root"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: too many arguments\nTry 'velmora-cli --help'.\n");
}

TEST_F(Check, UnreadableTreeIsAFailureWithNoFindings) {
    layPhone(cleanTree);
    unlink(root.at(kMenuTreePath).c_str());
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string first =
        "velmora-cli: cannot read the menu tree " + root.at(kMenuTreePath) + ": No such file or directory\n";
    // Compares only the beginning, so further lines may follow the message. Status 1 is also what
    // findings give; the empty output and this message tell the two apart.
    EXPECT_EQ(run.err.substr(0, first.size()), first);
}

// A chain of folders far deeper than a call stack could follow one frame a level, closed into a loop.
TEST_F(Check, DeepLoopEnds) {
    const std::size_t depth = 200000;
    std::vector<std::string> ids;
    std::string registry, tree = menuSection(R, {U, V, W, F}) + menuSection(F, {G, H}) + menuSection(G, {}) +
                                 menuSection(H, {});
    // 36 characters of identifier and the terminating null.
    char id[37];
    for (std::size_t k = 0; k < depth; ++k) {
        // The level's number fills the last group as 12 hex digits, so identifiers are distinct
        // and of equal length: level 199999 ends in 000000030d3f.
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zx", k);
        ids.push_back(id);
        registry += record(id, "Level", 1);
    }
    tree += menuSection(H, {ids[0]}); // a second header of H: its line counts for nobody
    // The modulo closes the chain: the last level, 199999, holds level 0. As H's second item line
    // is ignored, nothing reachable leads into it.
    for (std::size_t k = 0; k < depth; ++k)
        tree += menuSection(ids[k], {ids[(k + 1) % depth]});
    // The levels are also catalogued as folders, so they are known identifiers.
    layPhone(tree, userRegistry + registry);
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.status, 1);
    std::size_t unreachable = 0, loops = 0;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) {
        unreachable += run.out.compare(at, 12, "unreachable\t") == 0;
        loops += run.out.compare(at, 16, "contains-itself\t") == 0;
    }
    // Each level is unreachable and holds the next one on the loop, so both counts must equal the
    // depth: no link is missed and none is reported twice.
    EXPECT_EQ(unreachable, depth);
    EXPECT_EQ(loops, depth);
}

// The demo phone carries a few faults on purpose, one or two of each kind.
TEST(CheckDemo, FindsThePlantedFaults) {
    PhoneRoot root;
    // Works on a copy, so the demo folder itself is never the one the program runs on.
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    std::vector<std::string> before = root.menuFiles();
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string tools = is("723c2b15-29a7-4a43-8c7d-4635f204f1f9", "Tools"),
                      archive = is("3a42c015-bb2a-4f1a-a620-2e3df85c24fa", "Archive"),
                      oldGames = is("8c68e332-e3b6-4c8b-a6ff-91956a00280b", "Old Games"),
                      all = is("cb839c8f-72c3-42ac-bf17-b01080cb5705", "All");
    // Archive holds Old Games at 2 and Old Games holds Archive at 0, so the pair is reported both
    // as unreachable and as a loop. The identifier in braces is a kind of its own, not an unknown
    // one.
    EXPECT_EQ(run.out,
              "unlisted\t07fbd5c6-3c25-4f8d-8617-55d60e98f317\tWeather\n"
              "unlisted\ta28722cd-6739-4fd6-abd2-fa3803ad6e54\tDictionary\n"
              "unlisted\t055f8d12-0508-4e47-848f-e8f73c152521\tSpace Miner\n"
              "twice-in-folder\t" +
                  tools + "\t56b813b6-2aec-47d0-a510-068913da15aa\tAlarm\t1 7\n" +
                  "in-several-folders\t14082566-9b16-4bb1-a0ca-221d64175296\tVoice Notes\t"
                  "1abfb7fa-93fa-4929-9fd6-37562954544f\tMultimedia\t98a40dcb-0ed7-4dc0-be13-edb81431646e\t"
                  "Música\n"
                  "in-several-folders\t8b46731b-787b-4465-ab62-e800e4723c94\tUnit Converter\t"
                  "f545554b-a990-405d-be9d-20ed7c000745\tExtras\t" +
                  all + "\n" + "in-several-folders\t074bf467-328a-4f58-9155-e5d0561cf26d\tSnake Classic\t" +
                  "e5cbc939-f20a-46c9-b687-c102a012c535\tGames\t" + all + "\n" + "unknown\t" + archive +
                  "\t6b47f1cb-3318-4044-9d4c-8ce97a22bbbf\t1\n" + "not-an-identifier\t" + all +
                  "\t{35653a3e-0456-4f7c-be2d-d8c3575129e0}\t2\n" + "unreachable\t" + archive +
                  "\nunreachable\t" + oldGames + "\ncontains-itself\t" + archive + "\t" + oldGames +
                  "\t2\ncontains-itself\t" + oldGames + "\t" + archive + "\t0\n" +
                  "no-section\te13bec3f-0271-43c5-8692-59acb3c8f9d2\tDownloads\n");
    EXPECT_EQ(root.menuFiles(), before);
}

// The demo's tree without its last line ends with All's header waiting for an item line. The section
// the repair adds for Downloads goes in front of it, so what is added to Downloads later is not All's.
TEST(RepairDemo, ASectionAddedAfterAHeaderWaitingAtTheEndIsTheNewFoldersAlone) {
    PhoneRoot root;
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    std::string tree = root.read(kMenuTreePath);
    // Searching from size - 2 skips the newline that ends the file and finds the one before the
    // last line. With "[A]\nItems = x\n", 14 characters, it finds index 3 and erases from 4,
    // leaving "[A]\n".
    tree.erase(tree.rfind('\n', tree.size() - 2) + 1);
    root.write(kMenuTreePath, tree);
    const std::string all = "cb839c8f-72c3-42ac-bf17-b01080cb5705",
                      downloads = "e13bec3f-0271-43c5-8692-59acb3c8f9d2",
                      weather = "07fbd5c6-3c25-4f8d-8617-55d60e98f317";
    CliRun repair = runCli({"--quiet", "repair"});
    ASSERT_EQ(repair.status, 0) << repair.err;
    // Makes sure the repair did add the section; otherwise the checks below would not be testing
    // where it was put.
    ASSERT_NE(repair.out.find("added\tno-section\t" + downloads), std::string::npos) << repair.out;
    CliRun add = runCli({"--quiet", "add", downloads, weather});
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_NE(runCli({"--quiet", "ls", downloads}).out.find(weather), std::string::npos);
    // A header without an item line reads the next one, so with the new section placed after All's
    // header, Weather would be listed here as well.
    EXPECT_EQ(runCli({"--quiet", "ls", all}).out, "");
}

} // namespace
