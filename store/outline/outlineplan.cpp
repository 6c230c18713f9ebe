#include "outlineplan.h"

#include "format/treesnapshot.h"
#include "namedecoding.h"
#include "outlinewalk.h"

#include <algorithm>

namespace {

using Line = MenuOutline::Line;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool holdsControlBytes(std::string_view text) {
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
            changed.emplace_back(source.folder);
    }
    return changed;
}

void OutlinePlan::note(std::size_t line, const std::string& what) {
    std::size_t number = outline_.lines[line].number;
    found_.push_back({number, "line " + std::to_string(number) + ": " + what});
}

std::string OutlinePlan::lineName(std::size_t line) const {
    const Line& at = outline_.lines[line];
    return quoted(shownName(line)) + " (line " + std::to_string(at.number) + ")";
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

std::string OutlinePlan::shownName(std::size_t line) const {
    const Line& at = outline_.lines[line];
    return at.kind == Line::Kind::NewFolder ? std::string(at.label)
                                            : MenuOutline::shown(catalogues_, at.id).name;
}

void OutlinePlan::takeSources() {
    speaksForNumbered_.assign(tree_.folderCount(), false);
    speaksForOthers_.clear();
    auto take = [this](std::string_view folder) {
        std::size_t number = tree_.folderNumber(folder);
        if (number == TreeSnapshot::npos)
            speaksForOthers_.emplace(folder);
        else
            speaksForNumbered_[number] = true;
    };
    take(rootFolder);
    if (outline_.hasSources) {
        for (const MenuOutline::Source& source : outline_.sources)
            take(source.folder);
    } else {
        for (const MenuOutline::Source& source : MenuOutline::of(tree_, catalogues_).sources)
            take(source.folder);
    }
}

bool OutlinePlan::speaksFor(std::string_view folder) const {
    return speaksFor(folder, tree_.folderNumber(folder));
}

bool OutlinePlan::speaksFor(std::string_view folder, std::size_t number) const {
    return number == TreeSnapshot::npos ? speaksForOthers_.count(std::string(folder)) != 0
                                        : speaksForNumbered_[number];
}

bool OutlinePlan::inTree(std::string_view id) {
    if (!inTree_) {
        // Only an identifier no catalogue knows asks, so most imports never gather these.
        inTree_.emplace();
        std::vector<std::string_view> ids;
        auto gather = [&](std::string_view folder) {
            std::size_t k = tree_.lineOf(folder);
            if (k == TreeSnapshot::npos)
                return;
            outlinewalk::plainItemsOf(tree_, k, ids);
            inTree_->insert(ids.begin(), ids.end());
        };
        for (std::size_t number = 0; number < speaksForNumbered_.size(); ++number) {
            if (speaksForNumbered_[number])
                gather(tree_.folderId(number));
        }
        for (const std::string& folder : speaksForOthers_)
            gather(folder);
    }
    return inTree_->count(id) != 0;
}

void OutlinePlan::checkEntries() {
    const auto& lines = outline_.lines;
    folder_.assign(lines.size(), false);
    shownAbove_.assign(lines.size(), false);
    newFolderOf_.assign(lines.size(), kNone);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::NewFolder) {
            newFolderOf_[i] = static_cast<std::uint32_t>(newFolderLines_.size());
            newFolderLines_.push_back(i);
            newFolderKeys_.push_back("\n" + std::to_string(newFolderOf_[i]));
            folder_[i] = true;
            // The registry holds a name as one line of bytes; the window writes what is typed as UTF-8.
            if (holdsControlBytes(line.label) || !namedecoding::isUtf8(line.label))
                note(i, "the new folder's name " + quoted(MenuOutline::shownName(line.label)) +
                            " is no text of one line (UTF-8, no control characters)");
            continue;
        }
        std::optional<RegistryView> record = catalogues_.namedView(line.id);
        if (record && labelAsRecordShows(i, *record))
            continue;
        MenuOutline::Shown entry = MenuOutline::shown(record);
        folder_[i] = entry.folder;
        if (!entry.known && !inTree(line.id)) {
            note(i, "no catalogue knows " + std::string(line.id) + " and the menu does not hold it");
            continue;
        }
        const std::string_view label = line.label;
        shownAbove_[i] = entry.folder && label == MenuOutline::labelOf(entry, true);
        bool same = label.empty() || label == MenuOutline::labelOf(entry, false) || shownAbove_[i] ||
                    (entry.folder && label == entry.name);
        if (same)
            continue;
        if (!entry.folder && label == entry.name + std::string(MenuOutline::kFolderMark))
            note(i, quoted(entry.name) + " (" + std::string(line.id) + ") is no folder: take the \"/\" away");
        else
            note(i, std::string(line.id) + " is " + quoted(MenuOutline::labelOf(entry, false)) + ", not " +
                        quoted(std::string(label)) + " (names are for reading; renaming is not offered)");
    }
}

