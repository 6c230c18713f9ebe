#pragma once

#include "menugraph.h"
#include "treepasses.h"

#include <string>
#include <vector>

class MenuStore;

// One line of a repair: a mend it makes, or a finding it leaves as it is and why. The kind is the
// check's word for what is mended; folder is the folder changed (for an added item, the one it goes
// to); positions are on its item line as it was before the repair; details end with the reason.
struct RepairMend : MenuFinding {
    std::string action; // "removed", "added" or "kept"
    std::string reason; // why a finding is kept
};

// A mend's details: the fields of its finding (fieldsOf, names shown through text), then its reason.
std::string mendDetails(const MenuGraph& graph, const RepairMend& mend, const FieldText& text = {});

// Plans the mends of what the check finds, on the same graph, so that after them the check finds only
// what the repair keeps:
//   twice-in-folder    the first entry stays, the later ones go;
//   unknown            the identifier goes, when every catalogue could be read (else it may be an
//                      application on a memory card that is not inserted, and stays);
//   contains-itself    the one item that closes each loop goes (a depth-first walk from the root,
//                      then from the other folders in the order of the file, meets it last);
//   unreachable        each folder that no path from the root reaches, and that no other such folder
//                      holds, is appended to the folder into;
//   unlisted           each application no reachable folder holds is appended to into;
//   no-section         each folder without a section gets an empty one;
//   in-several-folders is kept: a person may want an entry in two folders.
// Reads no file and changes nothing itself.
class MenuRepair {
public:
    // A repair against store's catalogues, which must stay as they are while it lives; into is the
    // folder that what is found outside the tree goes to.
    MenuRepair(const MenuStore& store, std::string into);

    // Takes in one folder of the tree; folders come in the order of the file.
    void addSection(const TreeSection& section);

    // The mends, in the order of the check's kinds, and the edits of the tree that make them. False,
    // with error, when into is not a folder that the root reaches.
    bool plan(std::vector<RepairMend>& mends, TreeEdits& edits, std::string& error);

    const MenuGraph& graph() const { return graph_; }

private:
    static constexpr std::size_t npos = MenuGraph::npos;

    void planRemovals(std::vector<RepairMend>& mends);
    void breakLoops(std::vector<RepairMend>& mends);
    bool planAppends(std::vector<RepairMend>& mends, std::string& error);
    void planSections(std::vector<RepairMend>& mends);
    void keepSeveralFolders(std::vector<RepairMend>& mends);
    // Takes position of section k out of the plan's items.
    void removeAt(std::size_t k, std::size_t position);
    // The folders the plan's items reach from start, start included.
    std::vector<bool> reachedFrom(std::size_t start) const;
    RepairMend mend(const char* action, const char* kind, std::size_t folder, std::size_t item,
                    std::vector<std::size_t> positions = {}, std::string reason = {}) const;

    const MenuStore& store_;
    std::string into_;
    MenuGraph graph_;
    std::size_t intoNode_ = npos;
    // Per section, whether each position of the tree's item line stays.
    std::vector<std::vector<bool>> stays_;
    std::vector<std::size_t> appended_;    // nodes appended to into
    std::vector<std::size_t> newSections_; // folders that get an empty section
    std::string unreadable_;               // the catalogues that could not be read, for the reason
};
