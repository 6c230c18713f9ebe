/*
 * Checks the list of changes that changesBetween finds between two states of a menu. Each case
 * spells both states as short strings, which sections and records turn into a MenuState. The
 * changes found are turned back into short strings by said and compared as a whole list, so their
 * order counts as well as their content. Names come from the system lookup or from the records of
 * the states.
 */
#include "format/menucatalogues.h"
#include "history/versionchanges.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// A menu written short: "root=a,b|g=c" for the root holding a and b and folder g holding c.
std::vector<TreeSection> sections(const std::string& text) {
    std::vector<TreeSection> parsed;
    std::istringstream folders(text);
    for (std::string folder; std::getline(folders, folder, '|');) {
        TreeSection section;
        // Each folder needs its equals sign, even an empty one: "g=" gives a section g without
        // items, while a text without the sign would be taken as both folder and item.
        std::size_t equals = folder.find('=');
        section.folder = folder.substr(0, equals);
        if (section.folder == "root")
            section.folder = rootFolder;
        std::istringstream items(folder.substr(equals + 1));
        for (std::string item; std::getline(items, item, ',');)
            section.items.push_back(item);
        parsed.push_back(section);
    }
    return parsed;
}

// UserRegistry written short: "g:Games:1,n:Notes:3".
std::vector<RegistryEntry> records(const std::string& text) {
    std::vector<RegistryEntry> parsed;
    std::istringstream in(text);
    for (std::string record; std::getline(in, record, ',');) {
        // The name is what lies between the first and the last colon, so it may hold colons
        // itself. For "g:Games:1" these are at 1 and 7, which gives the five characters of Games
        // and the type 1.
        std::size_t first = record.find(':'), last = record.rfind(':');
        parsed.push_back({record.substr(0, first), record.substr(first + 1, last - first - 1),
                          std::stoi(record.substr(last + 1))});
    }
    return parsed;
}

// The position is written only where the item has a place in the later menu, so removals and
// renames go without one.
std::string said(const VersionChange& change) {
    using Kind = VersionChange::Kind;
    std::string at = " @" + std::to_string(change.position);
    switch (change.kind) {
    case Kind::Moved:
        return "moved " + change.name + " " + change.fromName + ">" + change.toName + at;
    case Kind::Added:
        return "added " + change.name + " " + change.toName + at;
    case Kind::Removed:
        return "removed " + change.name + " " + change.fromName;
    case Kind::MadeFolder:
        // A made folder that no folder holds has an empty to, and so neither a holder's name nor a
        // position to show.
        return "made " + change.name + " " + (change.to.empty() ? "-" : change.toName + at);
    case Kind::RenamedFolder:
        return "renamed " + change.oldName + ">" + change.name;
    }
    return "?";
}

struct Case {
    const char* what;
    const char* treeBefore;
    const char* recordsBefore;
    const char* treeAfter;
    const char* recordsAfter;
    std::vector<std::string> expected;
};

const char* const kRecords = "g:Games:1,t:Tools:1,n:Notes:3";

// Positions count from 0 in the later menu. Going from a,b,c,d to b,c,d,a, the items b, c and d
// keep their order, so a alone moved, to position 3. In a swap either item could be called the
// moved one, and the case fixes it as b. An item without a record, such as x, goes by its
// identifier. Renaming n gives no change, as only folders' renames are listed. A removed folder's
// name has to come from the earlier records, since the later ones may lack it.
const Case kCases[] = {
    {"nothing changed", "root=c,g|g=n", kRecords, "root=c,g|g=n", kRecords, {}},
    {"an item moved into another folder",
     "root=c,g|g=n",
     kRecords,
     "root=g|g=n,c",
     kRecords,
     {"moved Clock Main Menu>Games @1"}},
    {"an item added and another removed",
     "root=c,g|g=n",
     kRecords,
     "root=c,g,x|g=",
     kRecords,
     {"added x Main Menu @2", "removed Notes Games"}},
    {"one item taken to the end is the one that moved",
     "root=a,b,c,d",
     "",
     "root=b,c,d,a",
     "",
     {"moved a Main Menu>Main Menu @3"}},
    {"two items swapped: one of them moved",
     "root=a,b",
     "",
     "root=b,a",
     "",
     {"moved b Main Menu>Main Menu @0"}},
    {"a folder made in the root is made, not added",
     "root=c,g|g=n",
     kRecords,
     "root=c,g,m|g=n|m=",
     "g:Games:1,t:Tools:1,n:Notes:3,m:Music:1",
     {"made Music Main Menu @2"}},
    {"a folder made that no folder holds",
     "root=c",
     kRecords,
     "root=c|m=",
     "g:Games:1,t:Tools:1,n:Notes:3,m:Music:1",
     {"made Music -"}},
    {"a folder renamed and an application's record renamed",
     "root=g",
     kRecords,
     "root=g",
     "g:Play:1,t:Tools:1,n:Jottings:3",
     {"renamed Games>Play"}},
    {"a made folder taken back is removed under its old name",
     "root=c,m|m=",
     "m:Music:1",
     "root=c",
     "",
     {"removed Music Main Menu"}},
    {"an item that stood twice loses one",
     "root=c,n,c",
     kRecords,
     "root=n,c",
     kRecords,
     {"removed Clock Main Menu"}},
    {"an item that stood twice loses its last",
     "root=c,n,c",
     kRecords,
     "root=c,n",
     kRecords,
     {"removed Clock Main Menu"}},
    {"a folder's section gone: its items left the menu",
     "root=g|g=n|t=c",
     kRecords,
     "root=g|g=n",
     kRecords,
     {"removed Clock Tools"}},
    {"items moved both ways between two folders, in after's order",
     "root=g,t|g=n|t=c",
     kRecords,
     "root=g,t|g=c|t=n",
     kRecords,
     {"moved Clock Tools>Games @0", "moved Notes Games>Tools @0"}},
    {"an item named by a system catalogue before UserRegistry",
     "root=g",
     "g:Games:1,s:Mine:1",
     "root=g,s",
     "g:Games:1,s:Mine:1",
     {"added Settings Main Menu @1"}},
};

// c is an application of SysRegistry, s one of its folders; the rest only UserRegistry names.
bool system(const std::string& id, RegistryEntry& entry) {
    // The record in the cases calls s "Mine", so the expected "Settings" shows that this answer
    // goes first. For other identifiers entry is left untouched and false sends the search on to
    // the records.
    if (id == "c")
        entry = {"c", "Clock", 2};
    else if (id == "s")
        entry = {"s", "Settings", 1};
    else
        return false;
    return true;
}

TEST(VersionChanges, SaysWhatTurnedOneMenuIntoTheOther) {
    for (const Case& c : kCases) {
        MenuState before{sections(c.treeBefore), records(c.recordsBefore)};
        MenuState after{sections(c.treeAfter), records(c.recordsAfter)};
        std::vector<std::string> listed;
        for (const VersionChange& change : changesBetween(before, after, system))
            listed.push_back(said(change));
        // A mismatch does not stop the loop, so one run reports each failing case by its name.
        EXPECT_EQ(listed, c.expected) << c.what;
    }
}

} // namespace
