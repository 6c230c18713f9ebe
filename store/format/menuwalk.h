#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The walk of the menu from the root that every reader of the whole menu takes: depth first, each
// item in its folder's order, a folder opened the first time it is met only (met again, it is visited
// but not opened, so a loop in the file ends), with a stack of its own so that a deep tree cannot
// exhaust the call stack.
namespace menuwalk {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// One item met on the walk; Id is how the walk names items (an identifier, or a reader's number for one).
template <typename Id> struct BasicStep {
    std::size_t depth;  // 1 for the root's items, one more per level below
    std::size_t parent; // the step number of the folder it stands in; npos for the root's items
    const Id& id;
    bool folder; // isFolder said so
    bool again;  // a folder met before, not opened again
};
using Step = BasicStep<std::string>;

// The walk over any naming of the items: items(folder) gives a folder's items as a list (anything
// with size() and [], kept while the folder is open), isFolder(id) whether an item is a folder to
// open, open(id) whether a folder is opened now for the first time (the walk asks it once for the
// root first), visit(step) sees each step in turn (its step number counts from 0), right after
// isFolder for the same item, so a caller may keep what isFolder looked up for it.
template <typename Id, typename Items, typename IsFolder, typename Open, typename Visit>
void walkFrom(const Id& root, Items&& items, IsFolder&& isFolder, Open&& open, Visit&& visit) {
    using List = decltype(items(root));
    struct Level {
        List ids;
        std::size_t next = 0;
        std::size_t step = npos; // the step of the folder whose items these are
    };
    open(root);
    std::vector<Level> stack;
    stack.push_back({items(root), 0, npos});
    std::size_t steps = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.ids.size()) {
            stack.pop_back();
            continue;
        }
        // The id is copied out: the push below may move the level it stands in.
        const Id id = level.ids[level.next++];
        const std::size_t parent = level.step;
        const bool folder = isFolder(id);
        const bool opened = folder && open(id);
        visit(BasicStep<Id>{stack.size(), parent, id, folder, folder && !opened});
        const std::size_t step = steps++;
        if (opened)
            stack.push_back({items(id), 0, step});
    }
}

// Walks from the root by identifiers: items gives a folder's items, isFolder whether an item is a
// folder to open, visit sees each step in turn (its step number counts from 0). visit is called right
// after isFolder for the same item, so a caller may keep what isFolder looked up for it.
void walk(const std::string& root, const std::function<std::vector<std::string>(const std::string&)>& items,
          const std::function<bool(const std::string&)>& isFolder,
          const std::function<void(const Step&)>& visit);

} // namespace menuwalk
