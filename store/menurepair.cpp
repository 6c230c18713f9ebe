/*
 * Works out how to mend a menu tree and yields both the mends to show and a TreeEdits that
 * describes the changes. Sections go in first; plan() then removes items, breaks loops, appends
 * what has no place, gives folders their sections and notes items left in several folders. The
 * steps share stays_, which tells for each section and position whether the item remains, together
 * with appended_ and newSections_. Each step builds on what the earlier ones decided, so their
 * order matters.
 */
#include "menurepair.h"

#include "menustore.h"

#include <algorithm>
#include <map>

namespace {

// The kinds in the order the check reports them; a repair's lines follow it.
const char* const kKinds[] = {"unlisted",    "twice-in-folder", "in-several-folders", "unknown",
                              "unreachable", "contains-itself", "no-section"};

} // namespace

std::string mendDetails(const MenuGraph& graph, const RepairMend& mend, const FieldText& text) {
    std::string details = fieldsOf(graph, mend, text);
    if (!mend.reason.empty())
        details += "\t" + mend.reason;
    return details;
}

MenuRepair::MenuRepair(const MenuStore& store, std::string into)
    : store_(store), into_(std::move(into)), graph_(store) {}

void MenuRepair::addSection(const TreeSection& section) {
    graph_.addSection(section);
    // stays_[k][p] belongs to item p of the graph's section k. The two must grow together, because
    // the later steps use the same pair of indexes for both.
    stays_.emplace_back(section.items.size(), true);
}

RepairMend MenuRepair::mend(const char* action, const char* kind, std::size_t folder, std::size_t item,
                            std::vector<std::size_t> positions, std::string reason) const {
    RepairMend m{makeFinding(graph_, kind, folder, item, std::move(positions)), action, std::move(reason)};
    // makeFinding() filled the details before there was a reason, so they are built again with it
    // as the last field.
    m.details = mendDetails(graph_, m);
    return m;
}

void MenuRepair::removeAt(std::size_t k, std::size_t position) {
    // Marking instead of erasing leaves the other positions as they were read, and the edits are
    // expressed in those.
    stays_[k][position] = false;
}

void MenuRepair::planRemovals(std::vector<RepairMend>& mends) {
    const AppRegistry* catalogues[] = {store_.installedDB.get(), store_.cardRegistry.get(),
                                       store_.sysRegistry.get(), store_.userRegistry.get()};
    for (const AppRegistry* registry : catalogues) {
        // The paths are joined for the reason text. An empty unreadable_ means that every
        // catalogue was read.
        if (!registry->readable)
            unreadable_ += (unreadable_.empty() ? "" : ", ") + registry->path;
    }
    const auto& nodes = graph_.nodes();
    for (std::size_t k = 0; k < graph_.sections().size(); ++k) {
        const std::vector<std::size_t>& items = graph_.sections()[k].items;
        std::size_t folder = graph_.sections()[k].node;
        // Distinct items in the order they first stand there, with their positions.
        std::vector<std::size_t> order;
        std::map<std::size_t, std::vector<std::size_t>> at;
        for (std::size_t p = 0; p < items.size(); ++p) {
            if (at[items[p]].empty())
                order.push_back(items[p]);
            at[items[p]].push_back(p);
        }
        for (std::size_t item : order) {
            const std::vector<std::size_t>& positions = at[item];
            // A catalogue that could not be read might still know the identifier, so unknown items
            // go only when all were read. The continue keeps the same positions from being
            // reported as repeats too.
            if (!nodes[item].known && unreadable_.empty()) {
                for (std::size_t p : positions)
                    removeAt(k, p);
                mends.push_back(mend("removed", "unknown", folder, item, positions));
                continue;
            }
            if (!nodes[item].known)
                mends.push_back(mend("kept", "unknown", folder, item, positions,
                                     "not every catalogue could be read (" + unreadable_ + ")"));
            if (positions.size() > 1) {
                // The first occurrence stays: items 7, 9, 7, 7 give 7 the positions 0, 2 and 3,
                // and 2 and 3 go. An unknown item kept above loses its repeats here as well.
                std::vector<std::size_t> later(positions.begin() + 1, positions.end());
                for (std::size_t p : later)
                    removeAt(k, p);
                mends.push_back(mend("removed", "twice-in-folder", folder, item, later));
            }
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
    // Starting at the root decides which item of a loop goes. If the root holds A, A holds B and B
    // holds A, the walk from the root takes A out of B and both stay reachable. A walk from B
    // would take B out of A and leave B outside the tree.
    if (graph_.nodes()[graph_.root()].section != npos)
        starts.push_back(graph_.nodes()[graph_.root()].section);
    // Sections that the root does not lead to can hold loops too; those already walked are skipped
    // below.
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
            if (frame.next == sections[k].items.size()) {
                // An item that leads to a Done folder closes no loop, so a folder shared by two
                // others stays in both.
                state[k] = Done;
                stack.pop_back();
                continue;
            }
            // Advanced before a push, so the walk resumes at the following item once the target is
            // finished.
            std::size_t p = frame.next++;
            // An item taken out earlier leads nowhere, which also keeps it from being reported a
            // second time.
            std::size_t target = stays_[k][p] ? graph_.leadsTo(sections[k].items[p]) : npos;
            if (target == npos)
                continue;
            if (state[target] == OnStack) {
                removeAt(k, p);
                mends.push_back(
                    mend("removed", "contains-itself", sections[k].node, sections[k].items[p], {p}));
            } else if (state[target] == Unseen) {
                state[target] = OnStack;
                stack.push_back({target, 0}); // frame is not used after this
            }
        }
    }
}

