// Importing an edited outline: the menu tree it gives, what it says it does, and what it refuses.
#include "format/identifier.h"
#include "format/treesnapshot.h"
#include "outline/menuoutline.h"
#include "outline/outlineimport.h"
#include "randommenu.h"
#include "storetest.h"

#include <algorithm>
#include <functional>
#include <random>
#include <sys/stat.h>

namespace {

const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string K = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";
const std::string Y = "99999999-9999-4999-8999-999999999999"; // no catalogue knows it
// What the stand-in uuidgen prints, one after the other.
const std::string N1 = "12345678-0000-4000-8000-000000000001";
const std::string N2 = "12345678-0000-4000-8000-000000000002";

std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "" : ";") + id;
    return text;
}

// The lines of text that say what it was made from.
std::string sourcesOf(const std::string& text) {
    std::string sources;
    for (std::size_t at = text.find("# made from "); at != std::string::npos;
         at = text.find("# made from ", at + 1))
        sources += text.substr(at, text.find('\n', at) + 1 - at);
    return sources;
}

// Applications Clock (U), Notes (V), Radio (W), Weather (K); folders Games (F), Puzzles (G), Tools (H).
// PATH holds a uuidgen that prints N1, then N2.
class Import : public StoreTest {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(V, "Notes", 2) +
                                         section(W, "Radio", 2) + section(K, "Weather", 2) +
                                         section(F, "Games", 1) + section(G, "Puzzles", 1));
        root.write(kUserRegistryPath, section(H, "Tools", 1));
        root.write("/fakebin/uuidgen", "#!/bin/sh\nn=$(cat \"$0.n\" 2>/dev/null || echo 0)\nn=$((n + 1))\n"
                                       "echo $n > \"$0.n\"\necho 12345678-0000-4000-8000-00000000000$n\n");
        chmod(root.at("/fakebin/uuidgen").c_str(), 0755);
        path_ = std::make_unique<ScopedEnv>("PATH", root.at("/fakebin") + ":" + std::getenv("PATH"));
    }
    std::string exported(MenuStore& store) {
        std::ostringstream out;
        EXPECT_TRUE(store.writeOutline(out)) << store.lastError;
        return out.str();
    }
    // Imports the entry lines given, with what an export of the tree as it is was made from.
    bool import(MenuStore& store, const std::string& entries, OutlineImport& result) {
        std::istringstream in(entries + sourcesOf(exported(store)));
        return store.importOutline(in, result).done;
    }
    std::vector<std::string> files() const { return {tree(), root.read(kUserRegistryPath)}; }
    std::size_t versionCount(MenuStore& store) const { return store.versions.list().size(); }

private:
    std::unique_ptr<ScopedEnv> path_;
};

struct ImportCase {
    const char* what;
    std::string before;
    std::string outline; // its entry lines
    std::string after;
    std::vector<std::string> changes;
};

void PrintTo(const ImportCase& c, std::ostream* out) {
    *out << c.what;
}

class Imports : public Import, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(Imports, MakeTheTreeMatchTheOutlineAsOneVersionThatUndoTakesBack) {
    const ImportCase& c = GetParam();
    root.write(kMenuTreePath, c.before);
    std::string registry = root.read(kUserRegistryPath);
    auto store = openStore();
    OutlineImport result;
    ASSERT_TRUE(import(*store, c.outline, result)) << store->lastError << "\n"
                                                   << (result.problems.empty() ? "" : result.problems[0]);
    EXPECT_EQ(tree(), c.after);
    EXPECT_EQ(result.changes, c.changes);
    ASSERT_EQ(versionCount(*store), 1u);
    EXPECT_EQ(store->versions.list()[0].change.rfind("import outline (", 0), 0u);
    ASSERT_TRUE(store->undo()) << store->lastError;
    EXPECT_EQ(tree(), c.before);
    EXPECT_EQ(root.read(kUserRegistryPath), registry);
}

const std::string braced = "{" + W + "}";

