#include "menustore.h"

#include "phonepaths.h"
#include "safefile.h"
#include "storelog.h"
#include "treepasses.h"
#include "treereader.h"
#include "treerewrite.h"

#include <istream>
#include <ostream>
#include <unordered_set>

namespace {

RewriteStep addStep(const std::string& folder, const std::vector<std::string>& ids,
                    const std::vector<std::string>& trailer) {
    std::ostream& log = storeLog();
    return {"Adding " + std::to_string(ids.size()) + " items",
            [folder, ids, trailer, &log](std::istream& in, std::ostream& out) {
                return addPass(in, out, folder, ids, trailer, log);
            }};
}

RewriteStep removeStep(const std::string& folder, const std::vector<int>& positions) {
    std::ostream& log = storeLog();
    return {"Removing " + std::to_string(positions.size()) + " items",
            [folder, positions, &log](std::istream& in, std::ostream& out) {
                return removePass(in, out, folder, positions, log);
            }};
}

// Names the folder as the user knows it, and by its identifier for velmora-cli.
std::string nestingRefusal(const MenuStore& store, const std::string& folder) {
    RegistryEntry entry{folder, "", 1};
    if (folder == rootFolder)
        entry.name = rootFolderName;
    else
        store.resolveListing(folder, entry);
    return "Folder '" + entry.name + "' (" + folder + ") would end up inside itself, nothing changed.";
}

} // namespace

bool MenuStore::refuse(const std::string& line) {
    storeLog() << line << '\n';
    lastError = line;
    return false;
}

std::string MenuStore::nestingFolder(const std::vector<std::string>& ids) const {
    // Only folders can hold the destination, so a list of applications needs no read of the tree.
    auto isFolder = [this](const std::string& id) {
        RegistryEntry entry;
        return id == rootFolder || (resolveListing(id, entry) && entry.type == 1);
    };
    std::unordered_map<std::string, std::string> originOf; // folder -> the added folder it lies under
    std::unordered_set<std::string> frontier;
    for (const std::string& id : ids) {
        if (!isFolder(id))
            continue;
        if (id == currentFolder)
            return id;
        if (originOf.emplace(id, id).second)
            frontier.insert(id);
    }
    // One read of the tree per level of sub-folders.
    while (!frontier.empty()) {
        std::unordered_map<std::string, std::string> lines;
        if (safefile::readFile(menuTreePath, [&](std::istream& in) {
                lines = findItemLines(in, frontier);
            }) == safefile::ReadResult::Missing)
            return {};
        std::unordered_set<std::string> next;
        for (const auto& [folder, line] : lines) {
            for (const std::string& child : splitItemLine(line)) {
                if (!isFolder(child))
                    continue;
                if (child == currentFolder)
                    return originOf[folder];
                if (originOf.emplace(child, originOf[folder]).second)
                    next.insert(child);
            }
        }
        frontier.swap(next);
    }
    return {};
}

bool MenuStore::addItems(const std::vector<std::string>& ids) {
    lastError.clear();
    if (ids.empty())
        return true;
    std::string nested = nestingFolder(ids);
    if (!nested.empty())
        return refuse(nestingRefusal(*this, nested));
    return rewriteTree(menuTreePath, phonePath(kTempDir), {addStep(currentFolder, ids, {})}, storeLog(),
                       lastError);
}

bool MenuStore::addItem(const std::string& id) {
    return addItems({id});
}

bool MenuStore::removeItems(const std::vector<int>& positions) {
    lastError.clear();
    if (positions.empty())
        return true;
    return rewriteTree(menuTreePath, phonePath(kTempDir),
                       {removeStep(currentFolder, distinctPositions(positions))}, storeLog(), lastError);
}

bool MenuStore::removeItem(int position) {
    return removeItems({position});
}

bool MenuStore::moveItems(const std::vector<int>& positions, const std::string& sourceId) {
    lastError.clear();
    std::string destination = currentFolder;
    currentFolder = sourceId;
    std::vector<RegistryEntry> entries;
    int count = 0;
    listItems(entries, count);
    currentFolder = destination;

    // The identifiers are taken before anything changes, so the removal cannot lose them.
    std::vector<int> distinct = distinctPositions(positions);
    std::vector<std::string> ids;
    for (int position : distinct) {
        if (position >= 0 && static_cast<std::size_t>(position) < entries.size())
            ids.push_back(entries[static_cast<std::size_t>(position)].uuid);
    }
    if (ids.empty())
        return refuse("No item at those positions, nothing moved.");
    std::string nested = nestingFolder(ids);
    if (!nested.empty())
        return refuse(nestingRefusal(*this, nested));
    // Both changes go through temporary files and the tree is replaced once, so a failed addition
    // leaves the tree as it was before the removal.
    return rewriteTree(menuTreePath, phonePath(kTempDir),
                       {removeStep(sourceId, distinct), addStep(destination, ids, {})}, storeLog(),
                       lastError);
}

bool MenuStore::moveItem(int position, const std::string& sourceId) {
    return moveItems({position}, sourceId);
}
