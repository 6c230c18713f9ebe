#include "outlineplan.h"

#include "format/treereader.h"
#include "format/treesnapshot.h"
#include "namedecoding.h"

#include <algorithm>

namespace {

using Line = MenuOutline::Line;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool holdsControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

OutlinePlan::OutlinePlan(const MenuCatalogues& catalogues, const TreeSnapshot& tree,
                         const MenuOutline& outline)
    : catalogues_(catalogues), tree_(tree), outline_(outline) {}

std::vector<std::string> OutlinePlan::changedSince() const {
    std::vector<std::string> changed;
    for (const MenuOutline::Source& source : outline_.sources) {
        if (MenuOutline::digest(tree_, source.folder) != source.digest)
            changed.push_back(source.folder);
    }
    return changed;
}

void OutlinePlan::note(std::size_t line, const std::string& what) {
    std::size_t number = outline_.lines[line].number;
    found_.push_back({number, "line " + std::to_string(number) + ": " + what});
}

std::string OutlinePlan::lineName(std::size_t line) const {
    const Line& at = outline_.lines[line];
    return quoted(at.kind == Line::Kind::NewFolder ? at.label : shown_[line].name) + " (line " +
           std::to_string(at.number) + ")";
}

bool OutlinePlan::make(std::vector<std::string>& problems) {
    found_.clear();
    takeSources();
    checkEntries();
    findHolders();
    if (found_.empty()) {
        for (Holder& holder : holders_)
            fill(holder);
    }
    if (found_.empty())
        checkNesting();
    if (!found_.empty()) {
        std::stable_sort(found_.begin(), found_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [number, what] : found_)
            problems.push_back(std::move(what));
        return false;
    }
    describe();
    return true;
}

void OutlinePlan::takeSources() {
    speaksFor_ = {rootFolder};
    const std::vector<MenuOutline::Source>& sources =
        outline_.hasSources ? outline_.sources : MenuOutline::of(tree_, catalogues_).sources;
    for (const MenuOutline::Source& source : sources)
        speaksFor_.insert(source.folder);
    for (const std::string& folder : speaksFor_) {
        for (std::string& id : MenuOutline::plainItems(tree_, folder))
            inTree_.insert(std::move(id));
    }
}

void OutlinePlan::checkEntries() {
    const std::vector<Line>& lines = outline_.lines;
    shown_.assign(lines.size(), {});
    shownAbove_.assign(lines.size(), false);
    newFolderOf_.assign(lines.size(), npos);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::NewFolder) {
            newFolderOf_[i] = newFolderLines_.size();
            newFolderLines_.push_back(i);
            shown_[i] = {line.label, true, true};
            // The registry holds a name as one line of bytes; the window writes what is typed as UTF-8.
            if (holdsControlBytes(line.label) || !namedecoding::isUtf8(line.label))
                note(i, "the new folder's name " + quoted(MenuOutline::shownName(line.label)) +
                            " is no text of one line (UTF-8, no control characters)");
            continue;
        }
        MenuOutline::Shown entry = MenuOutline::shown(catalogues_, line.id);
        shown_[i] = entry;
        if (!entry.known && inTree_.count(line.id) == 0) {
            note(i, "no catalogue knows " + line.id + " and the menu does not hold it");
            continue;
        }
        const std::string& label = line.label;
        shownAbove_[i] = entry.folder && label == MenuOutline::labelOf(entry, true);
        bool same = label.empty() || label == MenuOutline::labelOf(entry, false) || shownAbove_[i] ||
                    (entry.folder && label == entry.name);
        if (same)
            continue;
        if (!entry.folder && label == entry.name + std::string(MenuOutline::kFolderMark))
            note(i, quoted(entry.name) + " (" + line.id + ") is no folder: take the \"/\" away");
        else
            note(i, line.id + " is " + quoted(MenuOutline::labelOf(entry, false)) + ", not " + quoted(label) +
                        " (names are for reading; renaming is not offered)");
    }
}

void OutlinePlan::checkParents(const std::vector<std::vector<std::size_t>>& children) {
    const std::vector<Line>& lines = outline_.lines;
    for (std::size_t p = 0; p < lines.size(); ++p) {
        if (children[p].empty() || lines[p].kind == Line::Kind::NewFolder)
            continue;
        std::size_t first = children[p].front();
        if (!shown_[p].folder)
            note(first, "under " + lineName(p) + ", which is no folder");
        else if (lines[p].id == rootFolder)
            note(first, "under " + lineName(p) + ": the root's entries stand at the left margin");
        else if (shownAbove_[p])
            note(first,
                 "under " + lineName(p) +
                     ", which is marked (shown above): its entries stand where it is shown first; take "
                     "the mark away to list them here");
        else if (speaksFor_.count(lines[p].id) == 0)
            note(first, "under " + lineName(p) +
                            ", a folder whose entries this outline does not show: it goes in alone, its "
                            "entries with it");
    }
}