INSTANTIATE_TEST_SUITE_P(
    Outline, Imports,
    ::testing::Values(
        ImportCase{"reordered lines reorder the folder",
                   sectionOf(rootFolder, joined({U, V, W})),
                   "Radio <" + W + ">\nClock <" + U + ">\nNotes <" + V + ">\n",
                   sectionOf(rootFolder, joined({W, U, V})),
                   {"move Radio within Main Menu to position 0"}},
        ImportCase{"a line indented under another folder moves there",
                   sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V),
                   "Games/ <" + F + ">\n  Notes <" + V + ">\n  Clock <" + U + ">\n",
                   sectionOf(rootFolder, F) + sectionOf(F, joined({V, U})),
                   {"move Clock from Main Menu to Games, position 1"}},
        ImportCase{"a folder moves with what it holds",
                   sectionOf(rootFolder, joined({F, G})) + sectionOf(F, U) + sectionOf(G, V),
                   "Puzzles/ <" + G + ">\n  Notes <" + V + ">\n  Games/ <" + F + ">\n    Clock <" + U + ">\n",
                   sectionOf(rootFolder, G) + sectionOf(F, U) + sectionOf(G, joined({V, F})),
                   {"move Games from Main Menu to Puzzles, position 1"}},
        ImportCase{"a deleted line takes the entry out of its folder",
                   sectionOf(rootFolder, joined({U, V, W})),
                   "Clock <" + U + ">\nRadio <" + W + ">\n",
                   sectionOf(rootFolder, joined({U, W})),
                   {"remove Notes from Main Menu"}},
        ImportCase{"a known identifier pasted in adds it, with or without a name",
                   sectionOf(rootFolder, U),
                   "Weather  <" + K + ">\nClock <" + U + ">\n" + V + "\n",
                   sectionOf(rootFolder, joined({K, U, V})),
                   {"add Weather to Main Menu, position 0", "add Notes to Main Menu, position 2"}},
        ImportCase{"new folders, one inside the other, with entries moved into them",
                   sectionOf(rootFolder, joined({U, V})),
                   "Clock <" + U + ">\nFavourites/\n  Notes <" + V + ">\n  Deeper/\n",
                   sectionOf(rootFolder, joined({U, N1})) + sectionOf(N1, joined({V, N2})) + "[" + N2 +
                       "]\nItems = \n",
                   {"create folder Favourites in Main Menu, position 1",
                    "move Notes from Main Menu to Favourites, position 0",
                    "create folder Deeper in Favourites, position 1"}},
        ImportCase{"several changes at once",
                   sectionOf(rootFolder, joined({U, F, V})) + sectionOf(F, joined({W, G})) + sectionOf(G, ""),
                   "Notes <" + V + ">\nGames/ <" + F + ">\n  Puzzles/ <" + G + ">\n    Radio <" + W +
                       ">\n  Weather <" + K + ">\n",
                   sectionOf(rootFolder, joined({V, F})) + sectionOf(F, joined({G, K})) + sectionOf(G, W),
                   {"move Notes within Main Menu to position 0", "add Weather to Games, position 1",
                    "move Radio from Games to Puzzles, position 0", "remove Clock from Main Menu"}},
        ImportCase{"a piece that is no identifier stays after its neighbour",
                   sectionOf(rootFolder, joined({U, braced, V})),
                   "Notes <" + V + ">\nClock <" + U + ">\n",
                   sectionOf(rootFolder, joined({V, U, braced})),
                   {"move Notes within Main Menu to position 0"}},
        ImportCase{"a piece that is no identifier stays in front when nothing before it stays",
                   sectionOf(rootFolder, joined({U, braced, V})),
                   "Weather <" + K + ">\nNotes <" + V + ">\n",
                   sectionOf(rootFolder, joined({braced, K, V})),
                   {"add Weather to Main Menu, position 1", "remove Clock from Main Menu"}},
        ImportCase{"kept pieces keep their blanks, the line its spelling and its carriage return",
                   "[" + rootFolder + "]\nItems=" + U + " ; " + V + "\r\n",
                   "Notes <" + V + ">\nClock <" + U + ">\n",
                   "[" + rootFolder + "]\nItems= " + V + ";" + U + " \r\n",
                   {"move Notes within Main Menu to position 0"}},
        ImportCase{"a folder whose items do not change keeps its line byte for byte",
                   "[" + rootFolder + "]\nItems = ;" + U + ";;" + F + ";\r\n" + sectionOf(F, joined({V, W})),
                   "Clock <" + U + ">\nGames/ <" + F + ">\n  Radio <" + W + ">\n  Notes <" + V + ">\n",
                   "[" + rootFolder + "]\nItems = ;" + U + ";;" + F + ";\r\n" + sectionOf(F, joined({W, V})),
                   {"move Radio within Games to position 0"}},
        ImportCase{"folders that share an item line part ways, each reading its own",
                   sectionOf(rootFolder, joined({F, G})) + "[" + F + "]\n" + sectionOf(G, joined({V, W})),
                   "Games/ <" + F + ">\n  Notes <" + V + ">\n  Radio <" + W + ">\nPuzzles/ <" + G +
                       ">\n  Radio <" + W + ">\n  Notes <" + V + ">\n",
                   sectionOf(rootFolder, joined({F, G})) + sectionOf(F, joined({V, W})) +
                       sectionOf(G, joined({W, V})),
                   {"move Radio within Puzzles to position 0"}},
        ImportCase{"a folder without an item line gets one where no other folder takes it",
                   sectionOf(rootFolder, joined({U, F})) + "Other = kept\n[" + G + "]\n",
                   "Clock <" + U + ">\nGames/ <" + F + ">\n  Notes <" + V + ">\n",
                   sectionOf(rootFolder, joined({U, F})) + "Other = kept\n" + sectionOf(F, V) + "[" + G +
                       "]\n",
                   {"add Notes to Games, position 0"}},
        ImportCase{"a folder met twice speaks where it is shown with its entries",
                   sectionOf(rootFolder, joined({F, G})) + sectionOf(F, U) + sectionOf(G, F),
                   "Games/ <" + F + ">\n  Clock <" + U + ">\n  Notes <" + V + ">\nPuzzles/ <" + G +
                       ">\n  Games/ (shown above) <" + F + ">\n",
                   sectionOf(rootFolder, joined({F, G})) + sectionOf(F, joined({U, V})) + sectionOf(G, F),
                   {"add Notes to Games, position 1"}},
        ImportCase{"a folder taken out keeps its items, out of the menu",
                   sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V),
                   "Clock <" + U + ">\n",
                   sectionOf(rootFolder, U) + sectionOf(F, V),
                   {"remove Games from Main Menu"}},
        ImportCase{"a folder the root did not reach comes back with its items",
                   sectionOf(rootFolder, U) + sectionOf(F, V),
                   "Clock <" + U + ">\nGames/ <" + F + ">\n",
                   sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V),
                   {"add Games to Main Menu, position 1"}},
        ImportCase{"of an entry twice in a folder, the one whose line moved moves",
                   sectionOf(rootFolder, joined({U, F})) + sectionOf(F, joined({V, W, V})),
                   "Notes <" + V + ">\nClock <" + U + ">\nGames/ <" + F + ">\n  Radio <" + W +
                       ">\n  Notes <" + V + ">\n",
                   sectionOf(rootFolder, joined({V, U, F})) + sectionOf(F, joined({W, V})),
                   {"move Notes from Games to Main Menu, position 0"}},
        ImportCase{"an identifier no catalogue knows may stay and move where the menu holds it",
                   sectionOf(rootFolder, joined({U, Y})),
                   "<<< No data >>> <" + Y + ">\nClock <" + U + ">\n",
                   sectionOf(rootFolder, joined({Y, U})),
                   {"move <<< No data >>> within Main Menu to position 0"}}));

