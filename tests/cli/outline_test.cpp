// velmora-cli export, import and edit on fixture phones, edit driven by scripted editors, and mv
// to a position.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs velmora-cli against a small phone laid out on disk and checks its exit status, its exact
// output and the menu files afterwards. Outline lays that phone anew for each test and writes
// throwaway editor scripts, whose edits are built by the sed helpers and handed to the program
// through edit(). Where the program asks a question, Terminal holds answers typed before it
// starts, and what it asked is read once it has ended. Where a command must change nothing, a
// snapshot of menuFiles() is taken first and compared. The last two tests lay phones of their own,
// one copied from the demo and one with uneven spacing and GBK names.
const std::string K = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";
const std::string Y = "99999999-9999-4999-8999-999999999999"; // no catalogue knows it

// The names of an ls answer, in order.
std::vector<std::string> namesOf(const std::string& listing) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < listing.size()) {
        // Each line has to end in a newline, because the next search starts one past the newline
        // found here. An empty listing gives an empty vector.
        std::size_t end = listing.find('\n', at);
        std::string line = listing.substr(at, end - at);
        // The name is whatever follows the last tab. A line without a tab comes back whole, since
        // rfind then gives npos and adding 1 wraps it to 0.
        names.push_back(line.substr(line.rfind('\t') + 1));
        at = end + 1;
    }
    return names;
}

// Root holds Clock, Games and Notes; Games holds Radio and Puzzles (empty). Weather is in no folder.
const std::string fixtureTree =
    sectionOf(rootFolder, U + ";" + F + ";" + V) + sectionOf(F, W + ";" + G) + sectionOf(G, "");

// gtest builds a new fixture object for each test, so the phone, the scratch folder and the editor
// count start over every time. The helpers run the program and cut out of its answers the parts
// the tests compare.
class Outline : public ::testing::Test {
protected:
    void SetUp() override {
        // Type 2 marks the applications here and type 1 the folders. Weather is registered but
        // left out of the tree, so a test can add an application that is known and not yet placed.
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(V, "Notes", 2) +
                                         registryRecord(W, "Radio", 2) + registryRecord(K, "Weather", 2) +
                                         registryRecord(F, "Games", 1) + registryRecord(G, "Puzzles", 1));
        root.write(kInstalledDBPath, "");
        root.write(kCardRegistryPath, "");
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath, fixtureTree);
        // The edits' temporary files get a folder to themselves, so a file left behind shows up as
        // an entry in scratch(). The folder must exist before edit() names it as TMPDIR.
        tmp_ = root.at("/scratch");
        std::filesystem::create_directories(tmp_);
    }
    std::vector<std::string> files() const { return root.menuFiles(); }
    std::vector<std::string> names(const std::string& folder) {
        CliRun run = runCli({"--quiet", "ls", folder});
        // A failed ls is reported here without stopping the test, and the names then come from
        // whatever was printed.
        EXPECT_EQ(run.status, 0) << run.err;
        return namesOf(run.out);
    }
    // An editor that runs the sed program on the file it is given (its last argument), and does more
    // first when more is given (a shell command).
    std::string editor(const std::string& sedProgram, const std::string& more = "") {
        // The count gives each editor its own pair of files, /editors/0 with /editors/0.sed, then
        // /editors/1 with /editors/1.sed, so one test can make several.
        std::string name = "/editors/" + std::to_string(editors_++);
        root.write(name + ".sed", sedProgram);
        // The empty loop leaves the last argument in file, so options ahead of it, such as --wait,
        // are passed over. The text of more runs before sed; an exit in it ends the script there,
        // which is how a test plays an editor that fails or does its own editing.
        root.write(name, "#!/bin/sh\nfor file; do :; done\n" + more + "\nexec sed -i -f '" + root.at(name) +
                             ".sed' \"$file\"\n");
        // The returned path is run as a command, so the file has to be executable.
        chmod(root.at(name).c_str(), 0755);
        return root.at(name);
    }
    // velmora-cli edit with the editor, nothing else of the test's environment choosing one.
    CliRun edit(const std::string& editorCommand, std::vector<std::string> env = {},
                const std::vector<std::string>& options = {}) {
        // VISUAL is emptied because it would win over EDITOR, and an empty value counts as none.
        // TMPDIR points to the folder that scratch() lists.
        env.insert(env.end(), {"VISUAL=", "EDITOR=" + editorCommand, "TMPDIR=" + tmp_});
        std::vector<std::string> args{"--quiet", "edit"};
        args.insert(args.end(), options.begin(), options.end());
        return runCli(args, env);
    }
    std::string historyOf() { return runCli({"--quiet", "history"}).out; }
    // What the newest version says its change was.
    std::string lastChange() {
        std::string newest = historyOf();
        newest = newest.substr(0, newest.find('\n'));
        // Drops the first two tab-separated fields of the first history line and keeps the rest.
        // With no history both searches find nothing, the start wraps to 0 and the result is
        // empty.
        return newest.substr(newest.find('\t', newest.find('\t') + 1) + 1);
    }
    // The scratch folder the edits' temporary files go to.
    std::vector<std::string> scratch() const { return root.list("/scratch"); }

    PhoneRoot root;
    std::string tmp_;

