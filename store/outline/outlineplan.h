#pragma once

#include "format/itemline.h"
#include "format/kepttext.h"
#include "format/menucatalogues.h"
#include "format/outlinepass.h"
#include "format/sectionline.h"
#include "itemrecords.h"
#include "menuoutline.h"
#include "outlinereader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TreeSnapshot;

// What importing an outline changes, worked out in full before anything is written. The outline
// speaks for the folders it shows with their entries (its sources; without them, those the root
// reaches now): each of them is to hold the entries on the lines under it, in their order, the root
// those at the left margin. A folder shown twice speaks at the line that is not marked shown above (of
// several, the one with lines under it). Every other folder keeps its items, and so does one that the
// outline no longer shows with its entries.
//
// What the outline cannot show stays: a piece that is no plain identifier goes on standing after the
// kept entry it stood after (in front, when none of those is kept); a folder whose items do not change
// keeps its item line byte for byte, a changed one keeps the bytes of every piece it keeps
// (ItemLine::arrange); an entry that stands twice in a folder keeps its first pieces first.
//
// The plan takes the outline's lines as they are read (OutlineVisitor), folder by folder: a folder
// whose lines name its items as they stand is let go once its lines end, so that an outline of a
// large menu that changes little costs little more than the tree.
class OutlinePlan : public OutlineVisitor {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Counts {
        std::size_t moves = 0; // to another folder, or to another place in the same one
        std::size_t additions = 0;
        std::size_t removals = 0;
        std::size_t newFolders = 0;
        std::size_t total() const { return moves + additions + removals + newFolders; }
    };

    // A plan on tree, with store's catalogues for names and kinds; tree must stay as it is while the
    // plan lives. The outline's lines are handed to it in order (line, source), then finish.
    OutlinePlan(const MenuCatalogues& catalogues, const TreeSnapshot& tree);
    OutlinePlan(const OutlinePlan&) = delete;
    OutlinePlan& operator=(const OutlinePlan&) = delete;

    void line(const MenuOutline::Line& line) override;
    void source(std::string_view folder, std::string_view digest) override;
    // The outline ended: what stands open is complete.
    void finish();

    // Whether the outline said what it was made from.
    bool hasSources() const { return hasSources_; }
    // The folders whose item line in tree is not the one the outline was made from, in the order of
    // its sources (empty when it names none).
    const std::vector<std::string>& changedSince() const { return changedSince_; }

    // Checks the outline against the tree and works the change out. False, with a line for each
    // problem ("line 4: ..."), in the order of the outline's lines, when it is refused: an identifier
    // that no catalogue knows and the menu does not hold, a name that is not the entry's, a folder
    // that would end up inside itself, lines under an entry that is no folder, under a folder marked
    // shown above, under one whose entries the outline does not show, or a second time under one
    // folder, a new folder's name that is no text of one line, lines for a folder whose item line
    // takes no items.
    bool make(std::vector<std::string>& problems);