TEST_F(Import, NewFoldersAreRecordedAsMkdirRecordsThem) {
    root.write(kMenuTreePath, sectionOf(rootFolder, U));
    auto store = openStore();
    OutlineImport result;
    ASSERT_TRUE(import(*store, "Clock <" + U + ">\nFavourites/\n", result)) << store->lastError;
    EXPECT_EQ(root.read(kUserRegistryPath), section(H, "Tools", 1) + folderRecord(N1, "Favourites"));
    EXPECT_EQ(store->versions.list()[0].change, "import outline (1 new folder)");
    RegistryEntry entry;
    EXPECT_TRUE(store->userRegistry->find(N1, entry)) << "the catalogue is read again";
    EXPECT_EQ(entry.type, 1);
}

TEST_F(Import, ATreeThatCannotBeWrittenTakesTheNewFoldersRecordsBack) {
    root.write(kMenuTreePath, sectionOf(rootFolder, U));
    auto store = openStore();
    std::string outline = "Clock <" + U + ">\nFavourites/\nGames/\n" + sourcesOf(exported(*store));
    root.write("/tmp", "a file where the temporary folder should be");
    std::vector<std::string> before = files();
    std::istringstream in(outline);
    OutlineImport result;
    EXPECT_FALSE(store->importOutline(in, result));
    EXPECT_NE(store->lastError.find("/tmp/velmora_"), std::string::npos) << store->lastError;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(versionCount(*store), 0u);
}

