/*
 * Writes registry files under a test root and checks what AppRegistry makes of them: its records,
 * its log, its AutoRun list and its lookups. The constructor already loads, so a test puts the
 * file in the wanted state first and then builds the registry. A table of cases covers the record
 * lines, and the tests after it cover AutoRun, a missing file, searching, a large file and reading
 * again. They share the fixture's root and its log, which takeLog() hands over.
 */
#include "format/appregistry.h"
#include "storetest.h"

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// The path as the phone knows it. root.write() takes it in this form, while root.at(path) gives
// the real file name that AppRegistry opens and logs.
const std::string path = "/usr/SYSqtapp/am/SysRegistry";

// What one stored record must hold, in the order the file completes the records.
struct Loaded {
    std::string uuid, name;
    int type;
};

struct LoadCase {
    const char* what;
    std::string file;
    std::vector<Loaded> entries;
    // One dot for each record stored, with the messages about bad types between them in the order
    // they arise.
    std::string log; // between "Reading <path>" and "ok\n"
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside LoadCase. Failures
// then show the case's name and not its raw members.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.what;
}

// The fixture serves both TEST_P and TEST_F. A TEST_F has no parameter, so GetParam() must not be
// called there.
class RegistryLoad : public StoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(RegistryLoad, StoresCompleteRecords) {
    const LoadCase& c = GetParam();
    root.write(path, c.file);
    AppRegistry registry(root.at(path));
    EXPECT_EQ(takeLog(), "Reading " + root.at(path) + c.log + "ok\n");
    // These two sizes are asserted, not just expected, because the loop below indexes
    // registry.entries by the expected count.
    ASSERT_EQ(registry.count, static_cast<int>(c.entries.size()));
    ASSERT_EQ(registry.entries.size(), c.entries.size());
    EXPECT_EQ(registry.empty, c.entries.empty() ? 1 : 0);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(registry.entries[i].uuid, c.entries[i].uuid) << i;
        EXPECT_EQ(registry.entries[i].name, c.entries[i].name) << i;
        EXPECT_EQ(registry.entries[i].type, c.entries[i].type) << i;
    }
}

// A record is stored once a header, a non-empty name and a type from 1 up have been seen, in
// either order of name and type. A name still pending outlives its section: "Orphan" waits under
// U, the header of V follows, and "Type = 5" completes {V, "Orphan", 5}. Just the first digit of a
// type counts, so 12 gives 1, and a letter is reported without undoing an earlier good type. Lines
// end at the line feed alone, which leaves "Clock\r" in a CRLF file. "Name =  Spaced" loses the
// prefix with its one blank and keeps the second.
INSTANTIATE_TEST_SUITE_P(
    AppRegistry, RegistryLoad,
    ::testing::Values(
        LoadCase{"name then type",
                 "[" + U + "]\nIcon = clock.g\nName = Clock\nType = 2\n",
                 {{U, "Clock", 2}},
                 "."},
        LoadCase{"two digits give the first", section(U, "Clock", 12), {{U, "Clock", 1}}, "."},
        LoadCase{"type 0 stores nothing", section(U, "Clock", 0), {}, ""},
        LoadCase{"letter type is reported",
                 "[" + U + "]\nName = Clock\nType = x\n",
                 {},
                 "Convert type to integer failed, " + U + "\n"},
        LoadCase{"letter after a good type keeps the record",
                 "[" + U + "]\nType = 3\nType = x\nName = Clock\n",
                 {{U, "Clock", 3}},
                 "Convert type to integer failed, " + U + "\n."},
        LoadCase{"CRLF keeps the carriage return in the name",
                 "[" + U + "]\r\nName = Clock\r\nType = 1\r\n",
                 {{U, "Clock\r", 1}},
                 "."},
        LoadCase{"type before name, second name ignored",
                 "[" + U + "]\nType = 4\nName = First\nName = Second\n",
                 {{U, "First", 4}},
                 "."},
        LoadCase{"pending name carried into the next section",
                 "[" + U + "]\nName = Orphan\n[" + V + "]\nType = 5\nName = Own\n",
                 {{V, "Orphan", 5}},
                 "."},
        LoadCase{"lines before the first header are ignored",
                 "Name = Early\nType = 2\n" + section(U, "Clock", 2),
                 {{U, "Clock", 2}},
                 "."},
        LoadCase{"short bracketed line is no header", "[abc]\nName = A\nType = 2\n", {}, ""},
        LoadCase{"header with trailing text",
                 "[" + U + "] trailing\nName = Clock\nType = 2\n",
                 {{U, "Clock", 2}},
                 "."},
        LoadCase{"empty name stores nothing", "[" + U + "]\nName = \nType = 1\n", {}, ""},
        LoadCase{"name line too short for a value", "[" + U + "]\nName\nType = 1\n", {}, ""},
        LoadCase{"duplicates both stored",
                 section(U, "First", 2) + section(U, "Second", 3),
                 {{U, "First", 2}, {U, "Second", 3}},
                 ".."},
        LoadCase{
            "last line without a line feed", "[" + U + "]\nName = Clock\nType = 2", {{U, "Clock", 2}}, "."},
        LoadCase{"empty file", "", {}, ""},
        LoadCase{
            "no blanks around the equals sign", "[" + U + "]\nName=Alpha\nType=2\n", {{U, "Alpha", 2}}, "."},
        LoadCase{"blanks on one side or more of them",
                 "[" + U + "]\r\nType  =  3\r\nName =Alpha\r\n",
                 {{U, "Alpha\r", 3}},
                 "."},
        LoadCase{"a record without blanks lends its name to no other",
                 "[" + U + "]\nName=Alpha\nType=2\n[" + V + "]\nType = 3\nName = Beta\n",
                 {{U, "Alpha", 2}, {V, "Beta", 3}},
                 ".."},
        LoadCase{"the store's own form keeps a blank after its prefix",
                 "[" + U + "]\nName =  Spaced\nType = 2\n",
                 {{U, " Spaced", 2}},
                 "."}));