private:
    int editors_ = 0;
};

// sed: the line holding id deleted, or replaced by text; text put before or after it. A backslash
// keeps the blanks a text begins with.
std::string sedText(const std::string& text) {
    // In an outline the leading blanks are the nesting, two to a level, and sed would strip them
    // from its text. So "  Clock" is sent with a backslash in front, while "Favourites/" goes as
    // it is.
    return (text[0] == ' ' ? "\\" : "") + text + "\n";
}
std::string deleted(const std::string& id) {
    // This takes out every line that holds the id, in whatever folder. d also ends sed's work on
    // the line, so commands later in the program never see it. The ids passed in are hex digits
    // and hyphens, which need no escaping in the pattern.
    return "/<" + id + ">/d\n";
}
std::string replaced(const std::string& id, const std::string& text) {
    // c replaces the whole line, indentation included, so text has to bring its own blanks.
    return "/<" + id + ">/c\\\n" + sedText(text);
}
std::string before(const std::string& id, const std::string& text) {
    // sed does not match its commands against text it has inserted. That is what lets deleted(V) +
    // before(U, ...) move Notes: the old line goes, and the new one is not caught by the same
    // deletion.
    return "/<" + id + ">/i\\\n" + sedText(text);
}
std::string after(const std::string& id, const std::string& text) {
    // An item belongs to the folder above it that is one level less indented. Text put right after
    // a folder's line with two more blanks therefore becomes its first item: Weather with four
    // blanks after Puzzles, which has two, lands at position 0 of Puzzles.
    return "/<" + id + ">/a\\\n" + sedText(text);
}

// One edit and what must come of it. A folder in listings is an id, the word root, or Favourites,
// which stands for a folder whose id is unknown until the edit has created it.
struct EditCase {
    const char* what;
    std::string sed;
    std::vector<std::pair<std::string, std::vector<std::string>>> listings; // folder, names
    std::string out;                                                        // what edit says it did
};

// gtest finds this by argument-dependent lookup, so a failing case is shown by its label and not
// as a dump of the struct's bytes.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.what;
}