TEST_F(Import, AnUneditedOutlineChangesNothingAndKeepsNoVersion) {
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V));
    auto store = openStore();
    std::vector<std::string> before = files();
    std::istringstream in(exported(*store));
    OutlineImport result;
    ASSERT_TRUE(store->importOutline(in, result)) << store->lastError;
    EXPECT_TRUE(result.changes.empty());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(versionCount(*store), 0u);
}

TEST_F(Import, ADryRunSaysWhatItWouldDoAndWritesNothing) {
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, V})));
    auto store = openStore();
    std::vector<std::string> before = files();
    OutlineImport result;
    result.dryRun = true;
    ASSERT_TRUE(import(*store, "Notes <" + V + ">\nNew/\n", result)) << store->lastError;
    EXPECT_EQ(result.changes, (std::vector<std::string>{"create folder New in Main Menu, position 1",
                                                        "remove Clock from Main Menu"}));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(versionCount(*store), 0u);
    EXPECT_TRUE(root.contents("/fakebin/uuidgen.n") == std::nullopt) << "no identifier is taken";
}

struct RefusalCase {
    const char* what;
    std::string tree;
    std::string outline;
    std::vector<std::string> problems;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class Refusals : public Import, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NameTheLineAndWhatIsWrongAndChangeNothing) {
    const RefusalCase& c = GetParam();
    root.write(kMenuTreePath, c.tree);
    auto store = openStore();
    std::vector<std::string> before = files();
    OutlineImport result;
    EXPECT_FALSE(import(*store, c.outline, result));
    EXPECT_EQ(result.problems, c.problems);
    EXPECT_EQ(store->lastError, "The outline was refused (" + std::to_string(c.problems.size()) +
                                    (c.problems.size() == 1 ? " problem" : " problems") +
                                    "), nothing changed.");
    EXPECT_TRUE(result.changes.empty());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(versionCount(*store), 0u);
}

const std::string loopTree = sectionOf(rootFolder, joined({F, G})) + sectionOf(F, G) + sectionOf(G, "");

