#pragma once

#include "menugraph.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One thing a person would want mended.
using CheckFinding = MenuFinding;

// Looks at the whole menu tree and the four catalogues together (MenuGraph). Reads no file itself and
// changes nothing.
class MenuCheck {
public:
    // A check against catalogues, which must stay as they are while the check lives.
    explicit MenuCheck(const MenuCatalogues& catalogues);

    // Takes in one folder of the tree; folders come in the order of the file.
    void addSection(const TreeSectionView& section);
    // Reads the whole menu tree from in, as addSection takes in each folder.
    void readTree(std::istream& in) { graph_.readTree(in); }
    // Takes in a catalogue that could not be read, a finding of its own.
    void addUnreadable(const CatalogueProblem& problem);

    // Every finding: the kinds in the order of findingkind::kOrder; within a kind in the order of the
    // tree file (unlisted: in the order of the catalogues).
    std::vector<CheckFinding> findings();

    const MenuGraph& graph() const { return graph_; }

private:
    static constexpr std::size_t npos = MenuGraph::npos;

    void findInSeveralFolders(const MenuGraph::Holdings& holdings);
    // Items twice in a folder, and items no catalogue knows: unknown when they are identifiers,
    // not-an-identifier when not.
    void findInEachFolder();
    // Unreadable item lines and unreachable sections, in the order of the file.
    void findInEachSection();
    // Unlisted applications, and the catalogues' folders that have no section and are unreachable.
    void findInEachCatalogued();
    void findContainsItself();
    void findNoSection();

    void report(std::string_view kind, std::size_t folder, std::size_t item,
                std::vector<std::size_t> positions = {}, std::vector<std::uint32_t> folders = {});

    MenuGraph graph_;
    std::vector<bool> reached_; // the root, or on the item line of a folder reachable from it
    std::vector<CheckFinding> findings_;
    std::vector<CatalogueProblem> unreadable_;
};
