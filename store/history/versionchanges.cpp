/*
 * Compares two states of the menu by matching item positions folder by folder and turns the
 * differences into a list of changes. Whatever left a folder is collected first, over the whole of
 * before; an item that came into a folder of after then claims the earliest unclaimed departure of
 * the same item, which makes it a move. Departures still unclaimed at the end become removals, so
 * the passes depend on their order and share the departure list and its claimed flags. Names are
 * looked up in the state they belong to, old or new.
 */
#include "versionchanges.h"

#include "format/increasingrun.h"
#include "format/keptpositions.h"
#include "format/menucatalogues.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

// Names identifiers as the listings do, with one state's UserRegistry after the system catalogues.
class Namer {
public:
    // Keeps a reference to the lookup and pointers into state.records, so both must outlive the
    // Namer and the records must not change meanwhile.
    Namer(const MenuState& state, const SystemLookup& system) : system_(system) {
        for (const RegistryEntry& entry : state.records)
            records_.emplace(entry.uuid, &entry); // the first record of an identifier answers
    }
    std::string name(const std::string& id) const {
        if (id == rootFolder)
            return rootFolderName;
        RegistryEntry entry;
        // An empty SystemLookup is allowed: calling it would throw, so it is tested first.
        if (system_ && system_(id, entry))
            return entry.name;
        const RegistryEntry* own = record(id);
        return own ? own->name : id;
    }
    // Looks at the state's own records and not at the system catalogues, so renamedFolders and
    // isNewFolder decide by what UserRegistry holds; null when it has no such record.
    const RegistryEntry* record(const std::string& id) const {
        auto found = records_.find(id);
        return found == records_.end() ? nullptr : found->second;
    }

private:
    const SystemLookup& system_;
    std::unordered_map<std::string, const RegistryEntry*> records_;
};

// Where one occurrence of an item stood: its folder and position.
struct Place {
    std::string folder;
    std::size_t position = 0;
};

// A folder missing from one state reads as empty, so all its items count as arrived or departed;
// the static vector keeps the returned reference valid.
const std::vector<std::string>& itemsIn(const std::unordered_map<std::string, const TreeSection*>& sections,
                                        const std::string& folder) {
    static const std::vector<std::string> none;
    auto found = sections.find(folder);
    return found == sections.end() ? none : found->second->items;
}

// emplace keeps the first section of a folder that stands twice, the same one the seen sets in run
// and gatherDepartures let through.
std::unordered_map<std::string, const TreeSection*> byFolder(const MenuState& state) {
    std::unordered_map<std::string, const TreeSection*> sections;
    for (const TreeSection& section : state.sections)
        sections.emplace(section.folder, &section);
    return sections;
}

constexpr std::size_t none = keptpositions::npos;

// Per new position of a folder's items, the old position it keeps (keptpositions: none when it came
// in), and in oldKept which old positions are kept.

std::vector<std::size_t> keptPositions(const std::vector<std::string>& old,
                                       const std::vector<std::string>& now, std::vector<bool>& oldKept) {
    // With three old items and kept = {2, none, 0}, oldKept becomes {true, false, true}: old
    // position 1 departed and new position 1 came in.
    std::vector<std::size_t> kept = keptpositions::of(old, now);
    oldKept.assign(old.size(), false);
    for (std::size_t p : kept) {
        if (p != none)
            oldKept[p] = true;
    }
    return kept;
}

class Comparison {
public:
    Comparison(const MenuState& before, const MenuState& after, const SystemLookup& system)
        : before_(before), after_(after), oldNames_(before, system), newNames_(after, system),
          oldSections_(byFolder(before)), newSections_(byFolder(after)) {}

    std::vector<VersionChange> run() {
        renamedFolders();
        // Must be complete before the first arrival: an item may come into an early folder from
        // one that stands later, and would otherwise be called added.
        gatherDepartures();
        std::unordered_set<std::string> seen;
        for (const TreeSection& section : after_.sections) {
            if (seen.insert(section.folder).second)
                arrivals(section.folder);
        }
        removals();
        madeNowhere();
        return changes_;
    }

private:
    void renamedFolders() {
        for (const RegistryEntry& entry : after_.records) {
            const RegistryEntry* old = oldNames_.record(entry.uuid);
            // The pointers are equal only for the first record of an identifier, since Namer
            // points into the same after_.records; a repeated record would otherwise report the
            // rename twice.
            if (!entry.isFolder() || !old || newNames_.record(entry.uuid) != &entry)
                continue;
            // A system catalogue's record of the same identifier names it before UserRegistry's does.
            VersionChange change = about(VersionChange::Kind::RenamedFolder, entry.uuid, newNames_);
            change.oldName = oldNames_.name(entry.uuid);
            if (change.oldName != change.name)
                changes_.push_back(change);
        }
    }

    // Every occurrence that is no longer in its folder, in before's order.
    void gatherDepartures() {
        std::unordered_set<std::string> seen;
        for (const TreeSection& section : before_.sections) {
            if (!seen.insert(section.folder).second)
                continue;
            std::vector<bool> oldKept;
            // Only oldKept is wanted here; arrivals makes the same match again for the new
            // positions, so both passes agree on which occurrence stayed.
            keptPositions(section.items, itemsIn(newSections_, section.folder), oldKept);
            for (std::size_t p = 0; p < section.items.size(); ++p) {
                if (!oldKept[p]) {
                    // The size before the push is the index the new departure gets, and each
                    // item's queue stays in before's order.
                    departing_[section.items[p]].push_back(departures_.size());
                    departures_.push_back({section.folder, p});
                }
            }
        }
        paired_.assign(departures_.size(), false);
    }

