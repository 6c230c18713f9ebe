/*
 * Compares the menu tree's sections with the store's catalogues and gathers what does not fit
 * together. findings() first walks the tree from the root to fill reached_, then runs the passes,
 * which append to findings_ through report(), so the order of the calls is the order of the
 * output. findUnlisted and findUnreachable read reached_ and need that walk done before them. The
 * other passes work from sections_, sectionIndex_ and the store's lookups alone.
 */
#include "menucheck.h"

#include "foldercycles.h"
#include "menustore.h"

#include <cstdio>
#include <utility>

namespace {

// One finding a line, fields split by tabs: the bytes of names and identifiers come from the phone's
// files as they are, so control bytes (a carriage return of a CRLF file, a tab) are shown escaped.
std::string field(const std::string& bytes) {
    // The loop takes bytes as unsigned char, since a signed one would make bytes from 0x80 up
    // negative and escape them as control bytes. A tab comes out as \x09, so a real tab in a
    // finding can only separate fields.
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x20 || c == 0x7f) {
            // Five bytes hold the backslash, the x, two hex digits and the closing zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// The distinct identifiers of an item line in the order they first stand there, each with its
// positions.
std::vector<std::pair<std::string, std::vector<std::size_t>>>
positionsById(const std::vector<std::string>& items) {
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (std::size_t position = 0; position < items.size(); ++position) {
        // groups.size() is the index the new group is about to get; for an identifier met before,
        // emplace changes nothing and at points to its old index. Items a, b, a give a with 0 and
        // 2, then b with 1.
        auto [at, fresh] = groupOf.emplace(items[position], groups.size());
        if (fresh)
            groups.push_back({items[position], {}});
        groups[at->second].second.push_back(position);
    }
    return groups;
}

std::string joined(const std::vector<std::size_t>& positions) {
    std::string text;
    for (std::size_t position : positions)
        text += (text.empty() ? "" : " ") + std::to_string(position);
    return text;
}

} // namespace

MenuCheck::MenuCheck(const MenuStore& store, std::vector<TreeSection> sections)
    : store_(store), sections_(std::move(sections)) {
    // emplace keeps the first index when two sections name the same folder, so sectionOf finds the
    // earlier one, while the passes that loop over sections_ still see both. The loop reads
    // sections_, as the parameter has been moved from.
    for (std::size_t k = 0; k < sections_.size(); ++k)
        sectionIndex_.emplace(sections_[k].folder, k);
}

std::vector<CheckFinding> MenuCheck::findings() {
    // Emptied first, so that calling findings() again does not repeat the earlier findings.
    findings_.clear();
    markReached();
    findUnlisted();
    findTwiceInFolder();
    findInSeveralFolders();
    findUnknown();
    findUnreachable();
    findContainsItself();
    findNoSection();
    return findings_;
}

void MenuCheck::markReached() {
    // Breadth first over folders; a folder is entered once, so a loop in the file ends.
    reached_ = {rootFolder};
    // The queue grows while it is walked, so it is read by index; an iterator could be left
    // dangling by push_back.
    std::vector<std::string> queue{rootFolder};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::size_t index = sectionOf(queue[next]);
        if (index == npos)
            continue;
        for (const std::string& id : sections_[index].items) {
            // The insert comes first so that applications are marked as reached too, which
            // findUnlisted relies on. An identifier already in the set is not queued again.
            if (reached_.insert(id).second && isFolder(id))
                queue.push_back(id);
        }
    }
}

bool MenuCheck::known(const std::string& id) const {
    RegistryEntry entry;
    return id == rootFolder || store_.resolveListing(id, entry);
}

bool MenuCheck::isFolder(const std::string& id) const {
    RegistryEntry entry;
    // The root is answered before the store is asked, so it counts as a folder whatever a
    // catalogue says of it.
    return id == rootFolder || (store_.resolveListing(id, entry) && entry.type == 1);
}

std::string MenuCheck::nameOf(const std::string& id) const {
    if (id == rootFolder)
        return "Main Menu";
    RegistryEntry entry;
    return store_.resolveListing(id, entry) ? entry.name : noDataName;
}

std::size_t MenuCheck::sectionOf(const std::string& id) const {
    auto found = sectionIndex_.find(id);
    // npos is the largest size_t, which no index into sections_ can equal, so callers must compare
    // with it before indexing.
    return found == sectionIndex_.end() ? npos : found->second;
}

std::string MenuCheck::named(const std::string& id) const {
    return field(id) + '\t' + field(nameOf(id));
}

void MenuCheck::report(const char* kind, const std::string& details) {
    findings_.push_back({kind, details});
}