// SysRegistry ends with "[AutoRun]" and its "Apps" line: the applications the phone starts itself.
// No 38-byte header opens that section, so the records read exactly as they would without it.
TEST_F(RegistryLoad, AutoRunListsTheAppsLineAndLeavesTheRecordsAlone) {
    // The list is split at semicolons, blanks around an identifier and the final carriage return
    // are dropped, and empty parts vanish, so "V; W ;;X" gives three entries. "[AutoRun]" does not
    // end a pending record: "Type = 2" after it still completes "Lone". A real record header does
    // end the AutoRun section, so the "Apps" line after the Radio record is not taken. "AppsList"
    // shows that the whole key has to match.
    struct {
        const char* what;
        std::string file;
        std::vector<std::string> autoRun;
        std::vector<Loaded> entries;
    } cases[] = {
        {"as the phone ends SysRegistry",
         section(U, "Clock", 2) + "[AutoRun]\r\nApps = " + V + "; " + W + " ;;" + X + "\r\n",
         {V, W, X},
         {{U, "Clock", 2}}},
        {"no blanks, and a record left pending before it completes after it",
         "[" + U + "]\nName = Lone\n[AutoRun]\nApps=" + V + "\nType = 2\n",
         {V},
         {{U, "Lone", 2}}},
        {"only the section's first Apps line",
         "[AutoRun]\nAppsList = " + U + "\nApps = " + V + "\nApps = " + W + "\n",
         {V},
         {}},
        {"an Apps line outside the section",
         "Apps = " + U + "\n[AutoRun]\n" + section(V, "Radio", 3) + "Apps = " + W + "\n",
         {},
         {{V, "Radio", 3}}},
        {"no AutoRun section", section(U, "Clock", 2), {}, {{U, "Clock", 2}}},
    };
    for (const auto& c : cases) {
        root.write(path, c.file);
        AppRegistry registry(root.at(path));
        EXPECT_EQ(registry.autoRun, c.autoRun) << c.what;
        ASSERT_EQ(registry.entries.size(), c.entries.size()) << c.what;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(registry.entries[i].uuid, c.entries[i].uuid) << c.what;
            EXPECT_EQ(registry.entries[i].name, c.entries[i].name) << c.what;
            EXPECT_EQ(registry.entries[i].type, c.entries[i].type) << c.what;
        }
    }
    // The first load has an Apps line to read and the second finds no file, so a list left over
    // from the first would show here.
    root.write(path, "[AutoRun]\nApps = " + U + "\n");
    AppRegistry registry(root.at(path));
    unlink(root.at(path).c_str());
    registry.load();
    EXPECT_TRUE(registry.autoRun.empty()) << "a load starts afresh";
}

