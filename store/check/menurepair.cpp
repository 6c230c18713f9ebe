#include "menurepair.h"

#include "durable/readprogress.h"
#include "findingkinds.h"
#include "format/identifier.h"
#include "format/sectionline.h"
#include "itemgroups.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace fk = findingkind;

namespace {

const char* const kNoItemsInto = "the folder to add it to has an item line the phone reads no item from";
const char* const kNoPlainId = "its identifier is no plain identifier, which an item line cannot hold";

} // namespace

std::string mendDetails(const MenuGraph& graph, const RepairMend& mend, const FieldText& text) {
    std::string details;
    appendMendDetails(details, graph, mend, text);
    return details;
}

void appendMendDetails(std::string& line, const MenuGraph& graph, const RepairMend& mend,
                       const FieldText& text) {
    appendFieldsOf(line, graph, mend, text);
    if (mend.becomes != MenuGraph::npos) {
        line += '\t';
        graph.appendNamed(line, mend.becomes, text);
    }
    if (!mend.reason.empty())
        line.append(1, '\t').append(mend.reason);
}

std::string plainIdentifier(std::string_view piece) {
    std::string plain;
    for (char c : piece) {
        if (!sectionline::isBlank(c))
            plain += c;
    }
    // The platform's own uuid type prints itself in braces, the likely source of such pieces.
    if (!plain.empty() && plain.front() == '{')
        plain.erase(0, 1);
    if (!plain.empty() && plain.back() == '}')
        plain.pop_back();
    return isCanonicalUuid(plain) ? plain : std::string();
}

MenuRepair::MenuRepair(const MenuCatalogues& catalogues, std::string into)
    : into_(std::move(into)), graph_(catalogues) {
    for (const std::string& path : catalogues.unreadable())
        unreadable_ += (unreadable_.empty() ? "" : ", ") + path;
}

void MenuRepair::addSection(const TreeSectionView& section) {
    graph_.addSection(section);
}

void MenuRepair::readTree(std::istream& in) {
    graph_.readTree(in);
}

RepairMend MenuRepair::mend(const char* action, std::string_view kind, std::size_t folder, std::size_t item,
                            std::vector<std::size_t> positions, std::string reason) const {
    return {makeFinding(graph_, kind, folder, item, std::move(positions)), action, std::move(reason)};
}

std::vector<std::size_t> MenuRepair::plannedItems(std::size_t k) const {
    std::vector<std::size_t> items;
    plannedItems(k, items);
    return items;
}

void MenuRepair::plannedItems(std::size_t k, std::vector<std::size_t>& items) const {
    items.clear();
    for (std::size_t node : planned_[k]) {
        if (node != npos)
            items.push_back(node);
    }
    if (graph_.sections()[k].node == intoNode_)
        items.insert(items.end(), appended_.begin(), appended_.end());
}

bool MenuRepair::keepsItsItems(std::size_t k) const {
    const NodeList& items = graph_.sections()[k].items;
    const PlannedRows::Row row = planned_[k];
    for (std::size_t p = 0; p < items.size(); ++p) {
        if (row[p] != items[p])
            return false;
    }
    return true;
}

MenuGraph::Holdings MenuRepair::planned() const {
    // Most sections keep their items as the tree has them: those are seen in the graph's list.
    MenuGraph::Holdings holdings = graph_.holdings();
    std::vector<std::size_t> items; // one list's room for every section's
    for (std::size_t k = 0; k < planned_.size(); ++k) {
        const MenuGraph::Section& section = graph_.sections()[k];
        if (section.node != intoNode_ && keepsItsItems(k))
            continue;
        plannedItems(k, items);
        holdings.replaceCopy(k, items);
    }
    if (intoNode_ != npos && graph_.nodes()[intoNode_].section == npos)
        holdings.addCopy(intoNode_, appended_);
    return holdings;
}

std::vector<std::string> MenuRepair::idsOf(const std::vector<std::size_t>& nodes) const {
    std::vector<std::string> ids;
    ids.reserve(nodes.size());
    for (std::size_t node : nodes)
        ids.emplace_back(graph_.nodes()[node].id);
    return ids;
}