    // Splits the folder's items into those that came in and those that stayed, then finds which of
    // the stayed ones changed order. For old items A, B, C, D and new items D, A, B, C, stayed is
    // {3, 0, 1, 2}; 0, 1, 2 is the longest rise, so only D is said as moved, to position 0.
    void arrivals(const std::string& folder) {
        const std::vector<std::string>& now = itemsIn(newSections_, folder);
        std::vector<bool> oldKept;
        std::vector<std::size_t> kept = keptPositions(itemsIn(oldSections_, folder), now, oldKept);
        // Parallel lists: entry k holds an item's old position in stayed and its new position in
        // stayedAt.
        std::vector<std::size_t> stayed, stayedAt;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (kept[i] != none) {
                stayedAt.push_back(i);
                stayed.push_back(kept[i]);
            }
        }
        std::vector<bool> inOrder = longestIncreasing(stayed);
        std::vector<bool> movedWithin(now.size(), false);
        for (std::size_t k = 0; k < stayedAt.size(); ++k)
            movedWithin[stayedAt[k]] = !inOrder[k];
        // One loop for both cases keeps arrivals and inner moves in the order of the new
        // positions.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (kept[i] == none)
                arrived(now[i], folder, i);
            else if (movedWithin[i])
                moved(now[i], folder, folder, i);
        }
    }

    void arrived(const std::string& id, const std::string& folder, std::size_t position) {
        // An item that left no folder gets an empty queue here. With departures from X and then Y
        // and a single arrival, X is taken as the source and Y is later said as a removal.
        std::deque<std::size_t>& from = departing_[id];
        if (!from.empty()) {
            paired_[from.front()] = true;
            std::string left = departures_[from.front()].folder;
            from.pop_front();
            return moved(id, left, folder, position);
        }
        bool made = isNewFolder(id);
        VersionChange change =
            about(made ? VersionChange::Kind::MadeFolder : VersionChange::Kind::Added, id, newNames_);
        if (made)
            placed_.insert(id);
        into(change, folder, position);
        changes_.push_back(change);
    }

    void moved(const std::string& id, const std::string& from, const std::string& to, std::size_t position) {
        VersionChange change = about(VersionChange::Kind::Moved, id, newNames_);
        change.from = from;
        // The source is named as before knew it and the destination as after does, so a folder
        // renamed in the same change shows its old name here and its new one in toName.
        change.fromName = oldNames_.name(from);
        into(change, to, position);
        changes_.push_back(change);
    }

    void removals() {
        for (std::size_t d = 0; d < departures_.size(); ++d) {
            if (paired_[d])
                continue;
            const Place& place = departures_[d];
            // The position fits because gatherDepartures took it from the same first section that
            // oldSections_ holds.
            const std::string& id = itemsIn(oldSections_, place.folder)[place.position];
            // Named from the old state, as the new one may no longer have a record of the item.
            VersionChange change = about(VersionChange::Kind::Removed, id, oldNames_);
            change.from = place.folder;
            change.fromName = oldNames_.name(place.folder);
            changes_.push_back(change);
        }
    }

    // A folder made without being put anywhere (its record written, no item line holds it).
    void madeNowhere() {
        for (const RegistryEntry& entry : after_.records) {
            // The insert skips folders that arrived has already said and lets a repeated record
            // through only once.
            if (isNewFolder(entry.uuid) && placed_.insert(entry.uuid).second)
                changes_.push_back(about(VersionChange::Kind::MadeFolder, entry.uuid, newNames_));
        }
    }

    bool isNewFolder(const std::string& id) const {
        const RegistryEntry* record = newNames_.record(id);
        // Any earlier record of the identifier, folder or not, means that it is not new.
        return record && record->isFolder() && !oldNames_.record(id);
    }

    VersionChange about(VersionChange::Kind kind, const std::string& id, const Namer& names) const {
        VersionChange change;
        change.kind = kind;
        change.item = id;
        change.name = names.name(id);
        return change;
    }

    void into(VersionChange& change, const std::string& folder, std::size_t position) const {
        change.to = folder;
        change.toName = newNames_.name(folder);
        change.position = position;
    }

    const MenuState& before_;
    const MenuState& after_;
    Namer oldNames_;
    Namer newNames_;
    std::unordered_map<std::string, const TreeSection*> oldSections_;
    std::unordered_map<std::string, const TreeSection*> newSections_;
    std::vector<Place> departures_;
    std::unordered_map<std::string, std::deque<std::size_t>> departing_; // per item, into departures_
    // One flag per entry of departures_, true once an arrival has claimed it.
    std::vector<bool> paired_;
    std::unordered_set<std::string> placed_; // new folders said as made
    std::vector<VersionChange> changes_;
};

} // namespace

std::vector<VersionChange> changesBetween(const MenuState& before, const MenuState& after,
                                          const SystemLookup& system) {
    return Comparison(before, after, system).run();
}
