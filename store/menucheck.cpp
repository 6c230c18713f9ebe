#include "menucheck.h"

#include "foldercycles.h"
#include "menustore.h"

#include <cstdio>

namespace {

// One finding a line, fields split by tabs: the bytes of names and identifiers come from the phone's
// files as they are, so control bytes (a carriage return of a CRLF file, a tab) are shown escaped.
std::string field(std::string_view bytes) {
    std::string text;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

std::string joined(const std::vector<std::size_t>& positions) {
    std::string text;
    for (std::size_t position : positions)
        text += (text.empty() ? "" : " ") + std::to_string(position);
    return text;
}

} // namespace

MenuCheck::MenuCheck(const MenuStore& store) : store_(store) {
    const AppRegistry* catalogues[] = {store_.installedDB.get(), store_.cardRegistry.get(),
                                       store_.sysRegistry.get(), store_.userRegistry.get()};
    std::size_t records = 1;
    for (const AppRegistry* registry : catalogues)
        records += registry->entries.size();
    nodeOf_.reserve(records);
    nodes_.reserve(records);
    for (const AppRegistry* registry : catalogues) {
        for (const RegistryEntry& entry : registry->entries)
            intern(entry.uuid, true);
    }
    catalogued_ = nodes_.size();
    root_ = intern(rootFolder, true);
}

void MenuCheck::addSection(const TreeSection& section) {
    std::size_t node = intern(section.folder);
    nodes_[node].section = sections_.size();
    sections_.push_back({node, {}});
    std::vector<std::size_t>& items = sections_.back().items;
    items.reserve(section.items.size());
    for (const std::string& id : section.items)
        items.push_back(intern(id));
}

std::size_t MenuCheck::intern(const std::string& id, bool lasting) {
    auto found = nodeOf_.find(id);
    if (found != nodeOf_.end())
        return found->second;
    Node node;
    node.id = lasting ? std::string_view(id) : std::string_view(ownIds_.emplace_back(id));
    RegistryEntry entry;
    if (id == rootFolder) {
        node.name = rootFolderName;
        node.known = node.folder = true;
    } else if (store_.resolveListing(id, entry)) {
        node.name = std::move(entry.name);
        node.known = true;
        node.folder = entry.type == 1;
    } else {
        node.name = noDataName;
    }
    nodeOf_.emplace(node.id, nodes_.size());
    nodes_.push_back(std::move(node));
    return nodes_.size() - 1;
}

template <typename Keep> MenuCheck::Groups MenuCheck::groupsOf(std::size_t k, Keep keep) {
    Groups groups;
    std::size_t stamp = stamps_++;
    const std::vector<std::size_t>& items = sections_[k].items;
    for (std::size_t position = 0; position < items.size(); ++position) {
        std::size_t node = items[position];
        if (!keep(node))
            continue;
        if (stamp_[node] != stamp) {
            stamp_[node] = stamp;
            slot_[node] = groups.size();
            groups.push_back({node, {}});
        }
        groups[slot_[node]].second.push_back(position);
    }
    return groups;
}

std::vector<CheckFinding> MenuCheck::findings() {
    findings_.clear();
    stamp_.assign(nodes_.size(), npos);
    slot_.assign(nodes_.size(), 0);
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
    nodes_[root_].reached = true;
    std::vector<std::size_t> queue{root_};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::size_t section = nodes_[queue[next]].section;
        if (section == npos)
            continue;
        for (std::size_t item : sections_[section].items) {
            if (!nodes_[item].reached) {
                nodes_[item].reached = true;
                if (nodes_[item].folder)
                    queue.push_back(item);
            }
        }
    }
}

std::string MenuCheck::named(std::size_t node) const {
    return field(nodes_[node].id) + '\t' + field(nodes_[node].name);
}

void MenuCheck::report(const char* kind, const std::string& details) {
    findings_.push_back({kind, details});
}

void MenuCheck::findUnlisted() {
    // An application is a record of any catalogue that does not resolve to a folder; one that several
    // catalogues hold is one application.
    for (std::size_t node = 0; node < catalogued_; ++node) {
        if (!nodes_[node].folder && !nodes_[node].reached)
            report("unlisted", named(node));
    }
}

void MenuCheck::findTwiceInFolder() {
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        for (const auto& [item, positions] : groupsOf(k, [](std::size_t) { return true; })) {
            if (positions.size() > 1)
                report("twice-in-folder",
                       named(sections_[k].node) + '\t' + named(item) + '\t' + joined(positions));
        }
    }
}

void MenuCheck::findInSeveralFolders() {
    // For each item, the sections holding it, in the order they first do; a section counts once.
    std::vector<std::size_t> order;
    std::unordered_map<std::size_t, std::vector<std::size_t>> holders;
    std::vector<std::size_t> firstHolder(nodes_.size(), npos);
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        for (std::size_t item : sections_[k].items) {
            if (firstHolder[item] == npos) {
                firstHolder[item] = k;
                order.push_back(item);
            } else if (firstHolder[item] != k) {
                std::vector<std::size_t>& more = holders[item];
                if (more.empty() || more.back() != k)
                    more.push_back(k);
            }
        }
    }
    for (std::size_t item : order) {
        auto more = holders.find(item);
        if (more == holders.end())
            continue;
        std::string details = named(item) + '\t' + named(sections_[firstHolder[item]].node);
        for (std::size_t k : more->second)
            details += '\t' + named(sections_[k].node);
        report("in-several-folders", details);
    }
}

void MenuCheck::findUnknown() {
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        for (const auto& [item, positions] :
             groupsOf(k, [this](std::size_t node) { return !nodes_[node].known; }))
            report("unknown",
                   named(sections_[k].node) + '\t' + field(nodes_[item].id) + '\t' + joined(positions));
    }
}

void MenuCheck::findUnreachable() {
    // Sections first, in the order of the file, then the catalogues' folders that have none.
    for (const Section& section : sections_) {
        if (!nodes_[section.node].reached)
            report("unreachable", named(section.node));
    }
    for (std::size_t node = 0; node < catalogued_; ++node) {
        if (nodes_[node].folder && nodes_[node].section == npos && !nodes_[node].reached)
            report("unreachable", named(node));
    }
}

void MenuCheck::findContainsItself() {
    // Only folders with a section hold anything, so they make the graph; an item leads to a section
    // when it resolves to a folder, as entering it from a listing would.
    auto leadsTo = [this](std::size_t item) { return nodes_[item].folder ? nodes_[item].section : npos; };
    std::vector<std::vector<std::size_t>> edges(sections_.size());
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        for (std::size_t item : sections_[k].items) {
            if (leadsTo(item) != npos)
                edges[k].push_back(leadsTo(item));
        }
    }
    std::vector<std::size_t> component = cycleComponents(edges);
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        const std::vector<std::size_t>& items = sections_[k].items;
        for (std::size_t position = 0; position < items.size(); ++position) {
            std::size_t next = leadsTo(items[position]);
            if (next != npos && component[next] == component[k]) {
                report("contains-itself", named(sections_[k].node) + '\t' + named(items[position]) + '\t' +
                                              std::to_string(position));
                break;
            }
        }
    }
}

void MenuCheck::findNoSection() {
    std::vector<bool> seen(nodes_.size());
    if (nodes_[root_].section == npos) {
        seen[root_] = true;
        report("no-section", named(root_));
    }
    for (const Section& section : sections_) {
        for (std::size_t item : section.items) {
            if (nodes_[item].folder && nodes_[item].section == npos && !seen[item]) {
                seen[item] = true;
                report("no-section", named(item));
            }
        }
    }
}