bool OutlinePlan::labelAsRecordShows(std::size_t i, const RegistryView& record) {
    // Seen in place, as most names are shown as they are: a million lines compare without a copy.
    if (!MenuOutline::shownAsItIs(record.name))
        return false;
    const std::string_view label = outline_.lines[i].label, name = record.name;
    const bool folder = record.isFolder();
    auto nameWith = [&](std::string_view mark, std::string_view note) {
        return label.size() == name.size() + mark.size() + note.size() &&
               label.substr(0, name.size()) == name && label.substr(name.size(), mark.size()) == mark &&
               label.substr(name.size() + mark.size()) == note;
    };
    folder_[i] = folder;
    shownAbove_[i] = folder && nameWith(MenuOutline::kFolderMark, MenuOutline::kShownAbove);
    return label.empty() || nameWith(folder ? MenuOutline::kFolderMark : std::string_view(), {}) ||
           shownAbove_[i] || (folder && label == name);
}

void OutlinePlan::checkParents(const std::vector<std::uint32_t>& firstChild) {
    const auto& lines = outline_.lines;
    for (std::size_t p = 0; p < lines.size(); ++p) {
        if (firstChild[p] == kNone || lines[p].kind == Line::Kind::NewFolder)
            continue;
        std::size_t first = firstChild[p];
        if (!folder_[p])
            note(first, "under " + lineName(p) + ", which is no folder");
        else if (lines[p].id == rootFolder)
            note(first, "under " + lineName(p) + ": the root's entries stand at the left margin");
        else if (shownAbove_[p])
            note(first,
                 "under " + lineName(p) +
                     ", which is marked (shown above): its entries stand where it is shown first; take "
                     "the mark away to list them here");
        else if (!speaksFor(lines[p].id))
            note(first, "under " + lineName(p) +
                            ", a folder whose entries this outline does not show: it goes in alone, its "
                            "entries with it");
    }
}

void OutlinePlan::findHolders() {
    const auto& lines = outline_.lines;
    // Per line, the first line under it: the lists of lines under each go only to the folders that
    // hold them, below.
    std::vector<std::uint32_t> firstChild(lines.size(), kNone);
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].parent != MenuOutline::npos)
            firstChild[lines[i].parent] = static_cast<std::uint32_t>(i);
    }
    checkParents(firstChild);
    Holder root;
    root.id = rootFolder;
    holders_.push_back(std::move(root));

    // Each folder the outline speaks for, at its first line that is not marked shown above, or the
    // one of those with lines under it. Kept by the folder's number in the tree, so that half a million
    // folders cost two numbers each; folders the tree has no header for, by their identifier.
    struct Shown {
        std::size_t first = npos;  // its first line
        std::size_t chosen = npos; // its first line with lines under it
    };
    std::vector<Shown> numbered(tree_.folderCount());
    std::unordered_map<std::string_view, Shown> others;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view id = lines[i].id;
        if (lines[i].kind != Line::Kind::Entry || !folder_[i] || shownAbove_[i] || id == rootFolder)
            continue;
        std::size_t number = tree_.folderNumber(id);
        if (!speaksFor(id, number))
            continue;
        Shown& at = number == TreeSnapshot::npos ? others[id] : numbered[number];
        if (at.first == npos)
            at.first = i;
        if (firstChild[i] == kNone)
            continue;
        if (at.chosen == npos)
            at.chosen = i;
        else
            note(firstChild[i], quoted(shownName(i)) +
                                    "'s entries are listed a second time (first under line " +
                                    std::to_string(lines[at.chosen].number) + ")");
    }
    std::vector<std::uint32_t> holderLines(lines.size(), kNone); // line -> which holder shows there
    std::size_t count = 1 + newFolderLines_.size();
    auto mark = [&](const Shown& at) {
        if (at.first == npos)
            return;
        holderLines[at.chosen == npos ? at.first : at.chosen] = 0;
        ++count;
    };
    for (const Shown& at : numbered)
        mark(at);
    for (const auto& [id, at] : others)
        mark(at);
    std::vector<Shown>().swap(numbered);
    holders_.reserve(count);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (holderLines[i] == kNone && lines[i].kind != Line::Kind::NewFolder)
            continue;
        Holder holder;
        holder.id =
            lines[i].kind == Line::Kind::NewFolder ? std::string_view() : std::string_view(lines[i].id);
        holder.newFolder = newFolderOf_[i];
        holder.line = static_cast<std::uint32_t>(i);
        holderLines[i] = static_cast<std::uint32_t>(holders_.size());
        holders_.push_back(std::move(holder));
    }
    // The lines under each holder, as one run each: counted, then put in place.
    auto holderUnder = [&](std::size_t i) {
        std::size_t parent = lines[i].parent;
        return parent == MenuOutline::npos ? 0 : widened(holderLines[parent]);
    };
    std::vector<std::uint32_t> placed(holders_.size() + 1, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::size_t h = holderUnder(i); h != npos)
            ++placed[h + 1];
    }
    for (std::size_t h = 0; h < holders_.size(); ++h) {
        placed[h + 1] += placed[h];
        holders_[h].childrenBegin = holders_[h].childrenEnd = placed[h];
    }
    childLines_.assign(placed.back(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::size_t h = holderUnder(i); h != npos)
            childLines_[holders_[h].childrenEnd++] = static_cast<std::uint32_t>(i);
    }
    holderByNumber_.assign(tree_.folderCount(), kNone);
    for (std::size_t h = 0; h < holders_.size(); ++h) {
        const Holder& holder = holders_[h];
        std::size_t number = holder.id.empty() ? TreeSnapshot::npos : tree_.folderNumber(holder.id);
        if (holder.id.empty())
            holderOfNewFolder_.push_back(static_cast<std::uint32_t>(h));
        else if (number != TreeSnapshot::npos)
            holderByNumber_[number] = static_cast<std::uint32_t>(h);
        else
            holderOfOthers_[holder.id] = h;
    }
}

