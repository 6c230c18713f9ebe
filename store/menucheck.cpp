/*
 * Collects the tree's sections in a MenuGraph and derives findings from it that name nodes by
 * index. findings() belongs after the last addSection(), because it sizes the scratch arrays and
 * the reachability table by the number of nodes at that moment. The passes it then runs read the
 * graph and those tables and hand what they find to report(), so the order of the calls is the
 * order of the result.
 */
#include "menucheck.h"

#include "foldercycles.h"
#include "menustore.h"

MenuCheck::MenuCheck(const MenuStore& store) : graph_(store) {}

void MenuCheck::addSection(const TreeSection& section) {
    graph_.addSection(section);
}

// Groups in a single pass over the section: stamp_ tells whether this call has met a node yet,
// slot_ where its group stands. Items 7, 9, 7 with a keep that takes everything give 7 with
// positions 0 and 2, then 9 with position 1.
template <typename Keep> MenuCheck::Groups MenuCheck::groupsOf(std::size_t k, Keep keep) {
    Groups groups;
    // A new number for each call makes the marks of earlier calls stale at once, so stamp_ needs
    // no clearing between sections.
    std::size_t stamp = stamps_++;
    const std::vector<std::size_t>& items = graph_.sections()[k].items;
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
    // npos marks a node that no call has met. slot_ is read only after the same call has set it,
    // so its 0 carries no meaning.
    stamp_.assign(graph_.nodes().size(), npos);
    slot_.assign(graph_.nodes().size(), 0);
    // findUnlisted() and findUnreachable() read this table, so it is filled before the passes run.
    reached_ = graph_.reachedFromRoot(graph_.items());
    findUnlisted();
    findTwiceInFolder();
    findInSeveralFolders();
    findUnknown();
    findUnreachable();
    findContainsItself();
    findNoSection();
    return findings_;
}

void MenuCheck::report(const char* kind, std::size_t folder, std::size_t item,
                       std::vector<std::size_t> positions, std::vector<std::size_t> folders) {
    findings_.push_back(makeFinding(graph_, kind, folder, item, std::move(positions), std::move(folders)));
}

void MenuCheck::findUnlisted() {
    // An application is a record of any catalogue that does not resolve to a folder; one that several
    // catalogues hold is one application.
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        // An application that stands only in folders the root does not lead to is not reached
        // either, so it counts as unlisted although a section holds it.
        if (!graph_.nodes()[node].folder && !reached_[node])
            report("unlisted", npos, node);
    }
}

void MenuCheck::findTwiceInFolder() {
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        for (const auto& [item, positions] : groupsOf(k, [](std::size_t) { return true; })) {
            if (positions.size() > 1)
                report("twice-in-folder", graph_.sections()[k].node, item, positions);
        }
    }
}

void MenuCheck::findInSeveralFolders() {
    // For each item, the sections holding it, in the order they first do; a section counts once.
    std::vector<std::size_t> order;
    // Only items that a second section holds get an entry, so the lookup below also decides
    // whether there is a finding. With item 7 in sections 0 and 2, firstHolder[7] is 0 and
    // holders[7] is just 2.
    std::unordered_map<std::size_t, std::vector<std::size_t>> holders;
    std::vector<std::size_t> firstHolder(graph_.nodes().size(), npos);
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        for (std::size_t item : graph_.sections()[k].items) {
            if (firstHolder[item] == npos) {
                firstHolder[item] = k;
                order.push_back(item);
            } else if (firstHolder[item] != k) {
                std::vector<std::size_t>& more = holders[item];
                // k only grows, so a look at the last entry is enough to skip an item that stands
                // twice in one section.
                if (more.empty() || more.back() != k)
                    more.push_back(k);
            }
        }
    }
    for (std::size_t item : order) {
        auto more = holders.find(item);
        if (more == holders.end())
            continue;
        std::vector<std::size_t> folders{graph_.sections()[firstHolder[item]].node};
        for (std::size_t k : more->second)
            folders.push_back(graph_.sections()[k].node);
        report("in-several-folders", npos, item, {}, folders);
    }
}

void MenuCheck::findUnknown() {
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        for (const auto& [item, positions] :
             groupsOf(k, [this](std::size_t node) { return !graph_.nodes()[node].known; }))
            report("unknown", graph_.sections()[k].node, item, positions);
    }
}

void MenuCheck::findUnreachable() {
    // Sections first, in the order of the file, then the catalogues' folders that have none.
    for (const MenuGraph::Section& section : graph_.sections()) {
        if (!reached_[section.node])
            report("unreachable", section.node, npos);
    }
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        // Folders with a section were handled by the loop above; the npos test keeps them from
        // being reported twice.
        if (graph_.nodes()[node].folder && graph_.nodes()[node].section == npos && !reached_[node])
            report("unreachable", node, npos);
    }
}

void MenuCheck::findContainsItself() {
    // Only folders with a section hold anything, so they make the graph; an item leads to a section
    // when it resolves to a folder, as entering it from a listing would.
    auto leadsTo = [this](std::size_t item) { return graph_.leadsTo(item); };
    // Edges run between section indexes, not node indexes, since leadsTo() gives a section.
    std::vector<std::vector<std::size_t>> edges(graph_.sections().size());
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        for (std::size_t item : graph_.sections()[k].items) {
            if (leadsTo(item) != npos)
                edges[k].push_back(leadsTo(item));
        }
    }
    std::vector<std::size_t> component = cycleComponents(edges);
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        const std::vector<std::size_t>& items = graph_.sections()[k].items;
        for (std::size_t position = 0; position < items.size(); ++position) {
            std::size_t next = leadsTo(items[position]);
            // An item that leads into the section's own component is taken as part of a loop. The
            // break leaves each section with one finding, however many of its items lead back.
            if (next != npos && component[next] == component[k]) {
                report("contains-itself", graph_.sections()[k].node, items[position], {position});
                break;
            }
        }
    }
}

void MenuCheck::findNoSection() {
    std::vector<bool> seen(graph_.nodes().size());
    // The root may stand on no item line, where the loop below would miss it. Marking it as seen
    // keeps a line that does name it from reporting it again.
    if (graph_.nodes()[graph_.root()].section == npos) {
        seen[graph_.root()] = true;
        report("no-section", graph_.root(), npos);
    }
    for (const MenuGraph::Section& section : graph_.sections()) {
        for (std::size_t item : section.items) {
            if (graph_.nodes()[item].folder && graph_.nodes()[item].section == npos && !seen[item]) {
                seen[item] = true;
                report("no-section", item, npos);
            }
        }
    }
}
