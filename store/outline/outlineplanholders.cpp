/*
 * Finds what a plan puts into a folder by that folder's key, and reports each incoming folder that
 * would end up inside itself. The lookups give positions in holders_, so indexHolders has to run
 * after that vector is filled and again if its order changes. The nesting check walks down from an
 * incoming folder, taking items from the plan where a holder exists and from the tree otherwise,
 * and so sees the folders as the plan would leave them.
 */
#include "outlineplan.h"

#include "format/treesnapshot.h"
#include "outlineproblems.h"
#include "outlinewalk.h"

// The holders of a plan found by their folder's key, and the check that no folder that comes into
// another ends up inside itself.

using outlineproblems::quoted;

// Files each holder in one of three maps, and holderOf must choose between them by matching tests.
// Of two holders with the same key, the later one wins.
void OutlinePlan::indexHolders() {
    for (std::size_t h = 0; h < holders_.size(); ++h) {
        const Holder& holder = holders_[h];
        if (holder.id.empty())
            holderOfNewFolder_[holder.newFolder] = h;
        else if (holder.number != TreeSnapshot::npos)
            holderByNumber_[holder.number] = h;
        else
            holderOfOthers_[holder.id] = h;
    }
}

std::size_t OutlinePlan::lineOf(const Holder& holder) const {
    if (holder.number != TreeSnapshot::npos)
        return tree_.lineOfNumber(holder.number);
    return holder.id.empty() ? TreeSnapshot::npos : tree_.lineOf(holder.id);
}

std::size_t OutlinePlan::holderOf(std::string_view key) const {
    if (!key.empty() && key.front() == '\n') {
        // What follows the line break is the new folder's number: "\n2" looks up 2. std::stoul
        // throws if no digits stand there.
        auto found = holderOfNewFolder_.find(std::stoul(std::string(key.substr(1))));
        return found == holderOfNewFolder_.end() ? npos : found->second;
    }
    std::size_t number = tree_.folderNumber(key);
    // A key the tree has a number for is looked up by number alone, so its holder must carry that
    // number to be found.
    if (number != TreeSnapshot::npos) {
        auto found = holderByNumber_.find(number);
        return found == holderByNumber_.end() ? npos : found->second;
    }
    auto other = holderOfOthers_.find(key);
    return other == holderOfOthers_.end() ? npos : other->second;
}

std::string_view OutlinePlan::keyOf(const Holder& holder) const {
    return holder.id.empty() ? newFolderKey(holder.newFolder) : holder.id;
}

std::string_view OutlinePlan::slotKey(const Holder& holder, const Slot& slot) const {
    switch (slot.kind) {
    case Slot::Kind::Kept:
        return holder.oldItems[slot.position];
    case Slot::Kind::Id:
        return slot.id;
    case Slot::Kind::NewFolder:
        return newFolderKey(slot.newFolder);
    }
    return {};
}

// The key must not be empty, as its first character is read unchecked.
bool OutlinePlan::isFolderKey(std::string_view key) const {
    if (key.front() == '\n')
        return true;
    std::optional<RegistryView> record = catalogues_.namedView(key);
    return record && record->isFolder();
}

void OutlinePlan::itemKeys(std::string_view key, std::vector<std::string_view>& keys) const {
    keys.clear();
    std::size_t holder = holderOf(key);
    if (holder == npos) {
        // Every piece of the line, as the phone reads them (ItemLine), views of the tree.
        std::size_t k = tree_.lineOf(key);
        if (k == TreeSnapshot::npos)
            return;
        if (tree_.isPlain(k))
            return outlinewalk::plainItemsOf(tree_, k, keys);
        std::string_view text = tree_.itemLine(k);
        // The pieces belong to a local copy, so only their offsets are used, to cut views from the
        // tree's text that outlast this call.
        ItemLine line{std::string(text)};
        for (const ItemLine::Piece& piece : line.pieces())
            keys.push_back(text.substr(piece.textBegin, piece.textEnd - piece.textBegin));
        return;
    }
    const Holder& h = holders_[holder];
    for (const Slot& slot : h.slots)
        keys.push_back(slotKey(h, slot));
}

bool OutlinePlan::reaches(std::string_view from, std::string_view target) const {
    std::unordered_set<std::string_view> seen{from};
    std::vector<std::string_view> queue{from};
    std::vector<std::string_view> items;
    // Goes by index because push_back may move the queue's storage. Each folder is queued once, so
    // the walk ends even if folders already form a loop.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (queue[next] == target)
            return true;
        itemKeys(queue[next], items);
        for (std::string_view item : items) {
            if (isFolderKey(item) && seen.insert(item).second)
                queue.push_back(item);
        }
    }
    return false;
}

void OutlinePlan::checkNesting() {
    // Only an entry that comes into a folder can close a loop: every other one stood there before.
    for (const Holder& holder : holders_) {
        for (const Slot& slot : holder.slots) {
            if (slot.kind == Slot::Kind::Kept)
                continue;
            std::string_view key = slotKey(holder, slot);
            // If A receives B, and B holds C, which holds A, the walk visits B, C, A and finds the
            // loop. A folder put straight into itself matches at the first step.
            if (!isFolderKey(key) || !reaches(key, keyOf(holder)))
                continue;
            note(slot.line, kEntries,
                 slot.kind == Slot::Kind::NewFolder
                     ? "new folder " + quoted(newFolderNames_[slot.newFolder]) + " would end up inside itself"
                     : "folder " + quoted(MenuOutline::shown(catalogues_, slot.id).name) + " (" +
                           std::string(slot.id) + ") would end up inside itself");
        }
    }
}