void OutlinePlan::findHolders() {
    const std::vector<Line>& lines = outline_.lines;
    std::vector<std::vector<std::size_t>> children(lines.size());
    Holder root;
    root.id = rootFolder;
    for (std::size_t i = 0; i < lines.size(); ++i)
        (lines[i].parent == MenuOutline::npos ? root.children : children[lines[i].parent]).push_back(i);
    checkParents(children);
    holders_.push_back(std::move(root));

    // Each folder the outline speaks for, at its first line that is not marked shown above, or the
    // one of those with lines under it.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<std::size_t>> linesOf;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& id = lines[i].id;
        if (lines[i].kind != Line::Kind::Entry || !shown_[i].folder || shownAbove_[i] || id == rootFolder ||
            speaksFor_.count(id) == 0)
            continue;
        std::vector<std::size_t>& at = linesOf[id];
        if (at.empty())
            order.push_back(id);
        at.push_back(i);
    }
    std::vector<std::size_t> holderLines(lines.size(), npos); // line -> which holder shows there
    for (const std::string& id : order) {
        std::size_t chosen = npos;
        for (std::size_t i : linesOf[id]) {
            if (children[i].empty())
                continue;
            if (chosen == npos)
                chosen = i;
            else
                note(children[i].front(), quoted(shown_[i].name) +
                                              "'s entries are listed a second time (first under line " +
                                              std::to_string(lines[chosen].number) + ")");
        }
        if (chosen == npos)
            chosen = linesOf[id].front();
        holderLines[chosen] = 0;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (holderLines[i] == npos && lines[i].kind != Line::Kind::NewFolder)
            continue;
        Holder holder;
        holder.id = lines[i].kind == Line::Kind::NewFolder ? "" : lines[i].id;
        holder.newFolder = newFolderOf_[i];
        holder.line = i;
        holder.children = children[i];
        holders_.push_back(std::move(holder));
    }
    for (std::size_t h = 0; h < holders_.size(); ++h)
        holderOf_[keyOf(holders_[h])] = h;
}

namespace {

// A line feed stands in no piece of an item line, so a new folder's key meets no item's.
std::string newFolderKey(std::size_t newFolder) {
    return "\n" + std::to_string(newFolder);
}

} // namespace

std::string OutlinePlan::keyOf(const Holder& holder) const {
    return holder.id.empty() ? newFolderKey(holder.newFolder) : holder.id;
}

std::string OutlinePlan::slotKey(const Holder& holder, const Slot& slot) const {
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

bool OutlinePlan::isFolderKey(const std::string& key) const {
    return key.front() == '\n' || MenuOutline::shown(catalogues_, key).folder;
}

std::vector<std::string> OutlinePlan::itemKeys(const std::string& key) const {
    std::vector<std::string> keys;
    auto holder = holderOf_.find(key);
    if (holder == holderOf_.end()) {
        std::size_t k = tree_.lineOf(key);
        if (k != TreeSnapshot::npos)
            keys = splitItemLine(std::string(tree_.itemLine(k)));
        return keys;
    }
    const Holder& h = holders_[holder->second];
    for (const Slot& slot : h.slots)
        keys.push_back(slotKey(h, slot));
    return keys;
}

bool OutlinePlan::reaches(const std::string& from, const std::string& target) const {
    std::unordered_set<std::string> seen{from};
    std::vector<std::string> queue{from};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (queue[next] == target)
            return true;
        for (std::string& item : itemKeys(queue[next])) {
            if (isFolderKey(item) && seen.insert(item).second)
                queue.push_back(std::move(item));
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
            std::string key = slotKey(holder, slot);
            if (!isFolderKey(key) || !reaches(key, keyOf(holder)))
                continue;
            const Line& line = outline_.lines[slot.line];
            note(slot.line, line.kind == Line::Kind::NewFolder
                                ? "new folder " + quoted(line.label) + " would end up inside itself"
                                : "folder " + quoted(shown_[slot.line].name) + " (" + line.id +
                                      ") would end up inside itself");
        }
    }
}