std::size_t OutlinePlan::lineOf(const Holder& holder) const {
    return holder.id.empty() ? TreeSnapshot::npos : tree_.lineOf(holder.id);
}

std::size_t OutlinePlan::holderOf(std::string_view key) const {
    if (!key.empty() && key.front() == '\n') {
        std::size_t newFolder = std::stoul(std::string(key.substr(1)));
        return newFolder < holderOfNewFolder_.size() ? holderOfNewFolder_[newFolder] : npos;
    }
    std::size_t number = tree_.folderNumber(key);
    if (number != TreeSnapshot::npos)
        return widened(holderByNumber_[number]);
    auto other = holderOfOthers_.find(key);
    return other == holderOfOthers_.end() ? npos : other->second;
}

std::string_view OutlinePlan::keyOf(const Holder& holder) const {
    return holder.id.empty() ? newFolderKey(holder.newFolder) : holder.id;
}

std::string_view OutlinePlan::slotKey(const Holder& holder, const Slot& slot) const {
    switch (slot.kind) {
    case Slot::Kind::Kept:
        return holder.held->oldItems[slot.position];
    case Slot::Kind::Id:
        return slot.id;
    case Slot::Kind::NewFolder:
        return newFolderKey(slot.newFolder);
    }
    return {};
}

bool OutlinePlan::isFolderKey(std::string_view key) const {
    if (key.front() == '\n')
        return true;
    std::optional<RegistryView> record = catalogues_.namedView(key);
    return record && record->isFolder();
}

void OutlinePlan::itemKeys(std::string_view key, std::vector<std::string_view>& keys) const {
    keys.clear();
    std::size_t holder = holderOf(key);
    if (holder == npos || !holders_[holder].changed()) {
        // Every piece of the line, as the phone reads them (ItemLine), views of the tree.
        std::size_t k = tree_.lineOf(key);
        if (k == TreeSnapshot::npos)
            return;
        if (tree_.isPlain(k))
            return outlinewalk::plainItemsOf(tree_, k, keys);
        std::string_view text = tree_.itemLine(k);
        ItemLine line{std::string(text)};
        for (const ItemLine::Piece& piece : line.pieces())
            keys.push_back(text.substr(piece.textBegin, piece.textEnd - piece.textBegin));
        return;
    }
    const Holder& h = holders_[holder];
    for (const Slot& slot : h.held->slots)
        keys.push_back(slotKey(h, slot));
}

bool OutlinePlan::reaches(std::string_view from, std::string_view target) const {
    std::unordered_set<std::string_view> seen{from};
    std::vector<std::string_view> queue{from};
    std::vector<std::string_view> items;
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
        if (!holder.changed())
            continue;
        for (const Slot& slot : holder.held->slots) {
            if (slot.kind == Slot::Kind::Kept)
                continue;
            std::string_view key = slotKey(holder, slot);
            if (!isFolderKey(key) || !reaches(key, keyOf(holder)))
                continue;
            const Line& line = outline_.lines[slot.line];
            note(slot.line,
                 line.kind == Line::Kind::NewFolder
                     ? "new folder " + quoted(std::string(line.label)) + " would end up inside itself"
                     : "folder " + quoted(shownName(slot.line)) + " (" + std::string(line.id) +
                           ") would end up inside itself");
        }
    }
}