void MenuRepair::removeAt(std::size_t k, const std::vector<std::size_t>& positions, std::string_view kind,
                          std::vector<RepairMend>& mends) {
    for (std::size_t p : positions)
        planned_.set(k, p, npos);
    const MenuGraph::Section& section = graph_.sections()[k];
    mends.push_back(mend("removed", kind, section.node, section.items[positions.front()], positions));
}

bool MenuRepair::mendUnknown(std::size_t k, const std::vector<std::size_t>& positions,
                             std::unordered_set<std::size_t>& holds, std::vector<RepairMend>& mends) {
    const auto& nodes = graph_.nodes();
    std::size_t folder = graph_.sections()[k].node;
    std::size_t item = graph_.sections()[k].items[positions.front()];
    bool identifier = isCanonicalUuid(nodes[item].id);
    std::string_view kind = identifier ? fk::kUnknown : fk::kNotAnIdentifier;
    std::size_t plain = identifier ? npos : graph_.find(plainIdentifier(nodes[item].id));
    if (plain != npos && !nodes[plain].known)
        plain = npos;
    if (plain != npos && holds.insert(plain).second) {
        // The piece stands for an entry the catalogues know: written plain, it is shown.
        planned_.set(k, positions.front(), plain);
        rewrites_[k].push_back({positions.front(), plain});
        RepairMend rewritten = mend("rewritten", kind, folder, item, {positions.front()});
        rewritten.becomes = plain;
        mends.push_back(std::move(rewritten));
        return false;
    }
    if (plain != npos || unreadable_.empty()) {
        removeAt(k, positions, kind, mends);
        return true;
    }
    mends.push_back(mend("kept", kind, folder, item, positions,
                         "not every catalogue could be read (" + unreadable_ + ")"));
    return false;
}

void MenuRepair::planPieces(std::vector<RepairMend>& mends) {
    const auto& nodes = graph_.nodes();
    ItemGroups groups(nodes.size());
    auto mended = [&nodes](std::size_t node, std::size_t count) { return !nodes[node].known || count > 1; };
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        const NodeList& items = graph_.sections()[k].items;
        std::unordered_set<std::size_t> holds; // made for the first unknown item only
        for (const auto& [item, positions] : groups.of(items, mended)) {
            if (!nodes[item].known && holds.empty())
                holds.insert(items.begin(), items.end());
            if (!nodes[item].known && mendUnknown(k, positions, holds, mends))
                continue;
            if (positions.size() > 1)
                removeAt(k, {positions.begin() + 1, positions.end()}, fk::kTwiceInFolder, mends);
        }
    }
}

void MenuRepair::breakLoops(std::vector<RepairMend>& mends) {
    // Depth first with a stack of its own; an item that leads back into a folder still on the stack
    // closes a loop. Taking those out leaves no loop, and takes out one item of a loop alone.
    const auto& sections = graph_.sections();
    enum State : char { Unseen, OnStack, Done };
    std::vector<State> state(sections.size(), Unseen);
    std::vector<std::size_t> starts;
    if (graph_.nodes()[graph_.root()].section != npos)
        starts.push_back(graph_.nodes()[graph_.root()].section);
    for (std::size_t k = 0; k < sections.size(); ++k)
        starts.push_back(k);
    struct Frame {
        std::size_t section, next;
    };
    for (std::size_t start : starts) {
        if (state[start] != Unseen)
            continue;
        std::vector<Frame> stack{{start, 0}};
        state[start] = OnStack;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            std::size_t k = frame.section;
            if (frame.next == planned_[k].size()) {
                state[k] = Done;
                stack.pop_back();
                continue;
            }
            std::size_t p = frame.next++;
            std::size_t item = planned_[k][p];
            std::size_t target = item == npos ? npos : graph_.leadsTo(item);
            if (target == npos)
                continue;
            if (state[target] == OnStack) {
                planned_.set(k, p, npos);
                mends.push_back(mend("removed", fk::kContainsItself, sections[k].node, item, {p}));
            } else if (state[target] == Unseen) {
                state[target] = OnStack;
                stack.push_back({target, 0}); // frame is not used after this
            }
        }
    }
}