INSTANTIATE_TEST_SUITE_P(
    Outline, Refusals,
    ::testing::Values(
        RefusalCase{"an identifier no catalogue knows and the menu does not hold",
                    sectionOf(rootFolder, U),
                    "Clock <" + U + ">\nMystery <" + Y + ">\n",
                    {"line 2: no catalogue knows " + Y + " and the menu does not hold it"}},
        RefusalCase{"a changed name",
                    sectionOf(rootFolder, U),
                    "Clok <" + U + ">\n",
                    {"line 1: " + U +
                     " is \"Clock\", not \"Clok\" (names are for reading; renaming is not offered)"}},
        RefusalCase{"an application marked as a folder",
                    sectionOf(rootFolder, U),
                    "Clock/ <" + U + ">\n",
                    {"line 1: \"Clock\" (" + U + ") is no folder: take the \"/\" away"}},
        RefusalCase{"a folder put inside itself",
                    loopTree,
                    "Games/ <" + F + ">\n  Puzzles/ <" + G + ">\n    Games/ <" + F + ">\n",
                    {"line 3: folder \"Games\" (" + F + ") would end up inside itself"}},
        RefusalCase{"a new folder holding the folder it stands in",
                    sectionOf(rootFolder, F) + sectionOf(F, ""),
                    "Games/ <" + F + ">\n  New/\n    Games/ <" + F + ">\n",
                    {"line 2: new folder \"New\" would end up inside itself",
                     "line 3: folder \"Games\" (" + F + ") would end up inside itself"}},
        RefusalCase{"the root inside a folder",
                    sectionOf(rootFolder, F) + sectionOf(F, ""),
                    "Games/ <" + F + ">\n  Main Menu/ <" + rootFolder + ">\n",
                    {"line 2: folder \"Main Menu\" (" + rootFolder + ") would end up inside itself"}},
        RefusalCase{"entries under an application",
                    sectionOf(rootFolder, joined({U, V})),
                    "Clock <" + U + ">\n  Notes <" + V + ">\n",
                    {"line 2: under \"Clock\" (line 1), which is no folder"}},
        RefusalCase{
            "entries under a folder marked shown above",
            sectionOf(rootFolder, joined({F, G})) + sectionOf(F, "") + sectionOf(G, F),
            "Games/ <" + F + ">\nPuzzles/ <" + G + ">\n  Games/ (shown above) <" + F + ">\n    Clock <" + U +
                ">\n",
            {"line 4: under \"Games\" (line 3), which is marked (shown above): its entries stand where it "
             "is shown first; take the mark away to list them here"}},
        RefusalCase{
            "entries under a folder whose entries the outline does not show",
            sectionOf(rootFolder, U) + sectionOf(F, V),
            "Clock <" + U + ">\nGames/ <" + F + ">\n  Notes <" + V + ">\n",
            {"line 3: under \"Games\" (line 2), a folder whose entries this outline does not show: it goes "
             "in alone, its entries with it"}},
        RefusalCase{"a folder's entries listed twice",
                    sectionOf(rootFolder, joined({F, G})) + sectionOf(F, "") + sectionOf(G, ""),
                    "Games/ <" + F + ">\n  Clock <" + U + ">\nPuzzles/ <" + G + ">\n  Games/ <" + F +
                        ">\n    Notes <" + V + ">\n",
                    {"line 5: \"Games\"'s entries are listed a second time (first under line 1)"}},
        RefusalCase{
            "entries for a folder whose item line takes none",
            "[" + rootFolder + "]\nItems: " + U + "\n",
            "Clock <" + U + ">\n",
            {"line 1: the item line of \"Main Menu\" has no \"=\" after \"Items\", so the phone reads no "
             "item from it and none can go there"}},
        RefusalCase{
            "a new folder's name with a control character",
            sectionOf(rootFolder, U),
            "Clock <" + U +
                ">\nNew\x01"
                "Folder/\n",
            {"line 2: the new folder's name \"New\\x01Folder\" is no text of one line (UTF-8, no control "
             "characters)"}},
        RefusalCase{
            "a line it cannot read",
            sectionOf(rootFolder, U),
            "Clock\n",
            {"line 1: cannot read \"Clock\": an entry ends with its <identifier>, a new folder is a name and "
             "\"/\""}},
        RefusalCase{
            "every problem, in the order of the lines",
            sectionOf(rootFolder, joined({U, V})),
            "Clok <" + U + ">\n  Notes <" + V + ">\nMystery <" + Y + ">\n",
            {"line 1: " + U + " is \"Clock\", not \"Clok\" (names are for reading; renaming is not offered)",
             "line 2: under \"Clock\" (line 1), which is no folder",
             "line 3: no catalogue knows " + Y + " and the menu does not hold it"}}));

// A name shown escaped is read back only so, at each line that names the entry: where the lines name
// the folder's items in order and where they do not, the first time and once it was asked before.
TEST_F(Import, AnEscapedNameIsReadOnlyAsShownWhereverTheEntryStands) {
    const std::string E = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";
    root.write(kSysRegistryPath, root.read(kSysRegistryPath) + section(E, "Tab\tName", 2));
    const std::string treeBefore = sectionOf(rootFolder, joined({U, E, F})) + sectionOf(F, E);
    const std::string shown = "Tab\\x09Name <" + E + ">\n", raw = "Tab\tName <" + E + ">\n";
    auto refused = [&E](int line) {
        return "line " + std::to_string(line) + ": " + E +
               " is \"Tab\\x09Name\", not \"Tab\tName\" (names are for reading; renaming is not offered)";
    };
    struct {
        std::string outline;
        std::vector<std::string> problems; // none: taken
    } cases[] = {
        {"Clock <" + U + ">\n" + shown + "Games/ <" + F + ">\n  " + shown, {}},
        {shown + "Clock <" + U + ">\nGames/ <" + F + ">\n  " + shown, {}},
        {"Clock <" + U + ">\n" + shown + "Games/ <" + F + ">\n  " + raw, {refused(4)}},
        {"Clock <" + U + ">\n" + raw + "Games/ <" + F + ">\n  " + shown, {refused(2)}},
        {raw + "Clock <" + U + ">\nGames/ <" + F + ">\n  " + raw, {refused(1), refused(4)}},
    };
    for (const auto& c : cases) {
        root.write(kMenuTreePath, treeBefore);
        auto store = openStore();
        OutlineImport result;
        EXPECT_EQ(import(*store, c.outline, result), c.problems.empty()) << c.outline << store->lastError;
        EXPECT_EQ(result.problems, c.problems) << c.outline;
    }
}

