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

// One item met on the walk.
struct Step {
    std::size_t depth;  // 1 for the root's items, one more per level below
    std::size_t parent; // the step number of the folder it stands in; npos for the root's items
    const std::string& id;
    bool folder; // isFolder said so
    bool again;  // a folder met before, not opened again
};
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Walks from the root: items gives a folder's items, isFolder whether an item is a folder to open,
// visit sees each step in turn (its step number counts from 0). visit is called right after isFolder
// for the same item, so a caller may keep what isFolder looked up for it.
void walk(const std::string& root, const std::function<std::vector<std::string>(const std::string&)>& items,
          const std::function<bool(const std::string&)>& isFolder,
          const std::function<void(const Step&)>& visit);

} // namespace menuwalk