void MenuRepair::reachFrom(std::size_t folder, std::vector<bool>& reached) const {
    // Each folder's planned items are seen in place, in the order plannedItems gives them, rather than
    // copied out first: the walk from the root meets every item of the menu.
    const auto& nodes = graph_.nodes();
    reached[folder] = true;
    std::vector<std::size_t> queue{folder};
    auto reach = [&](std::size_t item) {
        if (!reached[item]) {
            reached[item] = true;
            if (nodes[item].folder)
                queue.push_back(item);
        }
    };
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::size_t node = queue[next];
        const std::size_t k = nodes[node].section;
        if (k != npos) {
            for (std::size_t item : planned_[k]) {
                if (item != npos)
                    reach(item);
            }
        }
        if (node == intoNode_) {
            for (std::size_t item : appended_)
                reach(item);
        }
    }
}

template <typename Take> void MenuRepair::eachPlannedItem(Take take) const {
    for (std::size_t k = 0; k < planned_.size(); ++k) {
        std::size_t folder = graph_.sections()[k].node;
        for (std::size_t item : planned_[k]) {
            if (item != npos)
                take(folder, item);
        }
    }
    for (std::size_t item : appended_)
        take(intoNode_, item);
}

std::vector<bool> MenuRepair::leadingInto(std::size_t folder) const {
    const auto& nodes = graph_.nodes();
    // Every item's holders in one piece, the plan's items seen in place: counted, then each put in front
    // of the ones after it, so those of item end up at holders[start[item] .. start[item + 1]).
    std::vector<std::uint32_t> start(nodes.size() + 1, 0);
    eachPlannedItem([&start](std::size_t, std::size_t item) { ++start[item]; });
    for (std::size_t node = 0; node < nodes.size(); ++node)
        start[node + 1] += start[node];
    std::vector<std::uint32_t> holders(start.back());
    eachPlannedItem([&](std::size_t holder, std::size_t item) {
        holders[--start[item]] = static_cast<std::uint32_t>(holder);
    });
    // A holder leads into folder; it passes that on only when it is a folder, which a listing enters.
    std::vector<bool> leads(nodes.size());
    std::vector<std::size_t> queue{folder};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        for (std::size_t at = start[queue[next]]; at < start[queue[next] + 1]; ++at) {
            std::size_t holder = holders[at];
            if (!leads[holder]) {
                leads[holder] = true;
                if (nodes[holder].folder)
                    queue.push_back(holder);
            }
        }
    }
    return leads;
}

bool MenuRepair::planAppends(std::vector<RepairMend>& mends, std::string& error) {
    const auto& nodes = graph_.nodes();
    intoNode_ = into_ == rootFolder ? graph_.root() : graph_.find(into_);
    std::vector<bool> reached(nodes.size());
    reachFrom(graph_.root(), reached);
    if (intoNode_ == npos || !nodes[intoNode_].folder || !reached[intoNode_]) {
        error = "Folder " + into_ + " is no folder that the root reaches, nothing repaired.";
        intoNode_ = npos;
        return false;
    }
    std::size_t intoSection = nodes[intoNode_].section;
    bool intoTakes = intoSection == npos || graph_.sections()[intoSection].takesItems;
    std::vector<bool> leads = leadingInto(intoNode_);
    auto whyKept = [&](std::size_t node) -> const char* {
        if (!nodes[node].folder && !graph_.needsFolder(node))
            return "no catalogue knows it as a folder";
        if (nodes[node].folder && leads[node])
            return "it holds the folder to add it to";
        if (!isCanonicalUuid(nodes[node].id))
            return kNoPlainId;
        return intoTakes ? nullptr : kNoItemsInto;
    };
    std::vector<std::size_t> outside = outsideFolders(reached);
    std::vector<bool> added = appendOutsideFolders(outside, reached, whyKept);
    // Applications, then, that no folder brought back; one with a section of its own comes back here too.
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        if (!graph_.needsFolder(node) || reached[node])
            continue;
        if (const char* why = whyKept(node)) {
            mends.push_back(mend("kept", fk::kUnlisted, npos, node, {}, why));
            continue;
        }
        appended_.push_back(node);
        reached[node] = true;
        mends.push_back(mend("added", fk::kUnlisted, intoNode_, node));
    }
    for (std::size_t folder : outside) {
        if (added[folder])
            mends.push_back(mend("added", fk::kUnreachable, intoNode_, folder));
        else if (!reached[folder])
            mends.push_back(mend("kept", fk::kUnreachable, folder, npos, {}, whyKept(folder)));
    }
    return true;
}

