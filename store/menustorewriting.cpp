#include "menustore.h"

#include "leftovers.h"
#include "safefile.h"
#include "storelog.h"
#include "treepasses.h"
#include "treereader.h"
#include "treerewrite.h"

#include <istream>
#include <ostream>
#include <unordered_set>

namespace {

RewriteStep removeStep(const std::string& folder, const std::vector<int>& positions) {
    std::ostream& log = storeLog();
    return {"Removing " + std::to_string(positions.size()) + " items",
            [folder, positions, &log](std::istream& in, std::ostream& out, std::string&) {
                return removePass(in, out, folder, positions, log);
            }};
}

std::string items(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

// Names the folder as the user knows it, and by its identifier for velmora-cli.
std::string nestingRefusal(const std::string& name, const std::string& folder) {
    return "Folder '" + name + "' (" + folder + ") would end up inside itself, nothing changed.";
}

} // namespace

void MenuStore::clearRefusal() {
    lastError.clear();
    lastRefusal = Refusal::None;
}

bool MenuStore::refuse(const std::string& line, Refusal why) {
    storeLog() << line << '\n';
    lastError = line;
    lastRefusal = why;
    return false;
}

bool MenuStore::beginChange(WriterLock& lock) {
    std::chrono::milliseconds wait;
    std::string why;
    if (!WriterLock::defaultWait(wait, why))
        return refuse(why + ", nothing changed.");
    switch (lock.acquire(menuTreePath, wait)) {
    case WriterLock::Result::Busy:
        return refuse("Another program is changing the menu (" + lock.folder() +
                          " is locked), nothing changed.",
                      Refusal::Busy);
    case WriterLock::Result::Failed:
        return refuse("Cannot lock " + lock.folder() + " for the change, nothing changed.");
    case WriterLock::Result::Held:
        removeLeftovers(layout.tempDir.path, {menuTreePath, userRegistry->path});
        return true;
    case WriterLock::Result::NoFolder:
        // No folder, so no tree to change: the change reports that itself, as it always did.
        return true;
    }
    return true;
}

std::string MenuStore::folderName(const std::string& folder) const {
    return catalogues().folderName(folder);
}

std::vector<std::string> MenuStore::silentItems(const std::string& folder) const {
    std::vector<std::string> ids;
    safefile::readFile(menuTreePath, [&](std::istream& in) {
        auto lines = findItemLines(in, {folder});
        if (!lines.empty())
            ids = splitItemLine(lines.begin()->second);
    });
    return ids;
}

bool MenuStore::stillExpected(const std::string& folder, const std::vector<std::string>& ids,
                              const std::vector<int>& positions, const std::vector<std::string>& expected) {
    bool same = expected.empty();
    if (!same && expected.size() == positions.size()) {
        same = true;
        for (std::size_t k = 0; k < positions.size() && same; ++k) {
            int at = positions[k];
            same = at >= 0 && static_cast<std::size_t>(at) < ids.size() &&
                   ids[static_cast<std::size_t>(at)] == expected[k];
        }
    }
    if (same)
        return true;
    return refuse("Folder '" + folderName(folder) + "' (" + folder +
                      ") changed since it was shown, nothing changed.",
                  Refusal::Stale);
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

std::vector<MenuVersions::File> MenuStore::menuFiles() const {
    return {{"UserMenuTree", menuTreePath}, {"UserRegistry", userRegistry->path}};
}

std::string MenuStore::changeName(const std::string& folder) const {
    std::string name = folderName(folder);
    return name.empty() ? folder : name;
}

bool MenuStore::commitChange(const std::string& change, const std::function<bool(long)>& write, long undoes) {
    long number = 0;
    std::string why;
    if (!versions.keep(menuFiles(), change, undoes, number, why))
        return refuse(why);
    if (!write(number)) {
        versions.drop(number);
        if (lastRefusal == Refusal::None)
            lastRefusal = Refusal::Other;
        return false;
    }
    versions.prune();
    return true;
}

std::string MenuStore::refusalLine(const PassRefusal& refused) const {
    return "Folder '" + folderName(refused.folder) + "' (" + refused.folder + ") " + refused.why +
           ", nothing changed.";
}

RewriteStep MenuStore::addStep(const std::string& folder, const std::vector<std::string>& ids,
                               const std::vector<std::string>& trailer) const {
    std::ostream& log = storeLog();
    return {"Adding " + std::to_string(ids.size()) + " items",
            [this, folder, ids, trailer, &log](std::istream& in, std::ostream& out, std::string& refusal) {
                PassRefusal refused;
                std::uint64_t lines = addPass(in, out, folder, ids, trailer, log, refused);
                if (refused)
                    refusal = refusalLine(refused);
                return lines;
            }};
}

RewriteStep MenuStore::insertStep(const std::string& folder, const std::vector<std::string>& ids,
                                  int at) const {
    std::ostream& log = storeLog();
    auto position = static_cast<std::size_t>(at);
    return {"Adding " + std::to_string(ids.size()) + " items",
            [this, folder, ids, position, &log](std::istream& in, std::ostream& out, std::string& refusal) {
                PassRefusal refused;
                std::uint64_t lines = insertPass(in, out, folder, ids, position, log, refused);
                if (refused)
                    refusal = refusalLine(refused);
                return lines;
            }};
}

bool MenuStore::rewrite(const std::vector<RewriteStep>& steps) {
    if (rewriteTree(menuTreePath, layout.tempDir.path, steps, storeLog(), lastError))
        return true;
    lastRefusal = Refusal::Other;
    return false;
}

bool MenuStore::addItems(const std::vector<std::string>& ids) {
    clearRefusal();
    if (ids.empty())
        return true;
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    std::string nested = nestingFolder(ids);
    if (!nested.empty())
        return refuse(nestingRefusal(folderName(nested), nested));
    return commitChange("add " + items(ids.size()) + " to " + changeName(currentFolder),
                        [&](long) { return rewrite({addStep(currentFolder, ids, {})}); });
}

bool MenuStore::addItem(const std::string& id) {
    return addItems({id});
}

bool MenuStore::removeItems(const std::vector<int>& positions, const std::vector<std::string>& expected) {
    clearRefusal();
    if (positions.empty())
        return true;
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    if (!expected.empty() && !stillExpected(currentFolder, silentItems(currentFolder), positions, expected))
        return false;
    std::vector<int> distinct = distinctPositions(positions);
    return commitChange("remove " + items(distinct.size()) + " from " + changeName(currentFolder),
                        [&](long) { return rewrite({removeStep(currentFolder, distinct)}); });
}

bool MenuStore::removeItem(int position) {
    return removeItems({position});
}

bool MenuStore::moveItems(const std::vector<int>& positions, const std::string& sourceId,
                          const std::vector<std::string>& expected, int at) {
    clearRefusal();
    if (at < atEnd)
        return refuse("No position " + std::to_string(at) + " to move to, nothing moved.");
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    std::string destination = currentFolder;
    currentFolder = sourceId;
    std::vector<RegistryEntry> entries;
    int count = 0;
    listItems(entries, count);
    currentFolder = destination;

    std::vector<std::string> listed;
    for (const RegistryEntry& entry : entries)
        listed.push_back(entry.uuid);
    if (!stillExpected(sourceId, listed, positions, expected))
        return false;
    // The identifiers are taken before anything changes, so the removal cannot lose them.
    std::vector<int> distinct = distinctPositions(positions);
    std::vector<std::string> ids;
    for (int position : distinct) {
        if (position >= 0 && static_cast<std::size_t>(position) < listed.size())
            ids.push_back(listed[static_cast<std::size_t>(position)]);
    }
    if (ids.empty())
        return refuse("No item at those positions, nothing moved.");
    std::string nested = nestingFolder(ids);
    if (!nested.empty())
        return refuse(nestingRefusal(folderName(nested), nested));
    // Both changes go through temporary files and the tree is replaced once, so a failed addition
    // leaves the tree as it was before the removal.
    RewriteStep place = at == atEnd ? addStep(destination, ids, {}) : insertStep(destination, ids, at);
    std::string where = at == atEnd ? "" : ", position " + std::to_string(at);
    return commitChange("move " + items(ids.size()) + " from " + changeName(sourceId) + " to " +
                            changeName(destination) + where,
                        [&](long) {
                            return rewrite({removeStep(sourceId, distinct), place});
                        });
}

bool MenuStore::moveItem(int position, const std::string& sourceId) {
    return moveItems({position}, sourceId);
}
