/*
 * Reduces the tree to a map from folder to sub-folders, then searches it from the added folders
 * towards the destination, once the map is complete, as a folder's section may follow the one that
 * lists it.
 */
#include "nestingcheck.h"

#include "format/treesections.h"

#include <deque>
#include <istream>
#include <unordered_map>

std::string folderEndingInsideItself(std::istream& tree, const std::string& destination,
                                     const std::vector<std::string>& added,
                                     const std::function<bool(const std::string&)>& isFolder) {
    std::unordered_map<std::string, std::vector<std::string>> subFolders;
    readTreeSections(tree, [&](const TreeSectionView& section) {
        std::string folder(section.folder);
        if (!isFolder(folder))
            return;
        // A folder with several sections gathers the sub-folders of them all.
        std::vector<std::string>& held = subFolders[folder];
        for (std::string_view piece : section.items) {
            std::string item(piece);
            if (isFolder(item))
                held.push_back(std::move(item));
        }
    });
    // Breadth first from the added folders, each folder met once, remembering which added folder it
    // lies under.
    std::unordered_map<std::string, const std::string*> originOf;
    // Points into added and subFolders, so neither may change during the search.
    std::deque<const std::string*> waiting;
    for (const std::string& id : added) {
        if (!isFolder(id))
            continue;
        if (id == destination)
            return id;
        if (originOf.emplace(id, &id).second)
            waiting.push_back(&id);
    }
    while (!waiting.empty()) {
        const std::string& folder = *waiting.front();
        waiting.pop_front();
        auto held = subFolders.find(folder);
        if (held == subFolders.end())
            continue;
        const std::string* origin = originOf[folder];
        for (const std::string& child : held->second) {
            // If added A holds X and X holds destination, X carries origin A, so A is returned.
            if (child == destination)
                return *origin;
            // A child already met is not queued again, so a loop in the tree still lets the search
            // end.
            if (originOf.emplace(child, origin).second)
                waiting.push_back(&child);
        }
    }
    return {};
}