void MenuCheck::findUnlisted() {
    // An application is a record of any catalogue that does not resolve to a folder; one that several
    // catalogues hold is one application.
    std::unordered_set<std::string> seen;
    for (const AppRegistry* registry : {store_.installedDB.get(), store_.cardRegistry.get(),
                                        store_.sysRegistry.get(), store_.userRegistry.get()}) {
        for (const RegistryEntry& entry : registry->entries) {
            // The insert stands first, so an identifier held by a second catalogue is passed over
            // before any lookup. isFolder asks how the identifier resolves, not what type this
            // entry has.
            if (seen.insert(entry.uuid).second && !isFolder(entry.uuid) && !reached_.count(entry.uuid))
                report("unlisted", named(entry.uuid));
        }
    }
}

void MenuCheck::findTwiceInFolder() {
    for (const TreeSection& section : sections_) {
        for (const auto& [id, positions] : positionsById(section.items)) {
            // Positions count from 0: a folder with the items a, b, a gives one finding for a,
            // ending in "0 2".
            if (positions.size() > 1)
                report("twice-in-folder",
                       named(section.folder) + '\t' + named(id) + '\t' + joined(positions));
        }
    }
}

void MenuCheck::findInSeveralFolders() {
    std::vector<std::pair<std::string, std::vector<std::size_t>>> holders;
    std::unordered_map<std::string, std::size_t> holderOf;
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        // Grouping first means an item standing twice in one section adds that section only once,
        // so a repeat inside a folder is not taken for a second folder.
        for (const auto& group : positionsById(sections_[k].items)) {
            auto [at, fresh] = holderOf.emplace(group.first, holders.size());
            if (fresh)
                holders.push_back({group.first, {}});
            holders[at->second].second.push_back(k);
        }
    }
    for (const auto& [id, folders] : holders) {
        if (folders.size() < 2)
            continue;
        std::string details = named(id);
        // The item's identifier and name come first, then two fields for each holding folder, so
        // the number of fields varies with the number of folders.
        for (std::size_t k : folders)
            details += '\t' + named(sections_[k].folder);
        report("in-several-folders", details);
    }
}

void MenuCheck::findUnknown() {
    for (const TreeSection& section : sections_) {
        for (const auto& [id, positions] : positionsById(section.items)) {
            // Only the identifier is written for the item, without a name field, since no
            // catalogue resolves it to one.
            if (!known(id))
                report("unknown", named(section.folder) + '\t' + field(id) + '\t' + joined(positions));
        }
    }
}

void MenuCheck::findUnreachable() {
    // Sections first, in the order of the file, then the catalogues' folders that have none.
    std::unordered_set<std::string> seen{rootFolder};
    for (const TreeSection& section : sections_) {
        // There is no isFolder test here: a section's folder is reported even when no catalogue
        // knows it. The root is in seen from the start and so is never reported.
        if (seen.insert(section.folder).second && !reached_.count(section.folder))
            report("unreachable", named(section.folder));
    }
    for (const AppRegistry* registry : {store_.installedDB.get(), store_.cardRegistry.get(),
                                        store_.sysRegistry.get(), store_.userRegistry.get()}) {
        for (const RegistryEntry& entry : registry->entries) {
            // seen is shared with the loop above, so a folder already handled through its section
            // is not reported a second time.
            if (seen.insert(entry.uuid).second && isFolder(entry.uuid) && !reached_.count(entry.uuid))
                report("unreachable", named(entry.uuid));
        }
    }
}

void MenuCheck::findContainsItself() {
    // Only folders with a section hold anything, so they are the graph; an item leads to a folder's
    // section when it resolves to a folder, as entering it in a listing would.
    std::vector<std::vector<std::size_t>> edges(sections_.size());
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        for (const std::string& id : sections_[k].items) {
            // Edges run from the holding section to the section of the folder held; the same two
            // tests are repeated below, so that only items which made an edge are considered.
            std::size_t index = sectionOf(id);
            if (index != npos && isFolder(id))
                edges[k].push_back(index);
        }
    }
    std::vector<std::size_t> component = cycleComponents(edges);
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        const std::vector<std::string>& items = sections_[k].items;
        for (std::size_t position = 0; position < items.size(); ++position) {
            std::size_t index = sectionOf(items[position]);
            // An item whose section shares this section's component is taken to lead back here.
            // With A holding B and B holding A, both get a finding; a folder that lists itself has
            // index equal to k and matches at once.
            if (index != npos && isFolder(items[position]) && component[index] == component[k]) {
                report("contains-itself", named(sections_[k].folder) + '\t' + named(items[position]) + '\t' +
                                              std::to_string(position));
                // One finding per section is enough, so only the first such item and its position
                // are given.
                break;
            }
        }
    }
}

void MenuCheck::findNoSection() {
    std::unordered_set<std::string> seen;
    // The root is tested by itself because no item line need mention it; putting it in seen keeps
    // an item that does name it from reporting it again.
    if (sectionOf(rootFolder) == npos) {
        seen.insert(rootFolder);
        report("no-section", named(rootFolder));
    }
    for (const TreeSection& section : sections_) {
        for (const std::string& id : section.items) {
            if (sectionOf(id) == npos && isFolder(id) && seen.insert(id).second)
                report("no-section", named(id));
        }
    }
}
