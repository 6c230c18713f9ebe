/*
 * Changes the menu tree by adding, removing and moving items, and keeps the refusal state that the
 * store's other changes share. A call that reports a StoreResult wraps a make function in
 * outcome(); the make function clears the last refusal, holds a MenuChange, checks the request,
 * and passes rewrite steps to rewriteTree() before commit(). Building a step changes nothing: its
 * pass runs later, on the streams it is given. A failed check ends in refuse(), which records the
 * reason and returns false.
 */
#include "menustore.h"

#include "check/nestingcheck.h"
#include "durable/readfile.h"
#include "durable/storelog.h"
#include "durable/treerewrite.h"
#include "format/treepasses.h"
#include "format/treereader.h"
#include "itemcounts.h"
#include "menuchange.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace {

// The step runs after this function has returned, so it owns copies of folder and positions; only
// the log is held by reference. Its last argument stays unnamed because a removal reports no
// refusal of its own.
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

// Both lambdas capture this, so the context must not outlive the store. Through the second one, a
// refusal raised inside a change lands in lastError and lastRefusal just as one raised here does.
ChangeContext MenuStore::changeContext() {
    return {menuTreePath,
            userRegistry->path,
            layout.tempDir.path,
            versions,
            [this] { refreshCatalogues(); },
            onLockWait,
            [this](const std::string& line, Refusal why) { return refuse(line, why); },
            lastError,
            lastRefusal,
            lastChange};
}

// The make functions call this before any early return, so that outcome() cannot report a refusal
// left by an earlier call.
void MenuStore::clearRefusal() {
    lastError.clear();
    lastChange.clear();
    lastRefusal = Refusal::None;
}

// The make function runs while the argument is evaluated, so the refusal read here is the one it
// has just recorded.
StoreResult MenuStore::outcome(bool done) const {
    return StoreResult{done, lastRefusal, lastError};
}

// Returns false in every case, so that a check can log, record and fail in one return statement.
bool MenuStore::refuse(const std::string& line, Refusal why) {
    storeLog() << line << '\n';
    lastError = line;
    lastRefusal = why;
    return false;
}

std::string MenuStore::folderName(const std::string& folder) const {
    return catalogues().folderName(folder);
}

// The list stays empty when the tree yields no line for the folder, so callers see such a folder
// as one that holds no items.
std::vector<std::string> MenuStore::silentItems(const std::string& folder) const {
    std::vector<std::string> ids;
    safefile::readFile(menuTreePath, [&](std::istream& in) {
        // Only one folder is asked for, so the first line found is taken without a lookup by
        // identifier.
        auto lines = findItemLines(in, {folder});
        if (!lines.empty())
            ids = splitItemLine(lines.begin()->second);
    });
    return ids;
}

// Compares the items now in the folder with those the caller was shown; expected[k] belongs to
// positions[k]. An empty expected list skips the check, and an empty expected[k] accepts any item
// that is there. With ids a, b, c and positions 0 and 2, expecting a and c passes, while expecting
// a and b is refused as stale because position 2 holds c.
bool MenuStore::stillExpected(const std::string& folder, const std::vector<std::string>& ids,
                              const std::vector<int>& positions, const std::vector<std::string>& expected) {
    if (expected.empty())
        return true;
    // Lists of different lengths cannot be paired: same starts false, the loop never indexes
    // expected past its end, and the stale refusal follows.
    bool same = expected.size() == positions.size();
    for (std::size_t k = 0; k < positions.size() && same; ++k) {
        int at = positions[k];
        if (at < 0 || static_cast<std::size_t>(at) >= ids.size()) {
            // Any item would do, but there is none there now.
            if (expected[k].empty())
                return refuse("Folder '" + folderName(folder) + "' (" + folder +
                                  ") has no item at position " + std::to_string(at) +
                                  " now, nothing changed.",
                              Refusal::Stale);
            // A particular item was expected here and is gone, which the general message after the
            // loop covers.
            same = false;
        } else {
            same = expected[k].empty() || ids[static_cast<std::size_t>(at)] == expected[k];
        }
    }
    if (same)
        return true;
    return refuse("Folder '" + folderName(folder) + "' (" + folder +
                      ") changed since it was shown, nothing changed.",
                  Refusal::Stale);
}