TEST_F(Import, AnOutlineOfAMenuThatChangedSinceIsRefusedUnlessForced) {
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) + sectionOf(G, W));
    auto store = openStore();
    std::string outline = exported(*store);
    store->currentFolder = F;
    ASSERT_TRUE(store->addItem(K));
    store->currentFolder = G; // a folder the outline does not show changes nothing for it
    ASSERT_TRUE(store->addItem(K));
    std::vector<std::string> before = files();
    std::size_t versions = versionCount(*store);
    std::string edited = outline;
    edited.replace(edited.find("Clock"), 5, "#lock"); // a comment now: Clock is taken out
    for (bool force : {false, true}) {
        std::istringstream in(edited);
        OutlineImport result;
        result.force = force;
        bool done = store->importOutline(in, result).done;
        EXPECT_EQ(result.changedSince, std::vector<std::string>{"'Games' (" + F + ")"});
        if (!force) {
            EXPECT_FALSE(done);
            EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Stale);
            EXPECT_EQ(store->lastError, "The menu changed since the outline was made, in 'Games' (" + F +
                                            "); nothing changed.");
            EXPECT_EQ(files(), before);
            EXPECT_EQ(versionCount(*store), versions);
            continue;
        }
        ASSERT_TRUE(done) << store->lastError;
        EXPECT_EQ(result.changes,
                  (std::vector<std::string>{"remove Clock from Main Menu", "remove Weather from Games"}));
        EXPECT_EQ(tree(), sectionOf(rootFolder, F) + sectionOf(F, V) + sectionOf(G, joined({W, K})));
    }
}

TEST_F(Import, AnOutlineThatDoesNotSayWhatItWasMadeFromIsRefusedUnlessForced) {
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, V})));
    auto store = openStore();
    std::vector<std::string> before = files();
    for (bool force : {false, true}) {
        std::istringstream in("Notes <" + V + ">\n");
        OutlineImport result;
        result.force = force;
        bool done = store->importOutline(in, result).done;
        if (!force) {
            EXPECT_FALSE(done);
            EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Stale);
            EXPECT_EQ(store->lastError, "The outline does not say what it was made from (its \"# made from\" "
                                        "lines), nothing changed.");
            EXPECT_EQ(files(), before);
            continue;
        }
        ASSERT_TRUE(done) << store->lastError;
        EXPECT_EQ(tree(), sectionOf(rootFolder, V));
    }
}

// Forced, an outline that says nothing of what it was made from speaks for every folder the tree's
// walk opens, not for the root alone: an entry left out of a sub-folder is taken out of it.
TEST_F(Import, AForcedOutlineWithoutSourcesSpeaksForEveryFolderOfTheTree) {
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, F})) + sectionOf(F, joined({V, W})));
    auto store = openStore();
    std::istringstream in("Games/ <" + F + ">\n  Notes <" + V + ">\n");
    OutlineImport result;
    result.force = true;
    ASSERT_TRUE(store->importOutline(in, result).done) << store->lastError;
    EXPECT_EQ(result.changes,
              (std::vector<std::string>{"remove Clock from Main Menu", "remove Radio from Games"}));
    EXPECT_EQ(tree(), sectionOf(rootFolder, F) + sectionOf(F, V));
}

// A plan made before the lock is made again under it when another writer changed the files meanwhile,
// from the outline read once more: the writer lands here while the first reading of the outline ends.
struct ReadAgainCase {
    const char* what;
    bool again;             // the outline can be had a second time
    std::string secondEdit; // what the second reading finds instead of the first; none: the same
    bool done;
    std::string error;
    std::string tree; // afterwards
};

void PrintTo(const ReadAgainCase& c, std::ostream* out) {
    *out << c.what;
}

class ReadsAgain : public Import, public ::testing::WithParamInterface<ReadAgainCase> {};