// No file is written, so the load in the constructor cannot open it. That is logged and leaves a
// usable, empty registry; the "Reading" line does not appear.
TEST_F(RegistryLoad, MissingFileGivesAnEmptyCatalogue) {
    AppRegistry registry(root.at(path));
    EXPECT_EQ(takeLog(), "Open " + root.at(path) + " failed.\n");
    EXPECT_EQ(registry.count, 0);
    EXPECT_EQ(registry.empty, 1);
    RegistryEntry entry;
    EXPECT_FALSE(registry.find(U, entry));
}

TEST_F(RegistryLoad, FindReturnsTheFirstRecordAndLeavesMissesAlone) {
    root.write(path, section(U, "First", 2) + section(V, "Other", 3) + section(U, "Second", 4));
    AppRegistry registry(root.at(path));
    RegistryEntry entry;
    ASSERT_TRUE(registry.find(U, entry));
    EXPECT_EQ(entry.name, "First");
    EXPECT_EQ(entry.type, 2);

    // Filled beforehand so that a miss which wrote to its output, even just to clear it, would be
    // noticed.
    RegistryEntry untouched{"keep", "me", 7};
    // A 38-byte header less its two brackets leaves 36 characters, so 35 is an identifier short of
    // its last one.
    EXPECT_FALSE(registry.find(U.substr(0, 35), untouched)) << "a prefix is not the identifier";
    EXPECT_FALSE(registry.find(W, untouched));
    EXPECT_EQ(untouched.uuid, "keep");
    EXPECT_EQ(untouched.name, "me");
    EXPECT_EQ(untouched.type, 7);

    // lookup() has to keep the same rules as find(): the first record wins, and only the whole
    // identifier matches. A miss is an empty optional.
    std::optional<RegistryView> seen = registry.lookup(U);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "First");
    EXPECT_EQ(seen->type, 2);
    EXPECT_FALSE(registry.lookup(U.substr(0, 35)));
    EXPECT_FALSE(registry.lookup(W));
}

// A catalogue far larger than a read block, of identifiers that differ only in their last bytes (as
// generated ones do), some of them repeated: every record is stored whole across the blocks' ends, and
// every identifier leads to its first record.
TEST_F(RegistryLoad, ALargeCatalogueKeepsEveryRecordAndFindsTheFirstOfEach) {
    // The fixed part has 24 characters and the number 12 hex digits, which makes 36, and the
    // buffer's 37th byte takes the terminating NUL.
    auto idOf = [](int n) {
        char id[37];
        std::snprintf(id, sizeof id, "7e1a00f0-5eed-40f0-8000-%012x", n);
        return std::string(id);
    };
    const int kRecords = 30000; // about 1.5 MB: several blocks
    std::string file;
    std::vector<Loaded> expected;
    for (int n = 0; n < kRecords; ++n) {
        // Every seventh record repeats the identifier of one well before it, under another name.
        int idNumber = n % 7 == 6 ? n / 2 : n;
        // The type stays within 1 to 9, because 0 would store nothing and a second digit would be
        // dropped. The name carries n, which tells apart records that share an identifier.
        Loaded record{idOf(idNumber), "Folder " + std::to_string(n), 1 + n % 9};
        file += section(record.uuid, record.name, record.type);
        expected.push_back(record);
    }
    root.write(path, file);
    AppRegistry registry(root.at(path));
    // One dot for each of the records, the repeated identifiers included, so none is merged or
    // skipped while loading.
    EXPECT_EQ(takeLog(), "Reading " + root.at(path) + std::string(kRecords, '.') + "ok\n");
    ASSERT_EQ(registry.entries.size(), expected.size());
    std::size_t index = 0;
    // Walks the entries in file order through the range's own views, where the other tests index.
    // The index has moved on by the time a failure prints it, so the printed number counts from
    // one.
    for (RegistryRecordView record : registry.entries) {
        const Loaded& want = expected[index++];
        ASSERT_EQ(record.uuid, want.uuid) << index;
        ASSERT_EQ(record.name, want.name) << index;
        ASSERT_EQ(record.type, want.type) << index;
    }
    for (int n = 0; n < kRecords; ++n) {
        // These numbers have no record "Folder n" under their own identifier. Record 6 is stored
        // under 3 (6 / 2), and identifier 6 first turns up at record 13 (13 / 2), so its first
        // name is "Folder 13". For the other numbers a repeat comes at 2n or 2n + 1, after record
        // n itself.
        if (n % 7 == 6)
            continue;
        std::optional<RegistryView> seen = registry.lookup(idOf(n));
        ASSERT_TRUE(seen) << n;
        EXPECT_EQ(seen->name, "Folder " + std::to_string(n)) << "the first record of " << n;
    }
    // One past the highest number used, so this identifier differs from stored ones only in its
    // last digits.
    EXPECT_FALSE(registry.lookup(idOf(kRecords)));
    EXPECT_FALSE(registry.lookup(idOf(1) + "0")) << "an identifier and more is not the identifier";
}