// Walks the menu as planned so far, not as read: removed items do not count and appended ones do.
// The answer changes as appended_ grows, so planAppends() asks again after adding folders.
std::vector<bool> MenuRepair::reachedFrom(std::size_t start) const {
    const auto& nodes = graph_.nodes();
    const auto& sections = graph_.sections();
    std::vector<bool> reached(nodes.size());
    reached[start] = true;
    std::vector<std::size_t> queue{start};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::size_t folder = queue[next];
        std::vector<std::size_t> items;
        if (std::size_t k = nodes[folder].section; k != npos) {
            for (std::size_t p = 0; p < sections[k].items.size(); ++p) {
                if (stays_[k][p])
                    items.push_back(sections[k].items[p]);
            }
        }
        // Stands apart from the section test because the folder to add to may have no section yet.
        if (folder == intoNode_)
            items.insert(items.end(), appended_.begin(), appended_.end());
        for (std::size_t item : items) {
            if (!reached[item]) {
                reached[item] = true;
                if (nodes[item].folder)
                    queue.push_back(item);
            }
        }
    }
    return reached;
}

bool MenuRepair::planAppends(std::vector<RepairMend>& mends, std::string& error) {
    const auto& nodes = graph_.nodes();
    const auto& sections = graph_.sections();
    intoNode_ = into_ == rootFolder ? graph_.root() : graph_.find(into_);
    std::vector<bool> reached = reachedFrom(graph_.root());
    // Judged after the removals, since items added to a folder the root cannot reach would stay
    // outside the tree. The npos test has to come first, because npos cannot index nodes.
    if (intoNode_ == npos || !nodes[intoNode_].folder || !reached[intoNode_]) {
        error = "Folder " + into_ + " is no folder that the root reaches, nothing repaired.";
        return false;
    }
    // Folders outside the tree, and those they hold: only the outermost need a place.
    std::vector<std::size_t> outside;
    for (const MenuGraph::Section& section : sections) {
        if (!reached[section.node])
            outside.push_back(section.node);
    }
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        if (nodes[node].folder && nodes[node].section == npos && !reached[node])
            outside.push_back(node);
    }
    // A folder held by another one outside comes in with it: if X holds Y and Y holds Z, only X is
    // added. This relies on breakLoops() having run, as two folders holding each other would both
    // be held and neither would be added.
    std::vector<bool> held(nodes.size());
    for (std::size_t folder : outside) {
        std::size_t k = nodes[folder].section;
        // No walk enters the section of something that is not a folder, so the items listed there
        // gain no place from it.
        if (!nodes[folder].folder || k == npos)
            continue;
        for (std::size_t p = 0; p < sections[k].items.size(); ++p) {
            if (stays_[k][p] && sections[k].items[p] != folder)
                held[sections[k].items[p]] = true;
        }
    }
    for (std::size_t folder : outside) {
        if (!nodes[folder].folder) {
            mends.push_back(
                mend("kept", "unreachable", folder, npos, {}, "no catalogue knows it as a folder"));
        } else if (!held[folder] && reachedFrom(folder)[intoNode_]) {
            mends.push_back(
                mend("kept", "unreachable", folder, npos, {}, "it holds the folder to add it to"));
        } else if (!held[folder]) {
            appended_.push_back(folder);
            mends.push_back(mend("added", "unreachable", intoNode_, folder));
        }
    }
    // Applications inside the folders just added are reached by now. The earlier table would have
    // them appended although they already have a place.
    reached = reachedFrom(graph_.root());
    for (std::size_t node = 0; node < graph_.catalogued(); ++node) {
        if (!nodes[node].folder && !reached[node]) {
            appended_.push_back(node);
            mends.push_back(mend("added", "unlisted", intoNode_, node));
        }
    }
    return true;
}