TEST_P(ReadsAgain, AnOutlinePlannedAgainIsReadAgain) {
    const ReadAgainCase& c = GetParam();
    root.write(kMenuTreePath, sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) + sectionOf(G, W));
    auto store = openStore();
    const std::string first = "Games/ <" + F + ">\n  Notes <" + V + ">\n" + sourcesOf(exported(*store));
    const std::string landed =
        sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) + sectionOf(G, joined({W, K}));
    std::size_t readings = 0;
    OutlineText text = [&](const std::function<void(std::istream&)>& read) {
        if (++readings == 2 && !c.again)
            return false;
        std::istringstream in(readings == 2 && !c.secondEdit.empty() ? c.secondEdit + sourcesOf(first)
                                                                     : first);
        read(in);
        if (readings == 1)
            root.write(kMenuTreePath, landed); // a folder the outline does not show
        return true;
    };
    OutlineImport result;
    EXPECT_EQ(store->importOutline(text, result).done, c.done) << store->lastError;
    EXPECT_EQ(readings, 2u);
    EXPECT_EQ(store->lastError, c.error);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    EXPECT_EQ(tree(), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    Import, ReadsAgain,
    ::testing::Values(
        ReadAgainCase{"the same outline: planned on the files the writer left", true, "", true, "",
                      sectionOf(rootFolder, F) + sectionOf(F, V) + sectionOf(G, joined({W, K}))},
        ReadAgainCase{"an outline that changed meanwhile is refused", true, "Games/ <" + F + ">\n", false,
                      "The outline changed while it was imported, nothing changed.",
                      sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) + sectionOf(G, joined({W, K}))},
        ReadAgainCase{"one that cannot be read now is refused as changed, not for its lines", true,
                      "  Games/ <" + F + ">\n", false,
                      "The outline changed while it was imported, nothing changed.",
                      sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) + sectionOf(G, joined({W, K}))},
        ReadAgainCase{"an outline that cannot be had again changes nothing", false, "", false, "",
                      sectionOf(rootFolder, joined({U, F})) + sectionOf(F, V) +
                          sectionOf(G, joined({W, K}))}));

TEST_F(Import, ManyProblemsAreCutToAScreenful) {
    root.write(kMenuTreePath, sectionOf(rootFolder, U));
    auto store = openStore();
    std::string outline;
    for (int k = 0; k < 30; ++k)
        outline += "Clock\n";
    OutlineImport result;
    EXPECT_FALSE(import(*store, outline, result));
    ASSERT_EQ(result.problems.size(), 21u);
    EXPECT_EQ(result.problems.back(), "... and 10 problems more");
    EXPECT_EQ(store->lastError, "The outline was refused (30 problems), nothing changed.");
}

// The lines of text grouped into blocks: each line at depth with the deeper lines after it.
struct Block {
    std::size_t first, last; // [first, last)
};

std::vector<Block> childBlocks(const MenuOutline& outline, std::size_t parent) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < outline.lines.size(); ++i) {
        if (outline.lines[i].parent != parent)
            continue;
        std::size_t end = i + 1;
        while (end < outline.lines.size() && outline.lines[end].depth > outline.lines[i].depth)
            ++end;
        blocks.push_back({i, end});
    }
    return blocks;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TreeSnapshot snapshotOf(const std::string& text) {
    std::istringstream in(text);
    TreeSnapshot tree;
    tree.read(in);
    return tree;
}

class RandomMenus : public StoreTest {
protected:
    // The number of the newest version kept, 0 for none; the history is the phone's, kept from round
    // to round.
    static long newestVersion(const MenuStore& store) {
        std::vector<MenuVersion> kept = store.versions.list();
        return kept.empty() ? 0 : kept.front().number;
    }
    void lay(const randommenu::Menu& menu) {
        root.write(kSysRegistryPath, menu.sysRegistry);
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath, menu.tree);
    }
};

TEST_F(RandomMenus, AnUneditedOutlineChangesNothing) {
    std::mt19937 random(20260117);
    auto pick = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    for (int round = 0; round < 200; ++round) {
        randommenu::Menu menu = randommenu::make(pick);
        lay(menu);
        auto store = openStore();
        long versions = newestVersion(*store);
        std::ostringstream out;
        ASSERT_TRUE(store->writeOutline(out));
        std::istringstream in(out.str());
        OutlineImport result;
        ASSERT_TRUE(store->importOutline(in, result))
            << store->lastError << "\n"
            << (result.problems.empty() ? "" : result.problems[0]) << "\n"
            << menu.tree;
        EXPECT_TRUE(result.changes.empty()) << result.changes[0] << "\n" << menu.tree;
        EXPECT_EQ(tree(), menu.tree);
        EXPECT_EQ(newestVersion(*store), versions) << menu.tree;
    }
}

