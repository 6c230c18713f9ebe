#pragma once

#include "format/treepasses.h"
#include "menugraph.h"
#include "plannedrows.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// One line of a repair: a mend it makes, or a finding it leaves as it is and why. The kind is the
// check's word for what is mended; folder is the folder changed (for an added item, the one it goes
// to); positions are on its item line as it was before the repair; details end with what a piece is
// written as and with the reason.
struct RepairMend : MenuFinding {
    std::string_view action;               // "removed", "added", "rewritten" or "kept"
    std::string reason;                    // why a finding is kept
    std::size_t becomes = MenuGraph::npos; // rewritten: the identifier the piece is written as
};

// A mend's details: the fields of its finding (fieldsOf, names shown through text), what a rewritten
// piece becomes, then the reason.
std::string mendDetails(const MenuGraph& graph, const RepairMend& mend, const FieldText& text = {});
// The same, appended to line.
void appendMendDetails(std::string& line, const MenuGraph& graph, const RepairMend& mend,
                       const FieldText& text = {});

// The identifier a piece that is no plain identifier stands for: its text without braces and blanks
// ("{c1e0df66-...}" gives "c1e0df66-..."), or empty when that is no canonical identifier.
std::string plainIdentifier(std::string_view piece);

// Plans the mends of what the check finds, on the same graph, so that after them the check finds only
// what the repair keeps, and a second repair finds nothing to change:
//   not-an-identifier  a piece that stands for an identifier a catalogue knows is written as that
//                      identifier, unless the folder holds it already (then the piece goes); any
//                      other such piece goes as an unknown one does;
//   twice-in-folder    the first entry stays, the later ones go;
//   unknown            the identifier goes, when every catalogue could be read (else it may be an
//                      application on a memory card that is not inserted, and stays);
//   contains-itself    the one item that closes each loop goes (a depth-first walk from the root,
//                      then from the other folders in the order of the file, meets it last);
//   unreachable        each folder that no path from the root reaches, and that no other such folder
//                      brings back, is appended to the folder into;
//   unlisted           each application that needs a folder and that no reachable folder holds is
//                      appended to into;
//   no-section         each folder without a section gets an empty one;
//   in-several-folders is kept: the phone itself writes an application into two folders;
//   unreadable-line    is kept: what the line was meant to hold is for a person to say.
// Nothing is appended to a line that takes no items, and no piece is written that is no identifier.
// Folders that read one item line and end up with different items each get a line of their own,
// right after their first header; so do the folders whose header no item line follows, when the
// repair writes one after them. Reads no file and changes nothing itself.
class MenuRepair {
public:
    // A repair against catalogues, which must stay as they are while it lives; into is the folder
    // that what is found outside the tree goes to.
    MenuRepair(const MenuCatalogues& catalogues, std::string into);

    // Takes in one folder of the tree; folders come in the order of the file.
    void addSection(const TreeSectionView& section);
    // Reads the whole menu tree from in, as addSection takes in each folder.
    void readTree(std::istream& in);

    // The mends, in the order of the check's kinds, and the edits of the tree that make them. False,
    // with error, when into is not a folder that the root reaches.
    bool plan(std::vector<RepairMend>& mends, TreeEdits& edits, std::string& error);

    const MenuGraph& graph() const { return graph_; }

private:
    static constexpr std::size_t npos = MenuGraph::npos;

    // Unknown items, pieces that are no identifier and items that stand twice in a folder.
    void planPieces(std::vector<RepairMend>& mends);
    // Mends the item of section k that no catalogue knows, at positions; true when all of them go.
    // holds: the items section k holds, with what a piece was rewritten as.
    bool mendUnknown(std::size_t k, const std::vector<std::size_t>& positions,
                     std::unordered_set<std::size_t>& holds, std::vector<RepairMend>& mends);
    // Takes positions of section k out of the plan, as a mend of kind.
    void removeAt(std::size_t k, const std::vector<std::size_t>& positions, std::string_view kind,
                  std::vector<RepairMend>& mends);
    void breakLoops(std::vector<RepairMend>& mends);
    bool planAppends(std::vector<RepairMend>& mends, std::string& error);
    // The folders that the root does not reach.
    std::vector<std::size_t> outsideFolders(const std::vector<bool>& reached) const;
    // Appends those of outside that whyKept has no reason against, marking what they bring back in
    // reached; which ones it appended.
    std::vector<bool> appendOutsideFolders(const std::vector<std::size_t>& outside,
                                           std::vector<bool>& reached,
                                           const std::function<const char*(std::size_t)>& whyKept);
    void planSections(std::vector<RepairMend>& mends);
    void keepFindings(std::vector<RepairMend>& mends) const;
    TreeEdits edits() const;

    // What each folder holds once the plan is made: every section, then into when it has none.
    MenuGraph::Holdings planned() const;
    // Whether the plan leaves every place of section k's item line as the tree has it.
    bool keepsItsItems(std::size_t k) const;
    // Section k's items as planned, in line order.
    std::vector<std::size_t> plannedItems(std::size_t k) const;
    // The same, into items (its room kept from call to call).
    void plannedItems(std::size_t k, std::vector<std::size_t>& items) const;
    // Marks in reached what the plan's items reach from folder that is not marked yet.
    void reachFrom(std::size_t folder, std::vector<bool>& reached) const;
    // Calls take(folder, item) for every item the plan puts in a folder (what planned() holds, seen in
    // place instead of copied).
    template <typename Take> void eachPlannedItem(Take take) const;
    // Which nodes lead into folder through the plan's items: its holders, theirs, and so on.
    std::vector<bool> leadingInto(std::size_t folder) const;
    std::vector<std::string> idsOf(const std::vector<std::size_t>& nodes) const;
    RepairMend mend(const char* action, std::string_view kind, std::size_t folder, std::size_t item,
                    std::vector<std::size_t> positions = {}, std::string reason = {}) const;

    std::string into_;
    MenuGraph graph_;
    std::size_t intoNode_ = npos;
    // Per section, the node each position of the tree's item line holds once the plan is made: the
    // item, the identifier a piece is rewritten as, or npos when the item goes.
    PlannedRows planned_;
    // By section, for the few that have any: position, node.
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, std::size_t>>> rewrites_;
    std::vector<std::size_t> appended_;    // nodes appended to into
    std::vector<std::size_t> newSections_; // folders that get an empty section
    std::string unreadable_;               // the catalogues that could not be read, for the reason
};