class Edits : public Outline, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Edits, MakeTheMenuMatchTheSavedOutlineAndOneUndoTakesItAllBack) {
    const EditCase& c = GetParam();
    std::vector<std::string> before = files();
    CliRun run = edit(editor(c.sed));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    for (const auto& [folder, expected] : c.listings) {
        std::string id = folder;
        if (folder == "Favourites") {
            CliRun folders = runCli({"--quiet", "folders", "root"});
            // The new folder's id is the 36 characters just before the tab that stands ahead of
            // its name in the answer.
            id = folders.out.substr(folders.out.find("\tFavourites") - 36, 36);
        }
        EXPECT_EQ(names(id), expected) << folder;
    }
    EXPECT_TRUE(scratch().empty()) << "the temporary outline is gone";
    // An edit is kept in the history as an outline import, and as one version however many changes
    // it made. That is why the single undo below has to bring back all the files.
    EXPECT_EQ(lastChange().rfind("import outline (", 0), 0u) << lastChange();
    CliRun undo = runCli({"--quiet", "undo"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(files(), before);
}

// Positions in the expected messages count from 0 in the finished folder. In the last case Main
// Menu ends as Notes, Games, Favourites, so Favourites is created at position 2. Radio vanishes
// from Games and turns up under Favourites, which is told as one move, not as a removal and an
// addition. A line that ends in a slash and has no id asks for a new folder, and text put before
// "# What this" comes after the last entry.
INSTANTIATE_TEST_SUITE_P(
    Cli, Edits,
    ::testing::Values(
        EditCase{"reorder",
                 deleted(V) + before(U, "Notes  <" + V + ">"),
                 {{"root", {"Notes", "Clock", "Games"}}},
                 "move Notes within Main Menu to position 0\n"},
        EditCase{"move between folders",
                 deleted(U) + after(W, "  Clock  <" + U + ">"),
                 {{"root", {"Games", "Notes"}}, {F, {"Radio", "Clock", "Puzzles"}}},
                 "move Clock from Main Menu to Games, position 1\n"},
        EditCase{"remove", deleted(W), {{F, {"Puzzles"}}}, "remove Radio from Games\n"},
        EditCase{"add",
                 after(G, "    Weather  <" + K + ">"),
                 {{G, {"Weather"}}},
                 "add Weather to Puzzles, position 0\n"},
        EditCase{"create a folder",
                 after(V, "Favourites/"),
                 {{"root", {"Clock", "Games", "Notes", "Favourites"}}},
                 "create folder Favourites in Main Menu, position 3\n"},
        EditCase{
            "several at once",
            deleted(U) + deleted(V) + before(F, "Notes  <" + V + ">") + after(G, "    Clock  <" + U + ">") +
                replaced(W, "  Weather  <" + K + ">") + "/^# What this/i\\\nFavourites/\\\n" +
                sedText("  Radio  <" + W + ">"),
            {{"root", {"Notes", "Games", "Favourites"}},
             {F, {"Weather", "Puzzles"}},
             {G, {"Clock"}},
             {"Favourites", {"Radio"}}},
            "move Notes within Main Menu to position 0\ncreate folder Favourites in Main Menu, position 2\n"
            "add Weather to Games, position 0\nmove Clock from Main Menu to Puzzles, position 0\nmove Radio "
            "from Games to Favourites, position 0\n"}));

TEST_F(Outline, AnOutlineSavedUnchangedChangesNothingAndKeepsNoVersion) {
    std::vector<std::string> before = files();
    // The command true exits 0 without touching the file, like a person who closes the editor at
    // once. The note goes to standard error even with --quiet, and standard output stays empty.
    CliRun run = edit("true");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: the outline was saved unchanged; the menu is as it was\n");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(historyOf(), "");
    EXPECT_TRUE(scratch().empty());
}

TEST_F(Outline, AnEditorThatFailsLeavesTheMenuAsItWas) {
    std::vector<std::string> before = files();
    // exit 3 comes before the sed line, so the outline is as untouched as in the test above. The
    // editor's status alone makes the difference: there the program exits 0, here 1.
    CliRun run = edit(editor(deleted(U), "exit 3"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ended with status 3; the menu is as it was"), std::string::npos) << run.err;
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(scratch().empty());
}

// The editor command comes from the environment and goes to the shell as it is; the file name is
// quoted, so no name of a temporary folder changes the command.
TEST_F(Outline, TheEditorIsVisualElseEditorAndTheFileNameStaysOneWord) {
    // The name holds an apostrophe, blanks, a $( ) and backquotes. If the shell read it unquoted,
    // the blanks would split it into several words and the substitutions would create pwned or
    // pwned2.
    std::string strange = root.at("/scratch/it's a $(touch pwned) `touch pwned2` dir");
    std::filesystem::create_directories(strange);
    // The script writes down the file name it received before it edits, so the test can see that
    // the name arrived whole.
    std::string script = editor(deleted(U), "printf '%s' \"$file\" > '" + root.at("/seen") + "'");
    // EDITOR=false would fail and leave the menu alone, so Clock being gone shows that VISUAL was
    // used. The quotes and the --wait after the path show that the value is a shell command, not
    // just a program's name.
    CliRun run =
        runCli({"--quiet", "edit"}, {"VISUAL='" + script + "' --wait", "EDITOR=false", "TMPDIR=" + strange});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names("root"), (std::vector<std::string>{"Games", "Notes"}));
    std::string seen = root.read("/seen");
    EXPECT_EQ(seen.rfind(strange + "/velmora-", 0), 0u) << seen;
    EXPECT_TRUE(root.list("/scratch/it's a $(touch pwned) `touch pwned2` dir").empty());
    // A touch with a relative name lands in the directory its shell runs in, so both the test's
    // own directory and the phone's root are looked at.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(root.at("/pwned")));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(Outline, ARefusedOutlineWithNoTerminalToAskLeavesTheMenuAndExitsOne) {
    std::vector<std::string> before = files();
    CliRun run = edit(editor("s/Clock /Clok /\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora-cli: line 9: " + U +
                           " is \"Clock\", not \"Clok\" (names are for reading; renaming is not offered)\n"
                           "velmora-cli: The outline was refused (1 problem), nothing changed.\n"
                           "velmora-cli: no terminal to ask what now; the menu is as it was\n");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(historyOf(), "");
    EXPECT_TRUE(scratch().empty());
}

// An editor may leave something else in the scratch file's place, and import may be given it: each is
// refused at once, without waiting for a writer to a FIFO or reading a device without end.
TEST_F(Outline, EditAndImportRefuseWhatIsNoRegularFileAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves more address space than the limit allows: the same runs, unlimited.
    const std::string littleMemory = "true";
#else
    // The limit is in KiB, so this is 256 MiB of address space: a program reading /dev/zero into
    // memory would fail soon and not fill the machine. Either value has to be a command that
    // succeeds, because the edit runs join it to an export with &&.
    const std::string littleMemory = "ulimit -v 262144";
#endif
    const std::string fifo = root.at("/fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each command makes its object under the outline's own name, and mkfifo and ln -s both fail
    // if that name is taken. The script therefore removes the file first.
    const std::vector<std::pair<std::string, std::string>> leftInPlace = {
        {"a FIFO", "mkfifo \"$file\""},
        {"a link to a device", "ln -s /dev/zero \"$file\""},
        {"a link to a FIFO", "ln -s '" + fifo + "' \"$file\""},
    };
    std::vector<std::string> before = files();
    for (const auto& [what, make] : leftInPlace) {
        // exit 0 reports a successful edit, so the refusal must come from looking at the file and
        // not from the editor's status. It also keeps the script's sed from running on what was
        // put there.
        std::string script = editor("", "rm -f \"$file\"; " + make + "; exit 0");
        CliRun run =
            runCliUnder(littleMemory + " && export VISUAL= EDITOR='" + script + "' TMPDIR='" + tmp_ + "'",
                        {"--quiet", "edit"});
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_NE(run.err.find("is not a regular file; the menu is as it was"), std::string::npos)
            << what << ": " << run.err;
        EXPECT_EQ(files(), before) << what;
        EXPECT_TRUE(scratch().empty()) << what;
    }
    // The same kinds of file are given to import directly by path. Nobody writes to the FIFO, so
    // an ordinary blocking open for reading would hang here.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        CliRun run = runCliUnder(littleMemory, {"--quiet", "import", path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.err,
                  "velmora-cli: cannot read the outline " + path + ": not a regular file, nothing changed\n");
        EXPECT_EQ(files(), before) << path;
    }
    EXPECT_EQ(historyOf(), "");
}

// A pseudo-terminal for a velmora-cli to ask on: the test types the answers ahead, and reads what it
// was asked.
class Terminal {
public:
    // If a step fails, the constructor returns with path_ still empty, so a test can tell from
    // path() whether it has a terminal.
    Terminal() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // program itself.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        // ptsname returns a buffer that a later call may overwrite, so the name is copied into
        // path_ right away.
        path_ = ptsname(master_);
        // Held open here too, so what was written to it stays readable once the program is gone.
        other_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Terminal() {
        // The object owns both descriptors, so it must not be copied: the copy would close the
        // same numbers a second time.
        if (other_ >= 0)
            close(other_);
        if (master_ >= 0)
            close(master_);
    }
    const std::string& path() const { return path_; }
    void type(const std::string& text) {
        // The text waits in the terminal until the program reads it, which is why it can be typed
        // before the program starts. A terminal in its usual mode hands over whole lines, so an
        // answer has to end in a newline.
        EXPECT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size()));
    }
    // What the program wrote to the terminal so far (the typed answers echoed among it).
    std::string shown() {
        std::string text;
        // other_ keeps the far end open, so a blocking read would wait for ever once the text ran
        // out. Without blocking, read returns -1 and the loop ends. What is read is gone from the
        // terminal, so a second call gives only what came since.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    // -1 marks a descriptor that was never opened, which the destructor passes over.
    int master_ = -1;
    int other_ = -1;
    std::string path_;
};

// What a scripted editor does on each run: its script lines in turn (a counter file says which run
// it is).
std::string byRun(const std::string& counter, const std::vector<std::string>& runs) {
    // On the first run the counter file is missing, echo 0 stands in for it and n becomes 1. The
    // new count is saved before the case, because the line chosen there may exit the script.
    std::string script = "n=$(cat '" + counter + "' 2>/dev/null || echo 0); n=$((n + 1)); echo $n > '" +
                         counter + "'\ncase $n in\n";
    // Shell cases count from 1 and the vector from 0, so runs[0] is case 1. A run beyond the list
    // matches no case and goes on to whatever follows in the script.
    for (std::size_t k = 0; k < runs.size(); ++k)
        script += std::to_string(k + 1) + ") " + runs[k] + " ;;\n";
    return script + "esac";
}

TEST_F(Outline, ARefusedOutlineIsEditedAgainOrLeftAsThePersonAnswers) {
    struct Step {
        const char* what;
        std::string answers;
        int status;
        std::vector<std::string> root; // ls root after, empty when the menu is as it was
    } steps[] = {
        {"edited again, then right", "e\n", 0, {"Games", "Notes"}},
        {"an answer it does not know is asked again, then left", "what\nx\n", 1, {}},
    };
    for (const Step& step : steps) {
        // The step before may have taken Clock out, so the tree is laid again, and the snapshot is
        // taken only after that.
        root.write(kMenuTreePath, fixtureTree);
        std::vector<std::string> before = files();
        // Each step needs its own counter. The first step leaves its count at 2, and a second step
        // sharing it would begin at run 3, match no case and never misspell the name.
        std::string counter = root.at("/count-") + step.what;
        // First a name changed, which is refused; the second run starts again from the outline as
        // saved and mends it, taking Clock out.
        std::string script = editor("", byRun(counter, {"sed -i 's/Clock /Clok /' \"$file\"; exit 0",
                                                        "sed -i '/Clok /d' \"$file\"; exit 0"}));
        Terminal terminal;
        ASSERT_FALSE(terminal.path().empty());
        terminal.type(step.answers);
        CliProcess process = startCliOnTerminal(terminal.path(), {"--quiet", "edit"},
                                                {"VISUAL=", "EDITOR=" + script, "TMPDIR=" + tmp_});
        CliRun run = finishCli(process);
        EXPECT_EQ(run.status, step.status) << step.what << ": " << run.err;
        // This is read after the program has ended, so everything it asked is there.
        std::string asked = terminal.shown();
        EXPECT_NE(asked.find("What now? (e)dit the outline again, e(x)it and leave the menu as it was: "),
                  std::string::npos)
            << step.what << ": " << asked;
        // Force is offered when the menu changed meanwhile, as in the next test. A wrong name
        // alone must not bring it up.
        EXPECT_EQ(asked.find("(f)orce"), std::string::npos) << step.what;
        if (step.root.empty()) {
            EXPECT_EQ(files(), before) << step.what;
        } else {
            EXPECT_EQ(names("root"), step.root) << step.what;
            EXPECT_EQ(run.out, "remove Clock from Main Menu\n") << step.what;
        }
        EXPECT_TRUE(scratch().empty()) << step.what;
    }
}

// Another writer changes the menu while the person edits: the outline is refused, and forced on
// when the person says so.
TEST_F(Outline, AnOutlineOfAMenuChangedMeanwhileGoesInOnlyWhenForced) {
    // The editor script runs this after the outline was made and before it is read back. It adds
    // Weather to Games while the edit takes Clock from Main Menu, so the outline is refused even
    // though the two changes are in different folders.
    std::string meanwhile = "'" + std::string(VELMORA_CLI_PATH) + "' --quiet add " + F + " " + K;
    for (const char* answer : {"x\n", "f\n"}) {
        root.write(kMenuTreePath, fixtureTree);
        std::string script = editor(deleted(U), meanwhile);
        Terminal terminal;
        terminal.type(answer);
        CliProcess process = startCliOnTerminal(terminal.path(), {"--quiet", "edit"},
                                                {"VISUAL=", "EDITOR=" + script, "TMPDIR=" + tmp_});
        CliRun run = finishCli(process);
        EXPECT_NE(run.err.find("velmora-cli: The menu changed since the outline was made, in 'Games' (" + F +
                               "); nothing changed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(terminal.shown().find(", (f)orce it over the other change: "), std::string::npos);
        if (answer[0] == 'x') {
            // When the person leaves, the other writer's Weather stays in Games and Clock stays in
            // Main Menu, since nothing of the edit went in.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(names("root"), (std::vector<std::string>{"Clock", "Games", "Notes"}));
            EXPECT_EQ(names(F), (std::vector<std::string>{"Radio", "Puzzles", "Weather"}));
        } else {
            // When forced, the menu is made to match the outline as a whole. It was made before
            // Weather arrived and does not name it, so Weather goes out along with Clock.
            EXPECT_EQ(names(F), (std::vector<std::string>{"Radio", "Puzzles"}));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "remove Clock from Main Menu\nremove Weather from Games\n");
            EXPECT_EQ(names("root"), (std::vector<std::string>{"Games", "Notes"}));
        }
    }
}

TEST_F(Outline, ImportSaysWhatItDoesAndDryRunOnlySays) {
    CliRun exported = runCli({"--quiet", "export"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::string text = exported.out;
    // A line that starts with # is a comment, so Clock is no longer an entry and counts as
    // removed.
    text.replace(text.find("Clock"), 5, "# Clock");
    root.write("/outline.txt", text);
    std::vector<std::string> before = files();
    CliRun dry = runCli({"--quiet", "import", "--dry-run", root.at("/outline.txt")});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "remove Clock from Main Menu\n");
    EXPECT_EQ(files(), before);
    // From standard input, as export | sed | import - would give it.
    CliRun run = runCliUnder("exec <'" + root.at("/outline.txt") + "'", {"--quiet", "import", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, dry.out);
    EXPECT_EQ(names("root"), (std::vector<std::string>{"Games", "Notes"}));
    // The first import already took Clock out, so this file asks for nothing new. It is refused
    // all the same, because it was made when Main Menu still held Clock.
    CliRun again = runCli({"--quiet", "import", root.at("/outline.txt")});
    EXPECT_EQ(again.status, 1) << "made from the menu as it was before";
    EXPECT_EQ(again.err, "velmora-cli: The menu changed since the outline was made, in 'Main Menu' (" +
                             rootFolder +
                             "); nothing changed.\nvelmora-cli: export the menu again, or import the outline "
                             "with --force to apply it over that change\n");
}

TEST_F(Outline, ImportRefusesNamingEachLineAndChangesNothing) {
    CliRun exported = runCli({"--quiet", "export"});
    std::string text = exported.out;
    // Six characters replace six, so only the name changes and the rest of the line stays where it
    // was.
    text.replace(text.find("Notes "), 6, "Note  ");
    text.insert(text.find("# What this"), "Mystery  <" + Y + ">\n  Clock  <" + U + ">\n");
    root.write("/outline.txt", text);
    std::vector<std::string> before = files();
    CliRun run = runCli({"--quiet", "import", root.at("/outline.txt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: line 13: " + V +
                           " is \"Notes\", not \"Note\" (names are for reading; renaming is not offered)\n"
                           "velmora-cli: line 14: no catalogue knows " +
                           Y +
                           " and the menu does not hold it\n"
                           "velmora-cli: line 15: under \"<<< No data >>>\" (line 14), which is no folder\n"
                           "velmora-cli: The outline was refused (3 problems), nothing changed.\n");
    EXPECT_EQ(files(), before);
    CliRun missing = runCli({"--quiet", "import", root.at("/nowhere.txt")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "velmora-cli: cannot read the outline " + root.at("/nowhere.txt") +
                               ": No such file or directory, nothing changed\n");
}

TEST_F(Outline, ExportWritesTheFileWholeAndRefusesThePhonesOwn) {
    CliRun shown = runCli({"--quiet", "export"});
    ASSERT_EQ(shown.status, 0);
    CliRun run = runCli({"--quiet", "export", root.at("/outline.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    // The file must hold just what export prints when it is given no path.
    EXPECT_EQ(root.read("/outline.txt"), shown.out);
    std::vector<std::string> before = files();
    // These paths belong to the phone itself. The reason that follows "it " is left open, and the
    // message is matched only by its start and its end.
    for (const std::string& own :
         {root.at(kMenuTreePath), root.at(kSysRegistryPath), root.at(kUserFlashAmDir)}) {
        CliRun refused = runCli({"--quiet", "export", own});
        EXPECT_EQ(refused.status, 1) << own;
        EXPECT_EQ(refused.err.rfind("velmora-cli: cannot write the outline to " + own + ": it ", 0), 0u)
            << refused.err;
        EXPECT_NE(refused.err.find(", no outline written\n"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(files(), before);
}

// message is the middle of the expected error; the test puts the program's name before it and the
// hint about --help after it.
struct UsageCase {
    const char* what;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.what;
}

class OutlineUsage : public Outline, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(OutlineUsage, ExitTwoAndChangeNothing) {
    std::vector<std::string> before = files();
    std::vector<std::string> args{"--quiet"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    CliRun run = runCli(args);
    // Status 2 stands for a command line that cannot be carried out as written, a position past
    // the end included. An outline refused for its content gives 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "velmora-cli: " + GetParam().message + "\nTry 'velmora-cli --help'.\n");
    EXPECT_EQ(files(), before);
}

// The mv limits depend on what the destination holds once the item has left its source. Games
// holds Radio and Puzzles, so positions 0 to 2 can be used and 3 cannot. Main Menu holds three
// items, but moving one within it leaves two, so 3 is too far there as well.
INSTANTIATE_TEST_SUITE_P(
    Cli, OutlineUsage,
    ::testing::Values(
        UsageCase{"import without a file", {"import"}, "missing arguments"},
        UsageCase{"import of two files", {"import", "a", "b"}, "too many arguments"},
        UsageCase{"an option import does not know", {"import", "--frob", "a"}, "import has no option --frob"},
        UsageCase{"edit with an argument", {"edit", "a"}, "too many arguments"},
        UsageCase{"edit --dry-run", {"edit", "--dry-run"}, "edit has no option --dry-run"},
        UsageCase{"export into two files", {"export", "a", "b"}, "too many arguments"},
        UsageCase{"--json with export", {"--json", "export"}, "--json does not go with export"},
        UsageCase{"mv to a place that is no number",
                  {"mv", "root", "0", "--to", F, "--at", "x"},
                  "not a position: x"},
        UsageCase{"mv past the destination's end",
                  {"mv", "root", "0", "--to", F, "--at", "3"},
                  "no position 3 of " + F + " to move to (it will hold 2)"},
        UsageCase{"mv within a folder past its end",
                  {"mv", "root", "0", "--to", "root", "--at", "3"},
                  "no position 3 of " + rootFolder + " to move to (it will hold 2)"}));

TEST_F(Outline, MvAtPutsTheItemsAtThatPlace) {
    // Notes, at position 2, goes to the front. That pushes Clock to position 1, where the next
    // command picks it up and names its id with --expect.
    CliRun run = runCli({"--quiet", "mv", "root", "2", "--to", "root", "--at", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names("root"), (std::vector<std::string>{"Notes", "Clock", "Games"}));
    run = runCli({"--quiet", "mv", "root", "1", "--expect", U, "--to", F, "--at", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names(F), (std::vector<std::string>{"Radio", "Clock", "Puzzles"}));
    EXPECT_EQ(lastChange(), "move 1 item from Main Menu to Games, position 1");
}

// The end of the destination, counted once the items left the source, is a place to move to too.
TEST_F(Outline, MvAtTheDestinationsCountAfterTheMovePutsTheItemsAtItsEnd) {
    struct AtEnd {
        const char* what;
        std::vector<std::string> args;
        std::string folder;
        std::vector<std::string> names;
        std::string change;
    };
    // Games holds two items, so Clock goes in at 2, behind Puzzles. Within Main Menu, taking Clock
    // out leaves Games at 0 and Notes at 1, so the end is again 2 although the folder held three
    // items before.
    const std::vector<AtEnd> cases = {
        {"into another folder",
         {"mv", "root", "0", "--to", F, "--at", "2"},
         F,
         {"Radio", "Puzzles", "Clock"},
         "move 1 item from Main Menu to Games, position 2"},
        {"within one folder",
         {"mv", "root", "0", "--to", "root", "--at", "2"},
         "root",
         {"Games", "Notes", "Clock"},
         "move 1 item from Main Menu to Main Menu, position 2"},
    };
    for (const AtEnd& c : cases) {
        // Both cases move position 0 and count on it being Clock, which the first case has taken
        // away, so the tree is laid again.
        root.write(kMenuTreePath, fixtureTree);
        std::vector<std::string> args{"--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(names(c.folder), c.names) << c.what;
        EXPECT_EQ(lastChange(), c.change) << c.what;
    }
}

// The demo phone, edited as the README shows it.
TEST(DemoPhoneOutline, AnUneditedOutlineChangesNothingAndTheReadmesEditDoesWhatItSays) {
    PhoneRoot root;
    // The edits below write into the phone, so they work on a copy and the demo folder stays as it
    // is.
    std::filesystem::copy(VELMORA_DEMO_DIR, root.dir(), std::filesystem::copy_options::recursive);
    std::vector<std::string> before = root.menuFiles();
    CliRun exported = runCli({"--quiet", "export", root.at("/outline.txt")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    CliRun run = runCli({"--quiet", "import", root.at("/outline.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(root.menuFiles(), before);

    const std::string settings = "5aaab2f0-198e-47cb-be40-7f462c9b4b5e",
                      alarm = "56b813b6-2aec-47d0-a510-068913da15aa",
                      downloads = "e13bec3f-0271-43c5-8692-59acb3c8f9d2",
                      worldClock = "2d832c18-307f-4685-b970-fc01a6abdc16",
                      weather = "07fbd5c6-3c25-4f8d-8617-55d60e98f317",
                      sudoku = "bc4d00d0-aa83-4d5b-94d7-0c614427e6a2",
                      tools = "723c2b15-29a7-4a43-8c7d-4635f204f1f9",
                      games = "e5cbc939-f20a-46c9-b687-c102a012c535",
                      phone = "7ef0edc4-accd-49a7-9725-a535f539aa46";
    // Settings to the top; the second Alarm of Tools out; Weather into Tools; Sudoku into a new folder.
    root.write("/edit.sed", "/<" + settings + ">/d\n/<" + phone + ">/i\\\nSettings  <" + settings + ">\n/<" +
                                downloads + ">/{n;d}\n/<" + worldClock + ">/a\\\n\\  Weather  <" + weather +
                                ">\n/<" + sudoku + ">/d\n/^# What this/i\\\nFavourites/\\\n\\  Sudoku  <" +
                                sudoku + ">\n");
    // $1 is enough here, because EDITOR holds the script's path with no arguments and the
    // outline's name is the first one.
    root.write("/editor", "#!/bin/sh\nexec sed -i -f '" + root.at("/edit.sed") + "' \"$1\"\n");
    chmod(root.at("/editor").c_str(), 0755);
    run = runCli({"--quiet", "edit"}, {"VISUAL=", "EDITOR=" + root.at("/editor"), "TMPDIR=" + root.dir()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The Alarm is removed by its place and not by its id: on the line with the downloads id, n
    // prints it and reads the next line, and d drops that one. The other Alarm in Tools stays.
    EXPECT_EQ(run.out, "move Settings within Main Menu to position 0\n"
                       "create folder Favourites in Main Menu, position 11\n"
                       "add Weather to Tools, position 6\n"
                       "move Sudoku from Games to Favourites, position 0\n"
                       "remove Alarm from Tools\n");
    // Weather is at index 6, right after World Clock, which agrees with the position reported
    // above.
    EXPECT_EQ(namesOf(runCli({"--quiet", "ls", tools}).out),
              (std::vector<std::string>{"Calendar", "Alarm", "Calculator", "File Manager", "Notes",
                                        "World Clock", "Weather", "Extras"}));
    EXPECT_EQ(namesOf(runCli({"--quiet", "ls", games}).out),
              (std::vector<std::string>{"Snake Classic", "Chess Master", "Mini Golf"}));
    EXPECT_EQ(runCli({"--quiet", "undo"}).status, 0);
    EXPECT_EQ(root.menuFiles(), before);
}

// A copy of a phone as real ones are: an "All" folder holding every application, one item in braces,
// blanks around the items of a hand-edited line, names in GBK.
TEST(RealPhoneOutline, KeepsWhatTheOutlineCannotShowAndTheBytesOfWhatItKeeps) {
    PhoneRoot root;
    const std::string all = "cb839c8f-72c3-42ac-bf17-b01080cb5705",
                      games = "67dc1191-5e3a-4f0b-9a1e-0d2f7c4b8e11",
                      camera = "0a9e1c2d-3b4f-4a5b-8c6d-7e8f9a0b1c2d",
                      music = "1b2c3d4e-5f60-4718-9a2b-3c4d5e6f7081",
                      chess = "2c3d4e5f-6071-4829-8b3c-4d5e6f708192",
                      braced = "{c1e0df66-1d2e-4f30-8a41-5b6c7d8e9fa0}";
    const std::string chessName = "\xD6\xD0\xB9\xFA\xCF\xF3\xC6\xE5"; // 中国象棋, in GBK
    // Keys stand both with and without blanks around the equals sign, and AutoRun is a section
    // whose name is no id. Reading the catalogue has to get past all of this.
    root.write(kSysRegistryPath, "[" + all + "]\nName = All\nType = 1\n[" + games +
                                     "]\nName=Games\nType=1\n[" + camera +
                                     "]\nName = Camera\nType = 2\nvender = Motorola\n[" + music +
                                     "]\nName = Music\nType = 2\n[AutoRun]\nApps = " + camera + "\n");
    root.write(kInstalledDBPath, "[" + chess + "]\nName = " + chessName + "\nType = 2\nJavaId = 501\n");
    root.write(kCardRegistryPath, "");
    root.write(kUserRegistryPath, "");
    // The line is spelled out so that its blanks are known exactly. Cut at the semicolons, All
    // holds camera, the braced id with a blank on each side, music, and chess after two blanks.
    // When music moves to the front, the other pieces must keep their order and their blanks.
    const std::string treeBefore = "[" + rootFolder + "]\nItems = " + all + ";" + games + "\n[" + all +
                                   "]\nItems = " + camera + "; " + braced + " ;" + music + ";  " + chess +
                                   "\n[" + games + "]\nItems = \n";
    root.write(kMenuTreePath, treeBefore);
    std::vector<std::string> before = root.menuFiles();

    CliRun exported = runCli({"--quiet", "export"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The GBK name has to come out in UTF-8. Two blanks stand before it because the game lies in
    // All, a folder of Main Menu.
    EXPECT_NE(exported.out.find("  \xE4\xB8\xAD\xE5\x9B\xBD\xE8\xB1\xA1\xE6\xA3\x8B  "), std::string::npos)
        << "names as text:\n"
        << exported.out;
    // The braced item gets no line in the outline. The unedited import that follows must still
    // change nothing, so an item the outline could not show is not taken for one the person
    // removed.
    EXPECT_EQ(exported.out.find(braced), std::string::npos);
    root.write("/unedited.txt", exported.out);
    EXPECT_EQ(runCli({"--quiet", "import", root.at("/unedited.txt")}).status, 0);
    EXPECT_EQ(root.menuFiles(), before);

    // Music to the front of All, and the chess game into Games as well.
    root.write("/edit.sed", "/<" + music + ">/d\n/<" + camera + ">/i\\\n\\  Music  <" + music + ">\n/<" +
                                games + ">/a\\\n\\  <" + chess + ">\n");
    root.write("/editor", "#!/bin/sh\nexec sed -i -f '" + root.at("/edit.sed") + "' \"$1\"\n");
    chmod(root.at("/editor").c_str(), 0755);
    CliRun run =
        runCli({"--quiet", "edit"}, {"VISUAL=", "EDITOR=" + root.at("/editor"), "TMPDIR=" + root.dir()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The line added under Games held only the id in angle brackets. It is accepted, so a name may
    // be left out, whereas a wrong one is refused, and the report fills the name in.
    EXPECT_EQ(run.out,
              "move Music within All to position 0\nadd \xE4\xB8\xAD\xE5\x9B\xBD\xE8\xB1\xA1\xE6\xA3\x8B "
              "to Games, position 0\n");
    // The braced item stays after Camera, every kept piece with its segment, blanks and all.
    EXPECT_EQ(root.read(kMenuTreePath), "[" + rootFolder + "]\nItems = " + all + ";" + games + "\n[" + all +
                                            "]\nItems = " + music + ";" + camera + "; " + braced + " ;  " +
                                            chess + "\n[" + games + "]\nItems = " + chess + "\n");
    // The changes to All and Games went in as one version, so one undo takes both back.
    EXPECT_EQ(runCli({"--quiet", "undo"}).status, 0);
    EXPECT_EQ(root.menuFiles(), before);
}

} // namespace