TEST_F(RandomMenus, AFolderWhoseLinesAreShuffledHoldsThemInThatOrder) {
    std::mt19937 random(17);
    auto pick = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    for (int round = 0; round < 200; ++round) {
        randommenu::Menu menu = randommenu::make(pick);
        lay(menu);
        auto store = openStore();
        long versions = newestVersion(*store);
        std::ostringstream out;
        ASSERT_TRUE(store->writeOutline(out));
        std::string text = out.str();
        std::istringstream in(text);
        MenuOutline outline;
        std::vector<std::string> problems;
        ASSERT_TRUE(outline.read(in, problems));
        // The folders shown with their entries: the root, and each line that has lines under it or is
        // a folder's first showing.
        std::vector<std::size_t> parents{MenuOutline::npos};
        for (std::size_t i = 0; i < outline.lines.size(); ++i) {
            if (childBlocks(outline, i).size() >= 2)
                parents.push_back(i);
        }
        std::size_t parent = parents[pick(static_cast<unsigned>(parents.size()))];
        std::vector<Block> blocks = childBlocks(outline, parent);
        if (blocks.size() < 2)
            continue;
        std::string folder = parent == MenuOutline::npos ? rootFolder : std::string(outline.lines[parent].id);
        std::vector<Block> shuffled = blocks;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // The text with the blocks in their new order: entry lines are the outline's, in order, after
        // the comments at the top.
        std::vector<std::string> lines = linesOf(text);
        std::size_t head = 0;
        while (lines[head][0] == '#')
            ++head;
        std::vector<std::string> edited(lines.begin(), lines.begin() + static_cast<long>(head));
        std::vector<std::string> wanted;
        std::size_t from = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            for (std::size_t i = from; i < blocks[b].first; ++i)
                edited.push_back(lines[head + i]);
            for (std::size_t i = shuffled[b].first; i < shuffled[b].last; ++i)
                edited.push_back(lines[head + i]);
            wanted.emplace_back(outline.lines[shuffled[b].first].id);
            from = blocks[b].last;
        }
        for (std::size_t i = head + from; i < lines.size(); ++i)
            edited.push_back(lines[i]);
        std::string editedText;
        for (const std::string& line : edited)
            editedText += line + "\n";

        TreeSnapshot before = snapshotOf(menu.tree);
        std::istringstream editedIn(editedText);
        OutlineImport result;
        ASSERT_TRUE(store->importOutline(editedIn, result))
            << store->lastError << "\n"
            << (result.problems.empty() ? "" : result.problems[0]) << "\n"
            << menu.tree << editedText;
        TreeSnapshot after = snapshotOf(tree());
        EXPECT_EQ(MenuOutline::plainItems(after, folder), wanted) << menu.tree << editedText;
        // Every other folder reads the line it read, and the shuffled one keeps what it did not show.
        auto hidden = [](const TreeSnapshot& snapshot, const std::string& id) {
            std::vector<std::string> pieces;
            std::size_t k = snapshot.lineOf(id);
            if (k != TreeSnapshot::npos) {
                ItemLine line{std::string(snapshot.itemLine(k))};
                for (std::size_t p = 0; p < line.size(); ++p) {
                    if (!isCanonicalUuid(line.item(p)))
                        pieces.emplace_back(line.item(p));
                }
            }
            std::sort(pieces.begin(), pieces.end());
            return pieces;
        };
        EXPECT_EQ(hidden(after, folder), hidden(before, folder)) << menu.tree << tree();
        for (const std::string& line : linesOf(menu.tree)) {
            if (sectionline::classify(line) != sectionline::Kind::Header)
                continue;
            std::string id(sectionline::headerId(line));
            if (id == folder)
                continue;
            std::size_t k = before.lineOf(id);
            EXPECT_EQ(after.lineOf(id) == TreeSnapshot::npos, k == TreeSnapshot::npos) << id << "\n"
                                                                                       << tree();
            if (k != TreeSnapshot::npos && after.lineOf(id) != TreeSnapshot::npos) {
                EXPECT_EQ(after.itemLine(after.lineOf(id)), before.itemLine(k)) << id << "\n"
                                                                                << menu.tree << tree();
            }
        }
        if (newestVersion(*store) != versions) {
            ASSERT_TRUE(store->undo());
        }
        EXPECT_EQ(tree(), menu.tree);
    }
}

} // namespace
