#include "menucheck.h"

#include "durable/readprogress.h"
#include "findingkinds.h"
#include "foldercycles.h"
#include "format/identifier.h"
#include "itemgroups.h"

#include <algorithm>

MenuCheck::MenuCheck(const MenuCatalogues& catalogues) : graph_(catalogues) {}

void MenuCheck::addSection(const TreeSectionView& section) {
    graph_.addSection(section);
}

void MenuCheck::addUnreadable(const CatalogueProblem& problem) {
    unreadable_.push_back(problem);
}

std::vector<CheckFinding> MenuCheck::findings() {
    // The analysis reads nothing for a while on a large menu, so it tells how far it has come itself:
    // once a step, each a pass over the whole graph. The kinds are put in order at the end, each
    // keeping the order it was found in, so a pass finds every kind it can.
    constexpr std::uint64_t kSteps = 10;
    std::uint64_t step = 0;
    auto stepDone = [&step] { readprogress::report(readprogress::kChecking, ++step, kSteps); };
    findings_.clear();
    // What each folder holds serves the walk from the root and the items in several folders: made once.
    const MenuGraph::Holdings holdings = graph_.holdings();
    reached_ = graph_.reachedFrom(graph_.root(), holdings);
    stepDone();
    for (const CatalogueProblem& problem : unreadable_) {
        CheckFinding finding;
        finding.kind = findingkind::kUnreadableCatalogue;
        finding.catalogue = std::make_shared<const CatalogueProblem>(problem);
        findings_.push_back(std::move(finding));
    }
    // One grouping of each folder's items finds three kinds, so it counts for three steps.
    findInEachFolder();
    for (int kinds = 0; kinds < 3; ++kinds)
        stepDone();
    findInSeveralFolders(holdings);
    stepDone();
    findInEachSection();
    stepDone();
    // After the sections' pass: its unreachable folders come before the catalogues' ones.
    findInEachCatalogued();
    stepDone(); // a step for each of its two kinds, as a grouping's three
    stepDone();
    findContainsItself();
    stepDone();
    findNoSection();
    stepDone();
    findingkind::order(findings_);
    // Handed over, not copied: an in-several-folders finding of a large menu names a thousand folders.
    std::vector<CheckFinding> found;
    found.swap(findings_);
    return found;
}

void MenuCheck::report(std::string_view kind, std::size_t folder, std::size_t item,
                       std::vector<std::size_t> positions, std::vector<std::uint32_t> folders) {
    findings_.push_back(makeFinding(graph_, kind, folder, item, std::move(positions), std::move(folders)));
}

void MenuCheck::findInEachFolder() {
    // Each kind's findings keep the order of the file, and the kinds are put in order at the end, so
    // one grouping serves them all. Its marks, as large as the graph, go before the steps that need
    // room of their own.
    const auto& nodes = graph_.nodes();
    ItemGroups groups(nodes.size());
    auto kept = [&nodes](std::size_t node, std::size_t count) { return count > 1 || !nodes[node].known; };
    for (const MenuGraph::Section& section : graph_.sections()) {
        for (const auto& [item, positions] : groups.of(section.items, kept)) {
            if (positions.size() > 1)
                report(findingkind::kTwiceInFolder, section.node, item, positions);
            if (!nodes[item].known)
                report(isCanonicalUuid(nodes[item].id) ? findingkind::kUnknown
                                                       : findingkind::kNotAnIdentifier,
                       section.node, item, positions);
        }
    }
}

void MenuCheck::findInSeveralFolders(const MenuGraph::Holdings& holdings) {
    for (auto& [item, folders] : graph_.inSeveralFolders(holdings))
        report(findingkind::kInSeveralFolders, npos, item, {}, std::move(folders));
}

void MenuCheck::findInEachSection() {
    for (const MenuGraph::Section& section : graph_.sections()) {
        if (!section.takesItems)
            report(findingkind::kUnreadableLine, section.node, npos);
        if (!reached_[section.node])
            report(findingkind::kUnreachable, section.node, npos);
    }
}

void MenuCheck::findInEachCatalogued() {
    // An application is a record of any catalogue that needs a folder; one that several catalogues
    // hold is one application. A folder the catalogues know that has no section is unreachable too.
    const auto& nodes = graph_.nodes();
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        if (reached_[node])
            continue;
        if (graph_.needsFolder(node))
            report(findingkind::kUnlisted, npos, node);
        if (nodes[node].folder && nodes[node].section == npos)
            report(findingkind::kUnreachable, node, npos);
    }
}

void MenuCheck::findContainsItself() {
    // Only folders with a section hold anything, so they make the graph; an item leads to a section
    // when it resolves to a folder, as entering it from a listing would.
    const std::vector<MenuGraph::Section>& sections = graph_.sections();
    // Room for an edge an item, made once: the items are an upper bound of the edges, and the room no
    // edge takes is never touched.
    std::size_t itemCount = 0;
    for (const MenuGraph::Section& section : sections)
        itemCount += section.items.size();
    FolderEdges edges;
    edges.to.reserve(itemCount);
    edges.start.reserve(sections.size() + 1);
    edges.start.push_back(0);
    for (const MenuGraph::Section& section : sections) {
        for (std::size_t item : section.items) {
            std::size_t next = graph_.leadsTo(item);
            if (next != npos)
                edges.to.push_back(static_cast<std::uint32_t>(next));
        }
        edges.start.push_back(static_cast<std::uint32_t>(edges.to.size()));
    }
    const std::vector<std::uint32_t> component = cycleComponents(edges);
    // A section's edges say whether it lies on a loop; only then are its items looked at again, for
    // the first that closes one.
    for (std::size_t k = 0; k < sections.size(); ++k) {
        auto inLoop = [&](std::uint32_t next) { return component[next] == component[k]; };
        if (std::none_of(edges.to.begin() + edges.start[k], edges.to.begin() + edges.start[k + 1], inLoop))
            continue;
        const NodeList& items = sections[k].items;
        for (std::size_t position = 0; position < items.size(); ++position) {
            std::size_t next = graph_.leadsTo(items[position]);
            if (next != npos && inLoop(static_cast<std::uint32_t>(next))) {
                report(findingkind::kContainsItself, sections[k].node, items[position], {position});
                break;
            }
        }
    }
}

void MenuCheck::findNoSection() {
    std::vector<bool> seen(graph_.nodes().size());
    if (graph_.nodes()[graph_.root()].section == npos) {
        seen[graph_.root()] = true;
        report(findingkind::kNoSection, graph_.root(), npos);
    }
    for (const MenuGraph::Section& section : graph_.sections()) {
        for (std::size_t item : section.items) {
            if (graph_.nodes()[item].folder && graph_.nodes()[item].section == npos && !seen[item]) {
                seen[item] = true;
                report(findingkind::kNoSection, item, npos);
            }
        }
    }
}