    // What the change does, one line each ("move Alarm from Tools to Main Menu, position 2"): folder
    // by folder in the order of the outline, each by the positions of its new item line; removals
    // last.
    const std::vector<std::string>& changes() const { return changes_; }
    const Counts& counts() const { return counts_; }
    // The names of the folders to create, in the order of their lines.
    const std::vector<std::string>& newFolderNames() const { return newFolderNames_; }
    // The edits of the tree that make the change, the new folders taking newIds in that order.
    OutlineEdits edits(const std::vector<std::string>& newIds) const;

private:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    // A line under a folder whose items may change, as its slot needs it.
    struct Child {
        std::string_view id;             // an entry's, kept; empty for a new folder
        std::uint32_t newFolder = kNone; // a new folder: which one
        std::size_t number = 0;          // the line's number
    };
    // One place on a folder's new item line.
    struct Slot {
        enum class Kind { Kept, Id, NewFolder };
        Kind kind = Kind::Kept;
        std::size_t position = npos;  // Kept: the piece's position on the old line
        std::string_view id;          // Id: the line's
        std::size_t newFolder = npos; // NewFolder: which one
        std::size_t line = npos;      // the number of the line it stands for; npos for a piece not shown
    };
    // A folder the outline speaks for whose items change: what it is to hold.
    struct Holder {
        std::string_view id;             // empty for a new folder; kept, or rootFolder
        std::size_t number = npos;       // its number in the tree (folderNumber)
        std::uint32_t newFolder = kNone; // a new folder: which one
        std::size_t line = 0;            // the number of the line it is shown at; 0 for the root
        std::vector<Child> children;
        std::vector<std::string_view> oldItems; // the items of the line it reads now, in the tree
        std::vector<bool> keptOld;              // per old item: whether a slot keeps it
        std::vector<Slot> slots;
    };
    // A line whose lines under it are being read.
    struct Open {
        enum class Role { Root, Candidate, NewFolder, NoFolder, RootAgain, ShownAbove };
        Role role = Role::Root;
        // An entry's identifier, a copy: the line it stands on is gone once it is handed over.
        char idBytes[sectionline::kIdLength] = {};
        std::size_t idSize = 0;
        std::string_view id() const { return {idBytes, idSize}; }
        void setId(std::string_view text) {
            idSize = std::min(text.size(), sizeof idBytes);
            std::copy_n(text.data(), idSize, idBytes);
        }
        std::size_t number = npos; // its folder's number in the tree
        std::size_t line = 0;      // its line's number; 0 for the root
        std::uint32_t newFolder = kNone;
        bool hasChildren = false;
        bool collecting = false; // it is the line its folder speaks at: its lines are looked at
        // Its lines no longer name the identifiers of its item line in the store's own form, one by one:
        // they are kept, and the plan for it is worked out when they end.
        bool diverged = false;
        // While not diverged: the identifiers of the tree's line, as the snapshot numbers them, and how
        // many of them the lines named so far.
        const std::uint32_t* lineIds = nullptr;
        std::size_t lineIdCount = 0;
        std::size_t matched = 0;
        std::vector<std::size_t> numbers; // while not diverged: the lines that named them
        std::vector<Child> children;      // once diverged: every line under it
    };
    // Where a folder the tree numbers is shown: its first line that may speak for it, and the first
    // of those with lines under it.
    struct Place {
        std::uint32_t first = kNone;
        std::uint32_t chosen = kNone;
        std::uint32_t chosenChild = kNone; // the first line under chosen
    };
    // A problem met on the way, kept until the outline is known whole: which check found it orders
    // those of one line.
    struct Found {
        std::size_t number;
        int check;
        std::string what;
    };
    enum Check { kEntries, kParents, kHolders };
    // A line with lines under it beside the first one its folder has.
    struct Again {
        std::string id;
        std::size_t number; // its folder's
        std::size_t line;
        std::size_t firstChild;
    };
    // An entry no catalogue knows: whether the menu holds it is known only at the end.
    struct Unknown {
        std::string_view id;    // kept
        std::string_view label; // kept
        std::size_t number;
    };