std::vector<std::size_t> MenuRepair::outsideFolders(const std::vector<bool>& reached) const {
    // Sections in the order of the file, then the catalogues' folders that have none.
    const auto& nodes = graph_.nodes();
    std::vector<std::size_t> outside;
    for (const MenuGraph::Section& section : graph_.sections()) {
        if (!reached[section.node])
            outside.push_back(section.node);
    }
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        if (nodes[node].folder && nodes[node].section == npos && !reached[node])
            outside.push_back(node);
    }
    return outside;
}

std::vector<bool> MenuRepair::appendOutsideFolders(const std::vector<std::size_t>& outside,
                                                   std::vector<bool>& reached,
                                                   const std::function<const char*(std::size_t)>& whyKept) {
    const auto& nodes = graph_.nodes();
    std::vector<bool> held(nodes.size());
    for (std::size_t folder : outside) {
        if (!nodes[folder].folder || nodes[folder].section == npos)
            continue;
        for (std::size_t item : plannedItems(nodes[folder].section)) {
            if (item != folder)
                held[item] = true;
        }
    }
    // Only the outermost need a place, as the others come back with them; those that only folders
    // kept outside hold go in after.
    std::vector<bool> added(nodes.size());
    for (bool outermost : {true, false}) {
        for (std::size_t folder : outside) {
            if (reached[folder] || !nodes[folder].folder || whyKept(folder) || (outermost && held[folder]))
                continue;
            added[folder] = true;
            appended_.push_back(folder);
            reachFrom(folder, reached);
        }
    }
    return added;
}

void MenuRepair::planSections(std::vector<RepairMend>& mends) {
    const auto& nodes = graph_.nodes();
    std::vector<bool> given(nodes.size());
    auto give = [&](std::size_t folder) {
        if (nodes[folder].folder && nodes[folder].section == npos && !given[folder]) {
            given[folder] = true;
            newSections_.push_back(folder);
            mends.push_back(mend("added", fk::kNoSection, folder, npos));
        }
    };
    give(graph_.root());
    for (std::size_t k = 0; k < planned_.size(); ++k) {
        for (std::size_t item : planned_[k]) {
            if (item != npos)
                give(item);
        }
    }
    for (std::size_t node : appended_)
        give(node);
}

void MenuRepair::keepFindings(std::vector<RepairMend>& mends) const {
    for (auto& [item, folders] : graph_.inSeveralFolders(planned()))
        mends.push_back(
            {makeFinding(graph_, fk::kInSeveralFolders, npos, item, {}, std::move(folders)), "kept", {}});
    for (const MenuGraph::Section& section : graph_.sections()) {
        if (!section.takesItems)
            mends.push_back(
                mend("kept", fk::kUnreadableLine, section.node, npos, {},
                     "it has no \"=\" after \"Items\"; what it should hold is for a person to say"));
    }
}