// Loads three times on one object: the old file in the constructor, then the new one, then none.
// Each load must drop the earlier records from the search as well as from the count, and a file
// that cannot be opened empties the registry too.
TEST_F(RegistryLoad, ReloadReplacesTheContents) {
    root.write(path, section(U, "Old", 2));
    AppRegistry registry(root.at(path));
    root.write(path, section(V, "New", 3));
    registry.load();
    RegistryEntry entry;
    EXPECT_FALSE(registry.find(U, entry));
    ASSERT_TRUE(registry.find(V, entry));
    EXPECT_EQ(entry.name, "New");
    EXPECT_EQ(registry.count, 1);
    unlink(root.at(path).c_str());
    registry.load();
    EXPECT_EQ(registry.count, 0);
    EXPECT_EQ(registry.empty, 1);
    EXPECT_FALSE(registry.find(V, entry));
}

// A long-lived store asks its catalogues to refresh before each change: each reads its file again only
// when it is no longer the file it read.
TEST_F(RegistryLoad, RefreshReadsAgainOnlyAChangedFile) {
    // The renamed file holds the same bytes and still has to be read again, so equal contents are
    // not enough to skip reading. "removed" must stay the last case, because the check after the
    // loop needs the file to be gone.
    struct {
        const char* what;
        std::function<void(const PhoneRoot&)> change;
        bool reloads;
        int count; // records afterwards
    } cases[] = {
        {"nothing changed", [](const PhoneRoot&) {}, false, 1},
        {"replaced by a rename, the same bytes",
         [](const PhoneRoot& r) {
             r.write(path + ".new", section(U, "Old", 2));
             rename(r.at(path + ".new").c_str(), r.at(path).c_str());
         },
         true, 1},
        {"appended to in place",
         [](const PhoneRoot& r) { r.write(path, section(U, "Old", 2) + section(V, "New", 3)); }, true, 2},
        {"removed", [](const PhoneRoot& r) { unlink(r.at(path).c_str()); }, true, 0},
    };
    for (const auto& c : cases) {
        root.write(path, section(U, "Old", 2));
        AppRegistry registry(root.at(path));
        // Discards the messages of the constructor's load, so that the log checked below comes
        // from refresh() alone.
        takeLog();
        c.change(root);
        EXPECT_EQ(registry.refresh(), c.reloads) << c.what;
        EXPECT_EQ(registry.count, c.count) << c.what;
        // Reading again leaves a trace in the log even when the file is gone, as the failed open
        // is logged. An empty log therefore means that no load was tried.
        EXPECT_EQ(takeLog().empty(), !c.reloads) << c.what;
        // The refresh before must have noted the state it found, absence included, or a removed
        // file would be loaded anew on each call.
        EXPECT_FALSE(registry.refresh()) << c.what << ": read once";
    }
    // The last case removed the file, so this registry starts from a missing one.
    AppRegistry missing(root.at(path));
    root.write(path, section(V, "New", 3));
    EXPECT_TRUE(missing.refresh()) << "a file that was not there and is now";
    EXPECT_EQ(missing.count, 1);
}

} // namespace