    void note(std::size_t number, int check, const std::string& what);
    std::string lineName(std::string_view id, std::size_t number) const;
    // Checks an entry's label against its record; whether it is marked shown above.
    bool checkLabel(std::size_t number, std::string_view id, std::string_view label,
                    const MenuOutline::Shown& entry);
    // Whether label is one that record's entry may bear, with folder and shownAbove as it says; false
    // also when record's name is not shown as it is (asItIs, MenuOutline::shownAsItIs), which
    // checkLabel then works out in full.
    static bool labelAsRecordShows(std::string_view label, const RegistryView& record, bool asItIs,
                                   bool& shownAbove);
    // Whether the name of the record of identifier number id (npos: one the tree does not number) is
    // shown as it is; asked once an identifier.
    bool nameShownAsItIs(std::size_t id, const RegistryView& record);
    // Whether an entry line with id under parent names the next identifier of the tree's line that
    // parent's lines are matched against.
    bool namesNext(const Open& parent, std::string_view id) const;
    Place& placeOf(std::size_t number, std::string_view id);
    // Opens line; id is its identifier's number in the tree (idNumber), npos for none.
    void openLine(const MenuOutline::Line& line, std::size_t id, bool folder, bool shownAbove,
                  std::uint32_t newFolder);
    // Takes line under parent, whose first line it may be (firstChild is then asked first); named says
    // namesNext.
    void takeChild(Open& parent, const MenuOutline::Line& line, std::uint32_t newFolder, bool named);
    void firstChild(Open& parent, std::size_t number);
    void close(Open& open);
    void closeTo(std::size_t depth);
    // Starts looking at parent's lines against item line k of the tree (npos: none).
    void startMatching(Open& parent, std::size_t k);
    // The identifier parent's item line has at place, if its text is in the store's form that far.
    std::string_view idAt(const Open& parent, std::size_t place) const;
    // The number in the tree of a source's folder (folderNumber).
    std::size_t numberOfSource(std::string_view folder);
    void speak(std::string_view folder);
    bool speaksFor(std::size_t number, std::string_view id) const;
    // Whether the folders the outline speaks for hold id now; worked out at the first question.
    bool inTree(std::string_view id);
    void checkDeferred();
    void holdersShownAlone();
    // Works out holder's slots from its lines; false when it keeps its line as it is.
    bool fill(Holder& holder);
    void placeHidden(Holder& holder, const std::vector<bool>& plain, const std::vector<Slot>& shown);
    Slot freshSlot(const Child& child) const;
    void indexHolders();
    void checkNesting();
    void describe();
    // Per slot of holder: whether it is a kept entry that moved within the folder.
    static std::vector<bool> movedWithin(const Holder& holder);
    // Writes item line k anew for the folders that read it, in edits.
    void editLine(std::size_t k, const std::vector<std::string>& newIds, OutlineEdits& edits) const;
    std::size_t lineOf(const Holder& holder) const;
    // Whether the folder key reaches target through the new items (itself included).
    bool reaches(std::string_view from, std::string_view target) const;
    void itemKeys(std::string_view key, std::vector<std::string_view>& keys) const;
    bool isFolderKey(std::string_view key) const;
    std::string_view keyOf(const Holder& holder) const;
    // The holder of the folder key, npos for a folder whose items do not change.
    std::size_t holderOf(std::string_view key) const;
    std::string_view slotKey(const Holder& holder, const Slot& slot) const;
    std::string_view newFolderKey(std::size_t newFolder) const { return newFolderKeys_[newFolder]; }
    std::string itemName(const Holder& holder, const Slot& slot) const;
    std::string holderName(const Holder& holder) const;
    std::vector<ItemLine::Element> elementsOf(const Holder& holder,
                                              const std::vector<std::string>& newIds) const;

    MenuCatalogues catalogues_;
    const TreeSnapshot& tree_;
    // The records of the tree's identifiers, and per identifier whether its name is shown as it is
    // (kUnasked until asked): most entries stand in the menu many times, and the outline's lines name
    // each by the tree's number as they are matched.
    ItemRecords records_;
    static constexpr std::uint8_t kUnasked = 0, kAsItIs = 1, kEscaped = 2;
    std::vector<std::uint8_t> namesAsItIs_;
    KeptText kept_;          // the text of the lines held: those of folders that change, of new folders
    std::vector<Open> open_; // the root, then each line down to the one read last; kept for reuse
    std::size_t openCount_ = 0;
    std::vector<Place> places_; // per folder the tree numbers
    // The folders' numbers in the order of their first lines that may speak for them, kNone for one
    // the tree does not number, and how far the sources have come through them.
    std::vector<std::uint32_t> firstShown_;
    std::size_t nextShown_ = 0;
    std::unordered_map<std::string, Place> otherPlaces_;
    std::vector<Again> again_;
    std::vector<Unknown> unknown_;
    std::vector<std::string> newFolderNames_;
    // A new folder's key: a line feed stands in no piece of an item line, so it meets no item's.
    std::vector<std::string> newFolderKeys_;
    bool hasSources_ = false;
    std::vector<std::string> changedSince_;
    // The folders the outline speaks for: those with a header by their number in the tree, the rest by
    // their identifier.
    std::vector<bool> speaksForNumbered_;
    std::unordered_set<std::string> speaksForOthers_;
    // The plain identifiers of those folders now, views of the tree.
    std::optional<std::unordered_set<std::string_view>> inTree_;
    std::vector<Holder> holders_; // the root first when it changes, then in the order of their lines
    std::vector<Found> found_;    // checks of the whole outline
    std::vector<Found> foundInFill_;
    std::unordered_map<std::size_t, std::size_t> holderByNumber_;
    std::unordered_map<std::size_t, std::size_t> holderOfNewFolder_;
    std::unordered_map<std::string_view, std::size_t> holderOfOthers_;
    std::vector<std::string> changes_;
    Counts counts_;
};