TreeEdits MenuRepair::edits() const {
    const auto& nodes = graph_.nodes();
    const auto& sections = graph_.sections();
    TreeEdits edits;
    edits.into = std::string(nodes[intoNode_].id);
    edits.intoReadsLine =
        nodes[intoNode_].section != npos && sections[nodes[intoNode_].section].itemLine != 0;
    edits.appended = idsOf(appended_);
    edits.treeLineFeeds = graph_.lineFeeds();
    for (std::size_t folder : newSections_)
        edits.sections.push_back({std::string(nodes[folder].id), {}});
    // The folders that read each item line, in the order of their first headers; the last one's header
    // is the nearest to the line, so a line written after any other one's header is that one's alone.
    // 32 bits each, as the graph's nodes are, and room made once: a large tree has a line a folder.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byLine; // (item line, section), in that order
    byLine.reserve(sections.size());
    std::vector<std::size_t> unanswered;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        if (sections[k].itemLine == 0)
            unanswered.push_back(k);
        else
            byLine.emplace_back(static_cast<std::uint32_t>(sections[k].itemLine),
                                static_cast<std::uint32_t>(k));
    }
    // The tree hands folders out in the order of their item lines nearly always, so this seldom sorts.
    if (!std::is_sorted(byLine.begin(), byLine.end()))
        std::sort(byLine.begin(), byLine.end());
    std::vector<std::size_t> folders; // the readers of one item line
    auto ownLine = [&](std::size_t k) {
        edits.ownLines[std::string(nodes[sections[k].node].id)] = idsOf(plannedItems(k));
    };
    for (std::size_t from = 0, to = 0; from < byLine.size(); from = to) {
        folders.clear();
        for (to = from; to < byLine.size() && byLine[to].first == byLine[from].first; ++to)
            folders.push_back(byLine[to].second);
        // The edits are keyed by the folder's identifier, made only for the few lines that change: a
        // large tree has half a million that do not.
        std::size_t last = folders.back();
        auto idOfLast = [&]() { return std::string(nodes[sections[last].node].id); };
        const PlannedRows::Row row = planned_[last];
        std::vector<int>* removals = nullptr;
        for (std::size_t p = 0; p < row.size(); ++p) {
            if (row[p] != npos)
                continue;
            if (!removals)
                removals = &edits.removals[idOfLast()];
            removals->push_back(static_cast<int>(p));
        }
        auto rewritten = rewrites_.empty() ? rewrites_.end() : rewrites_.find(last);
        if (rewritten != rewrites_.end()) {
            auto& pieces = edits.rewrites[idOfLast()];
            for (const auto& [position, node] : rewritten->second)
                pieces.push_back({static_cast<int>(position), std::string(nodes[node].id)});
        }
        if (folders.size() == 1)
            continue;
        std::vector<std::size_t> items = plannedItems(last);
        bool alike = std::all_of(folders.begin(), folders.end(),
                                 [&](std::size_t k) { return plannedItems(k) == items; });
        if (!alike)
            std::for_each(folders.begin(), folders.end() - 1, ownLine);
    }
    // A folder whose header no item line follows reads the first line written after it: harmless while
    // that holds nothing (a new section's), but not once the repair writes items there or after it.
    bool filled = (nodes[intoNode_].section == npos && !appended_.empty()) ||
                  std::any_of(unanswered.begin(), unanswered.end(),
                              [&](std::size_t k) { return !plannedItems(k).empty(); });
    if (filled)
        std::for_each(unanswered.begin(), unanswered.end(), ownLine);
    return edits;
}

bool MenuRepair::plan(std::vector<RepairMend>& mends, TreeEdits& edits, std::string& error) {
    // Planning reads nothing for a while on a large menu, so it tells how far it has come itself.
    constexpr std::uint64_t kSteps = 6;
    std::uint64_t step = 0;
    auto stepDone = [&step] { readprogress::report(readprogress::kPlanning, ++step, kSteps); };
    planned_.make(graph_.sections());
    std::vector<RepairMend> found;
    planPieces(found);
    stepDone();
    breakLoops(found);
    stepDone();
    if (!planAppends(found, error))
        return false;
    stepDone();
    planSections(found);
    stepDone();
    keepFindings(found);
    stepDone();
    fk::order(found);
    mends = std::move(found);
    edits = this->edits();
    stepDone();
    return true;
}
