#pragma once

#include "format/menucatalogues.h"
#include "format/treesnapshot.h"
#include "itemrecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The walk of the menu from the root over a tree read whole, as menuwalk walks it (depth first, each
// item in its folder's order, a folder opened the first time it is met only, a stack of its own), for
// the outline, which walks a million items: the items are the snapshot's identifier numbers and a
// folder opened is a mark by that number, so no item is copied on the way, and none is looked up
// more than once (ItemRecords).
namespace outlinewalk {

// One item met on the walk.
struct Step {
    std::size_t depth;  // 1 for the root's items, one more per level below
    std::size_t parent; // the step number of the folder it stands in; npos for the root's items
    std::size_t id;     // the item's identifier number in the snapshot (TreeSnapshot::idText)
    bool folder;        // its record (ItemRecords::of) is a folder's
    bool again;         // a folder met before, not opened again
};
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Walks tree from the root: its items are the plain identifiers of each folder's item line
// (MenuOutline::plainItems), a folder the items whose record (records) says so; visit(step) sees
// each step in turn (its step number counts from 0) and returns false to end the walk there. Each
// identifier's record is asked once, at its first step; a visitor that wants the record asks records.
template <typename Visit> void walk(const TreeSnapshot& tree, ItemRecords& records, Visit&& visit);

// The plain identifiers on item line k of tree, in line order, as views of it.
void plainItemsOf(const TreeSnapshot& tree, std::size_t k, std::vector<std::string_view>& ids);

template <typename Visit> void walk(const TreeSnapshot& tree, ItemRecords& records, Visit&& visit) {
    struct Level {
        const std::uint32_t* next = nullptr;
        const std::uint32_t* end = nullptr;
        std::size_t step = npos; // the step of the folder whose items these are
    };
    // The items of the folder with identifier number id, none when it reads no line.
    auto itemsOf = [&tree](std::size_t id, std::size_t step) {
        std::size_t folder = id == TreeSnapshot::npos ? TreeSnapshot::npos : tree.folderOfId(id);
        std::size_t k = folder == TreeSnapshot::npos ? TreeSnapshot::npos : tree.lineOfNumber(folder);
        if (k == TreeSnapshot::npos)
            return Level{nullptr, nullptr, step};
        return Level{tree.idsBegin(k), tree.idsEnd(k), step};
    };
    // Every item is a kept identifier, so a byte per number says what the walk knows of it: whether
    // its record was asked, whether it is a folder, whether that folder is open. The root is open from
    // the start, whether or not an item names it.
    enum : std::uint8_t { kAsked = 1, kFolder = 2, kOpen = 4 };
    std::vector<std::uint8_t> known(tree.idCount(), 0);
    const std::size_t root = tree.idNumber(rootFolder);
    if (root != TreeSnapshot::npos)
        known[root] = kOpen;
    std::vector<Level> stack{itemsOf(root, npos)};
    std::size_t steps = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.end) {
            stack.pop_back();
            continue;
        }
        const std::size_t id = *level.next++;
        std::uint8_t& mark = known[id];
        if (!(mark & kAsked)) {
            const std::optional<RegistryView> record = records.of(id);
            mark = static_cast<std::uint8_t>(mark | kAsked | (record && record->isFolder() ? kFolder : 0));
        }
        const bool folder = mark & kFolder;
        const bool open = folder && !(mark & kOpen);
        if (open)
            mark = static_cast<std::uint8_t>(mark | kOpen);
        if (!visit(Step{stack.size(), level.step, id, folder, folder && !open}))
            return;
        const std::size_t step = steps++;
        if (open)
            stack.push_back(itemsOf(id, step)); // level refers into stack: not used past here
    }
}

} // namespace outlinewalk