// Gives the folder that would end up inside itself if ids were put into destination, or an empty
// string when none is found; callers go on only when it is empty.
std::string MenuStore::nestingFolder(const std::string& destination,
                                     const std::vector<std::string>& ids) const {
    auto isFolder = [this](const std::string& id) {
        RegistryEntry entry;
        // The root is recognised by its identifier alone, so it counts as a folder without a
        // listing to resolve.
        return id == rootFolder || (resolveListing(id, entry) && entry.isFolder());
    };
    // Only folders can hold the destination, so a list of applications needs no read of the tree.
    if (std::none_of(ids.begin(), ids.end(), isFolder))
        return {};
    std::string nested;
    safefile::readFile(menuTreePath, [&](std::istream& in) {
        nested = folderEndingInsideItself(in, destination, ids, isFolder);
    });
    return nested;
}

// The order and the count matter: versionReport() takes the first entry as the tree and the second
// as the registry, and keeps their states in an array of two.
std::vector<MenuVersions::File> MenuStore::menuFiles() const {
    return {{phonefile::kMenuTree, menuTreePath}, {phonefile::kUserRegistry, userRegistry->path}};
}

// Falls back to the identifier, so that a change's description still says which folder it touched
// when no name is known.
std::string MenuStore::changeName(const std::string& folder) const {
    std::string name = folderName(folder);
    return name.empty() ? folder : name;
}

std::string MenuStore::refusalLine(const PassRefusal& refused) const {
    return "Folder '" + folderName(refused.folder) + "' (" + refused.folder + ") " + refused.why +
           ", nothing changed.";
}

// Adapts a pass that refuses with a folder and a reason to a step that refuses with a finished
// line. The step captures this to look up the folder's name, so it must not outlive the store.
RewriteStep MenuStore::refusingStep(std::string progress, RefusingPass pass) const {
    return {std::move(progress),
            [this, pass = std::move(pass)](std::istream& in, std::ostream& out, std::string& refusal) {
                PassRefusal refused;
                std::uint64_t lines = pass(in, out, refused);
                // The line is built only on a refusal; otherwise the caller's string is left as it
                // was.
                if (refused)
                    refusal = refusalLine(refused);
                return lines;
            }};
}

RewriteStep MenuStore::addStep(const std::string& folder, const std::vector<std::string>& ids,
                               const std::vector<std::string>& trailer) const {
    std::ostream& log = storeLog();
    return refusingStep(
        "Adding " + std::to_string(ids.size()) + " items",
        [folder, ids, trailer, &log](std::istream& in, std::ostream& out, PassRefusal& refused) {
            return addPass(in, out, folder, ids, trailer, log, refused);
        });
}

// Requires at to be zero or more, since the cast would wrap a negative value to a huge position.
// makeMoveItems() keeps to this by sending atEnd to addStep() and refusing anything below it.
RewriteStep MenuStore::insertStep(const std::string& folder, const std::vector<std::string>& ids,
                                  int at) const {
    std::ostream& log = storeLog();
    auto position = static_cast<std::size_t>(at);
    return refusingStep(
        "Adding " + std::to_string(ids.size()) + " items",
        [folder, ids, position, &log](std::istream& in, std::ostream& out, PassRefusal& refused) {
            return insertPass(in, out, folder, ids, position, log, refused);
        });
}

// Works on the current folder and returns only whether it succeeded; the reason for a failure
// stays in lastError.
bool MenuStore::addItems(const std::vector<std::string>& ids, Identifiers taken) {
    return addItems(currentFolder, ids, taken).done;
}

StoreResult MenuStore::addItems(const std::string& folder, const std::vector<std::string>& ids,
                                Identifiers taken) {
    return outcome(makeAddItems(folder, ids, taken));
}

bool MenuStore::makeAddItems(const std::string& folder, const std::vector<std::string>& ids,
                             Identifiers taken) {
    clearRefusal();
    // Adding nothing counts as done, and is settled before a MenuChange is made.
    if (ids.empty())
        return true;
    MenuChange change(changeContext(), dryRun);
    if (!change.held() || !targetTakesItems(folder))
        return false;
    RegistryEntry entry;
    // One unknown identifier refuses the whole list before the tree is rewritten, so no part of it
    // is added. The lookup is made only for Identifiers::Known.
    for (const std::string& id : ids) {
        if (taken == Identifiers::Known && !catalogues().namedEntry(id, entry))
            return refuse("No catalogue knows " + id + ", nothing changed.", Refusal::Unknown);
    }
    std::string nested = nestingFolder(folder, ids);
    if (!nested.empty())
        return refuse(nestingRefusal(folderName(nested), nested));
    std::string what = "add " + items(ids.size()) + " to " + changeName(folder);
    // The commit is reached only when the rewrite succeeded.
    return change.rewriteTree({addStep(folder, ids, {})}) && change.commit(what);
}

bool MenuStore::addItem(const std::string& id, Identifiers taken) {
    return addItems({id}, taken);
}