void MenuRepair::planSections(std::vector<RepairMend>& mends) {
    const auto& nodes = graph_.nodes();
    const auto& sections = graph_.sections();
    std::vector<bool> given(nodes.size());
    // Gives a folder at most one new section, however many item lines name it.
    auto give = [&](std::size_t folder) {
        if (nodes[folder].folder && nodes[folder].section == npos && !given[folder]) {
            given[folder] = true;
            newSections_.push_back(folder);
            mends.push_back(mend("added", "no-section", folder, npos));
        }
    };
    // The root may stand on no item line, so it is asked for by name. The folder to add to is
    // either the root or on a line that stays, so it gets its section here too if it had none.
    give(graph_.root());
    for (std::size_t k = 0; k < sections.size(); ++k) {
        for (std::size_t p = 0; p < sections[k].items.size(); ++p) {
            if (stays_[k][p])
                give(sections[k].items[p]);
        }
    }
    // Needs planAppends() to have run, since an added folder may lack a section as well.
    for (std::size_t node : appended_)
        give(node);
}

void MenuRepair::keepSeveralFolders(std::vector<RepairMend>& mends) {
    // Which folders hold each item once the plan is made, in the order they first do.
    const auto& sections = graph_.sections();
    std::vector<std::size_t> order;
    std::map<std::size_t, std::vector<std::size_t>> holders;
    auto hold = [&](std::size_t folder, std::size_t item) {
        std::vector<std::size_t>& list = holders[item];
        if (list.empty())
            order.push_back(item);
        // A folder counts once for an item, so the length of the list is the number of distinct
        // folders.
        if (std::find(list.begin(), list.end(), folder) == list.end())
            list.push_back(folder);
    };
    for (std::size_t k = 0; k < sections.size(); ++k) {
        for (std::size_t p = 0; p < sections[k].items.size(); ++p) {
            if (stays_[k][p])
                hold(sections[k].node, sections[k].items[p]);
        }
        // Appended items are counted after the folder's own, as if they stood at the end of its
        // section.
        if (sections[k].node == intoNode_)
            for (std::size_t item : appended_)
                hold(intoNode_, item);
    }
    // Without a section the folder was not met in the loop above, so its appended items are
    // counted here.
    if (intoNode_ != npos && graph_.nodes()[intoNode_].section == npos)
        for (std::size_t item : appended_)
            hold(intoNode_, item);
    for (std::size_t item : order) {
        const std::vector<std::size_t>& list = holders[item];
        if (list.size() < 2)
            continue;
        // Only reports; the item stays in all of its folders. An application appended to intoNode_
        // can turn up here when a folder that was kept outside holds it too.
        mends.push_back({makeFinding(graph_, "in-several-folders", npos, item, {}, list), "kept", {}});
    }
}

// When planAppends() fails, mends and edits keep what the caller had in them. The steps add to
// members that are not reset here, so one object serves for one plan.
bool MenuRepair::plan(std::vector<RepairMend>& mends, TreeEdits& edits, std::string& error) {
    std::vector<RepairMend> found;
    planRemovals(found);
    breakLoops(found);
    if (!planAppends(found, error))
        return false;
    planSections(found);
    keepSeveralFolders(found);
    mends.clear();
    // Gathers the mends kind by kind and keeps their order within a kind. A kind missing from
    // kKinds would drop out of the result here.
    for (const char* kind : kKinds) {
        for (RepairMend& m : found) {
            if (m.kind == kind)
                mends.push_back(std::move(m));
        }
    }
    const auto& nodes = graph_.nodes();
    const auto& sections = graph_.sections();
    edits = TreeEdits();
    for (std::size_t k = 0; k < sections.size(); ++k) {
        for (std::size_t p = 0; p < stays_[k].size(); ++p) {
            // Positions come out in rising order and count from 0 in the section as it was read,
            // not as it looks after earlier removals.
            if (!stays_[k][p])
                edits.removals[std::string(nodes[sections[k].node].id)].push_back(static_cast<int>(p));
        }
    }
    // Copied into strings because a node's id is only a view of text held elsewhere. planAppends()
    // has made sure that intoNode_ is a real node.
    edits.into = std::string(nodes[intoNode_].id);
    for (std::size_t node : appended_)
        edits.appended.emplace_back(nodes[node].id);
    for (std::size_t folder : newSections_)
        edits.sections.push_back({std::string(nodes[folder].id), {}});
    return true;
}
