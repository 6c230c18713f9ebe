#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class TreeSnapshot;

// The walk of the menu from the root over a tree read whole, as menuwalk walks it (depth first, each
// item in its folder's order, a folder opened the first time it is met only, a stack of its own), for
// the outline, which walks a million items: the items are views of the snapshot's lines and a folder
// opened is a mark by its number, so no item is copied on the way.
namespace outlinewalk {

// One item met on the walk.
struct Step {
    std::size_t depth;   // 1 for the root's items, one more per level below
    std::size_t parent;  // the step number of the folder it stands in; npos for the root's items
    std::string_view id; // a view of the snapshot, which holds while it does
    bool folder;         // isFolder said so
    bool again;          // a folder met before, not opened again
};
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Walks tree from the root: its items are the plain identifiers of each folder's item line
// (MenuOutline::plainItems); isFolder says whether an item is a folder to open, visit sees each step
// in turn (its step number counts from 0), right after isFolder for the same item. visit returns
// false to end the walk there.
void walk(const TreeSnapshot& tree, const std::function<bool(std::string_view)>& isFolder,
          const std::function<bool(const Step&)>& visit);

// True when text is an item line in the store's own form ("Items = " and canonical identifiers joined
// by single ";") or that prefix alone: ids then gets its pieces, as ItemLine gives them, views of
// text. False, with ids empty, for any other line, which ItemLine reads.
bool plainPieces(std::string_view text, std::vector<std::string_view>& ids);

// The plain identifiers on item line k of tree, in line order, as views of it.
void plainItemsOf(const TreeSnapshot& tree, std::size_t k, std::vector<std::string_view>& ids);

} // namespace outlinewalk