bool MenuStore::removeItems(const std::vector<int>& positions, const std::vector<std::string>& expected) {
    return removeItems(currentFolder, positions, expected).done;
}

StoreResult MenuStore::removeItems(const std::string& folder, const std::vector<int>& positions,
                                   const std::vector<std::string>& expected) {
    return outcome(makeRemoveItems(folder, positions, expected));
}

bool MenuStore::makeRemoveItems(const std::string& folder, const std::vector<int>& positions,
                                const std::vector<std::string>& expected) {
    clearRefusal();
    if (positions.empty())
        return true;
    MenuChange change(changeContext(), dryRun);
    if (!change.held())
        return false;
    // Checked once the change is held, so that no other writer can alter the folder between this
    // check and the removal. The positions go in as given, because removing duplicates first would
    // break their pairing with expected.
    if (!expected.empty() && !stillExpected(folder, silentItems(folder), positions, expected))
        return false;
    // A position given twice is one item: 2, 2, 5 is described as "remove 2 items".
    std::vector<int> distinct = distinctPositions(positions);
    std::string what = "remove " + items(distinct.size()) + " from " + changeName(folder);
    return change.rewriteTree({removeStep(folder, distinct)}) && change.commit(what);
}

bool MenuStore::removeItem(int position) {
    return removeItems({position});
}

bool MenuStore::moveItems(const std::vector<int>& positions, const std::string& sourceId,
                          const std::vector<std::string>& expected, int at) {
    return moveItems(sourceId, positions, currentFolder, expected, at).done;
}

StoreResult MenuStore::moveItems(const std::string& sourceId, const std::vector<int>& positions,
                                 const std::string& destination, const std::vector<std::string>& expected,
                                 int at) {
    return outcome(makeMoveItems(sourceId, positions, destination, expected, at));
}

bool MenuStore::makeMoveItems(const std::string& sourceId, const std::vector<int>& positions,
                              const std::string& destination, const std::vector<std::string>& expected,
                              int at) {
    clearRefusal();
    // atEnd is the lowest value accepted and asks for the items to be appended.
    if (at < atEnd)
        return refuse("No position " + std::to_string(at) + " to move to, nothing moved.");
    MenuChange change(changeContext(), dryRun);
    if (!change.held() || !targetTakesItems(destination))
        return false;
    std::vector<RegistryEntry> entries;
    int count = 0;
    listItems(sourceId, entries, count);

    // Kept in the order listed, so that a position can be used directly as an index.
    std::vector<std::string> listed;
    for (const RegistryEntry& entry : entries)
        listed.push_back(entry.uuid);
    if (!stillExpected(sourceId, listed, positions, expected))
        return false;
    // The identifiers are taken before anything changes, so the removal cannot lose them.
    std::vector<int> distinct = distinctPositions(positions);
    std::vector<std::string> ids;
    // Positions outside the list are skipped: in a folder of three items, 1 and 7 yield one
    // identifier.
    for (int position : distinct) {
        if (position >= 0 && static_cast<std::size_t>(position) < listed.size())
            ids.push_back(listed[static_cast<std::size_t>(position)]);
    }
    // An empty positions list ends here too, so moving nothing is refused, whereas adding or
    // removing nothing counts as done.
    if (ids.empty())
        return refuse("No item at those positions, nothing moved.");
    std::string nested = nestingFolder(destination, ids);
    if (!nested.empty())
        return refuse(nestingRefusal(folderName(nested), nested));
    // Both changes go through temporary files and the tree is replaced once, so a failed addition
    // leaves the tree as it was before the removal.
    RewriteStep place = at == atEnd ? addStep(destination, ids, {}) : insertStep(destination, ids, at);
    std::string where = at == atEnd ? "" : ", position " + std::to_string(at);
    std::string what = "move " + items(ids.size()) + " from " + changeName(sourceId) + " to " +
                       changeName(destination) + where;
    // The removal goes first because its positions refer to the list as it was read. Within a
    // single folder, at therefore counts among the items that are left: moving position 0 of a, b,
    // c to position 1 gives b, a, c.
    return change.rewriteTree({removeStep(sourceId, distinct), place}) && change.commit(what);
}

// Answers from the destination's present item count without holding a change, so the folder may
// differ by the time a move is made.
bool MenuStore::hasPlaceAfterMove(const std::string& source, const std::vector<int>& positions,
                                  const std::string& destination, int at, std::size_t& holds) const {
    return placeAfterMove(silentItems(destination).size(), source, positions, destination, at, holds);
}

bool MenuStore::moveItem(int position, const std::string& sourceId) {
    return moveItems({position}, sourceId);
}
