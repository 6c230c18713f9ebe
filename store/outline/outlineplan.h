#pragma once

#include "format/itemline.h"
#include "format/menucatalogues.h"
#include "format/outlinepass.h"
#include "menuoutline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
class OutlinePlan {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Counts {
        std::size_t moves = 0; // to another folder, or to another place in the same one
        std::size_t additions = 0;
        std::size_t removals = 0;
        std::size_t newFolders = 0;
        std::size_t total() const { return moves + additions + removals + newFolders; }
    };

    // A plan for outline on tree, with store's catalogues for names and kinds; the three must stay as
    // they are while it lives.
    OutlinePlan(const MenuCatalogues& catalogues, const TreeSnapshot& tree, const MenuOutline& outline);

    // The folders whose item line in tree is not the one the outline was made from, in the order of
    // its sources (empty when it names none).
    std::vector<std::string> changedSince() const;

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
    std::vector<std::string> newFolderNames() const;
    // The edits of the tree that make the change, the new folders taking newIds in that order.
    OutlineEdits edits(const std::vector<std::string>& newIds) const;

private:
    // One place on a folder's new item line.
    struct Slot {
        enum class Kind { Kept, Id, NewFolder };
        Kind kind = Kind::Kept;
        std::size_t position = npos;  // Kept: the piece's position on the old line
        std::string_view id;          // Id: the outline's line's
        std::size_t newFolder = npos; // NewFolder: which one
        std::size_t line = npos;      // the outline's line it stands for; npos for a piece not shown
    };
    // What a folder whose items change is to hold.
    struct Held {
        std::vector<std::string_view> oldItems; // the items of the line it reads now, in the tree
        std::vector<bool> keptOld;              // per old item: whether a slot keeps it
        std::vector<Slot> slots;
    };
    // A folder the outline speaks for. Half a million of them are held at once, so it is small: its
    // lines are a run of childLines_, and only a folder that changes has what it is to hold.
    struct Holder {
        std::string_view id;             // empty for a new folder; the outline's or rootFolder
        std::uint32_t newFolder = kNone; // a new folder: which one
        std::uint32_t line = kNone;      // the line it is shown at with its entries; none for the root
        std::uint32_t childrenBegin = 0; // its lines, in childLines_
        std::uint32_t childrenEnd = 0;
        std::unique_ptr<Held> held; // none while unworked and for a folder that keeps its line
        bool changed() const { return held != nullptr; }
    };
    // The lines under one holder, in order.
    struct Children {
        const std::uint32_t* first;
        const std::uint32_t* last;
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
        bool empty() const { return first == last; }
        std::size_t front() const { return *first; }
        std::size_t operator[](std::size_t i) const { return first[i]; }
    };
    Children childrenOf(const Holder& holder) const {
        return {childLines_.data() + holder.childrenBegin, childLines_.data() + holder.childrenEnd};
    }
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    static std::size_t widened(std::uint32_t n) { return n == kNone ? npos : n; }

    void note(std::size_t line, const std::string& what);
    void takeSources();
    bool speaksFor(std::string_view folder) const;
    // The same for a folder whose number in the tree (folderNumber) is known.
    bool speaksFor(std::string_view folder, std::size_t number) const;
    // The item line that holder reads in the tree, npos for none.
    std::size_t lineOf(const Holder& holder) const;
    // Whether the folders the outline speaks for hold id now; worked out at the first question.
    bool inTree(std::string_view id);
    // What the outline shows at line: its name as text, for messages and changes.
    std::string shownName(std::size_t line) const;
    void checkEntries();
    // Whether line i's label is one that record's entry may bear (checkEntries), marking the line's
    // kind on the way; false also when record's name is not shown as it is, which checkEntries then
    // works out in full.
    bool labelAsRecordShows(std::size_t i, const RegistryView& record);
    void checkParents(const std::vector<std::uint32_t>& firstChild);
    void findHolders();
    Slot freshSlot(std::size_t line) const;
    // Works out holder's slots: what its lines keep of its item line, and where what they do not
    // show goes.
    void fill(Holder& holder);
    void placeHidden(Holder& holder, const std::vector<bool>& plain, const std::vector<Slot>& shown);
    void checkNesting();
    void describe();
    // Per slot of holder: whether it is a kept entry that moved within the folder.
    static std::vector<bool> movedWithin(const Holder& holder);
    // Writes item line k anew for the folders that read it, in edits.
    void editLine(std::size_t k, const std::vector<std::string>& newIds, OutlineEdits& edits) const;
    // Whether the folder key reaches target through the new items (itself included).
    bool reaches(std::string_view from, std::string_view target) const;
    void itemKeys(std::string_view key, std::vector<std::string_view>& keys) const;
    bool isFolderKey(std::string_view key) const;
    std::string_view keyOf(const Holder& holder) const;
    // The holder of the folder key, npos for a folder the outline does not speak for.
    std::size_t holderOf(std::string_view key) const;
    std::string_view slotKey(const Holder& holder, const Slot& slot) const;
    std::string_view newFolderKey(std::size_t newFolder) const { return newFolderKeys_[newFolder]; }
    std::string itemName(const Holder& holder, const Slot& slot) const;
    std::string holderName(const Holder& holder) const;
    std::string lineName(std::size_t line) const;
    std::vector<ItemLine::Element> elementsOf(const Holder& holder,
                                              const std::vector<std::string>& newIds) const;

    MenuCatalogues catalogues_;
    const TreeSnapshot& tree_;
    const MenuOutline& outline_;
    std::vector<bool> folder_;               // per line: a folder, as the catalogues or the line say
    std::vector<bool> shownAbove_;           // per line
    std::vector<std::uint32_t> newFolderOf_; // per line: which new folder, kNone
    std::vector<std::size_t> newFolderLines_;
    // A new folder's key: a line feed stands in no piece of an item line, so it meets no item's.
    std::vector<std::string> newFolderKeys_;
    // The folders the outline speaks for: those with a header by their number in the tree, the rest by
    // their identifier.
    std::vector<bool> speaksForNumbered_;
    std::unordered_set<std::string> speaksForOthers_;
    // The plain identifiers of those folders now, views of the tree.
    std::optional<std::unordered_set<std::string_view>> inTree_;
    std::vector<Holder> holders_;           // the root first, then in the order of their lines
    std::vector<std::uint32_t> childLines_; // the lines under each holder, holder by holder
    // Which holder a folder is: by its number in the tree, a new folder by which one it is, the rest
    // by identifier.
    std::vector<std::uint32_t> holderByNumber_;
    std::vector<std::uint32_t> holderOfNewFolder_;
    std::unordered_map<std::string_view, std::size_t> holderOfOthers_;
    std::vector<std::pair<std::size_t, std::string>> found_; // (line number, problem)
    std::vector<std::string> changes_;
    Counts counts_;
};
