/*
 * Turns an edited outline of the menu into a plan: the new arrangement of each folder it speaks
 * for, or the problems that refuse it. make runs the steps in a fixed order, since each reads what
 * earlier ones left: the entries are checked, the folders become holders, each holder gets its
 * slots, and the nesting is tested on the result. Problems gather in found_, and a stage that
 * leaves some there keeps the later stages from running. Once a plan is made, describe has put it
 * in words, and edits turns the same slots into changes of the tree's text.
 */
#include "outlineplan.h"

#include "identifier.h"
#include "menustore.h"
#include "namedecoding.h"
#include "sectionline.h"
#include "treereader.h"
#include "treesnapshot.h"

#include <algorithm>
#include <deque>
#include <set>

namespace {

using Line = MenuOutline::Line;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The indices into positions of one longest increasing run, each index marked in the result.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& positions) {
    // For positions 2 0 1, the 0 replaces the 2 as the best run of one, and the 1 then extends it,
    // so tails ends as the indices 1 and 2, and those two are marked.
    std::vector<std::size_t> tails; // index of the smallest tail of a run of each length
    std::vector<std::size_t> before(positions.size(), static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                   [&](std::size_t k, std::size_t value) { return positions[k] < value; });
        // The link is taken now, because a later position may replace this tail while the run
        // built on it still counts.
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> in(positions.size(), false);
    // Follows the links back from the end of the longest run. The value for "no link" is the
    // largest size_t, so it fails k < size and ends the loop; with no positions the start is 0,
    // which fails it too.
    for (std::size_t k = tails.empty() ? before.size() : tails.back(); k < positions.size(); k = before[k])
        in[k] = true;
    return in;
}

// Which piece of the old line each of the new entries keeps (npos: none, it comes in). An identifier
// that stood once keeps its piece at its first entry. One that stood several times keeps, entry by
// entry, the first of its pieces not kept yet that stood after the piece kept just before the entry
// (else the first not kept yet): so an unchanged folder keeps every piece where it was, and an entry
// that stays beside the same neighbours keeps the piece that stood there.
std::vector<std::size_t> matchPieces(const std::vector<std::string>& ids,
                                     const std::vector<std::string>& oldItems,
                                     const std::vector<bool>& plain) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    // The sets are ordered, so that "the first piece not kept yet" and "the next one after" can be
    // read straight from them. Pieces that are not plain stay out and can match no entry.
    std::unordered_map<std::string, std::set<std::size_t>> unkept;
    for (std::size_t p = 0; p < oldItems.size(); ++p) {
        if (plain[p])
            unkept[oldItems[p]].insert(p);
    }
    std::vector<std::size_t> matched(ids.size(), none);
    // The identifiers that stood once are settled first, so that the second pass can use them as
    // neighbours. Clearing the set leaves a second entry of the same identifier without a piece,
    // and it comes in as a new one.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto free = unkept.find(ids[i]);
        if (free != unkept.end() && free->second.size() == 1) {
            matched[i] = *free->second.begin();
            free->second.clear();
        }
    }
    std::size_t before = none;
    // With old items X Y X and new ones Y X X, Y has piece 1; the first X takes 2, the next after
    // 1, and the second X finds none past 2 and falls back to 0.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto free = unkept.find(ids[i]);
        if (matched[i] == none && free != unkept.end() && !free->second.empty()) {
            auto next = before == none ? free->second.begin() : free->second.upper_bound(before);
            matched[i] = next == free->second.end() ? *free->second.begin() : *next;
            free->second.erase(matched[i]);
        }
        // This also runs for entries matched in the first pass; an entry that comes in leaves
        // before as it was.
        if (matched[i] != none)
            before = matched[i];
    }
    return matched;
}

// The bytes are compared unsigned: where char is signed, the bytes of a UTF-8 letter outside ASCII
// would be negative and count as below 0x20.
bool holdsControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

OutlinePlan::OutlinePlan(const MenuStore& store, const TreeSnapshot& tree, const MenuOutline& outline)
    : store_(store), tree_(tree), outline_(outline) {}

// Takes each source folder's digest anew from the tree and names the folders where it differs from
// the one the outline carries. An outline without sources gives an empty answer, having nothing to
// compare.
std::vector<std::string> OutlinePlan::changedSince() const {
    std::vector<std::string> changed;
    for (const MenuOutline::Source& source : outline_.sources) {
        if (MenuOutline::digest(tree_, source.folder) != source.digest)
            changed.push_back(source.folder);
    }
    return changed;
}

// line is an index into the outline's lines, while the text and the sort in make use the number
// the line carries. One note is enough to refuse the plan.
void OutlinePlan::note(std::size_t line, const std::string& what) {
    std::size_t number = outline_.lines[line].number;
    found_.push_back({number, "line " + std::to_string(number) + ": " + what});
}

// Reads shown_, so checkEntries must have run before.
std::string OutlinePlan::lineName(std::size_t line) const {
    const Line& at = outline_.lines[line];
    return quoted(at.kind == Line::Kind::NewFolder ? at.label : shown_[line].name) + " (line " +
           std::to_string(at.number) + ")";
}

// Problems are appended to what the caller passes in. On false nothing has been described, and the
// slots may be missing or half filled, so edits has a plan to work from only after true.
bool OutlinePlan::make(std::vector<std::string>& problems) {
    found_.clear();
    takeSources();
    checkEntries();
    findHolders();
    // fill relies on entries and parents that passed the checks. It can note a problem itself,
    // which is why found_ is tested again before checkNesting, which needs the slots of all
    // holders.
    if (found_.empty()) {
        for (Holder& holder : holders_)
            fill(holder);
    }
    if (found_.empty())
        checkNesting();
    if (!found_.empty()) {
        // The steps find problems in their own order, and the reader wants them by line. The sort
        // is stable, so two problems on one line stay in the order they were found.
        std::stable_sort(found_.begin(), found_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [number, what] : found_)
            problems.push_back(std::move(what));
        return false;
    }
    describe();
    return true;
}

// Settles which folders the outline answers for: in these, a plain entry left out is a removal,
// while other folders stay as they are. The root is among them even if no source names it. An
// outline that carries no sources is taken to speak for the folders an outline of the present tree
// would.
void OutlinePlan::takeSources() {
    speaksFor_ = {rootFolder};
    const std::vector<MenuOutline::Source>& sources =
        outline_.hasSources ? outline_.sources : MenuOutline::of(tree_, store_).sources;
    for (const MenuOutline::Source& source : sources)
        speaksFor_.insert(source.folder);
    // What these folders hold now lets checkEntries accept an identifier that no catalogue knows,
    // as long as it stands in the menu already.
    for (const std::string& folder : speaksFor_) {
        for (std::string& id : MenuOutline::plainItems(tree_, folder))
            inTree_.insert(std::move(id));
    }
}

// Fills three lists that run parallel to the outline's lines, and that the later steps index by
// line. Entries are judged by their identifier; the label is only compared.
void OutlinePlan::checkEntries() {
    const std::vector<Line>& lines = outline_.lines;
    shown_.assign(lines.size(), {});
    shownAbove_.assign(lines.size(), false);
    newFolderOf_.assign(lines.size(), npos);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::NewFolder) {
            // New folders are numbered from 0 in line order. The same number indexes
            // newFolderNames and the newIds given to edits, so the three must keep one order.
            newFolderOf_[i] = newFolderLines_.size();
            newFolderLines_.push_back(i);
            shown_[i] = {line.label, true, true};
            // The registry holds a name as one line of bytes; the window writes what is typed as UTF-8.
            if (holdsControlBytes(line.label) || !namedecoding::isUtf8(line.label))
                note(i, "the new folder's name " + quoted(MenuOutline::shownName(line.label)) +
                            " is no text of one line (UTF-8, no control characters)");
            continue;
        }
        // The catalogues' answer is kept even for an entry refused below, so that messages about
        // other lines can still name it.
        MenuOutline::Shown entry = MenuOutline::shown(store_, line.id);
        shown_[i] = entry;
        if (!entry.known && inTree_.count(line.id) == 0) {
            note(i, "no catalogue knows " + line.id + " and the menu does not hold it");
            continue;
        }
        const std::string& label = line.label;
        shownAbove_[i] = entry.folder && label == MenuOutline::labelOf(entry, true);
        // A label may be missing, be what labelOf gives in either form, or, for a folder, be the
        // bare name. Anything else is refused, since taking it silently would look like a rename
        // that worked.
        bool same = label.empty() || label == MenuOutline::labelOf(entry, false) || shownAbove_[i] ||
                    (entry.folder && label == entry.name);
        if (same)
            continue;
        // An item written with the folder mark gets a message of its own, because its name is
        // right and the general one would mislead.
        if (!entry.folder && label == entry.name + std::string(MenuOutline::kFolderMark))
            note(i, quoted(entry.name) + " (" + line.id + ") is no folder: take the \"/\" away");
        else
            note(i, line.id + " is " + quoted(MenuOutline::labelOf(entry, false)) + ", not " + quoted(label) +
                        " (names are for reading; renaming is not offered)");
    }
}

// children gives for each line the indices of the lines directly under it. A problem is noted at
// the first of them, so a parent is complained of once however many entries it has.
void OutlinePlan::checkParents(const std::vector<std::vector<std::size_t>>& children) {
    const std::vector<Line>& lines = outline_.lines;
    for (std::size_t p = 0; p < lines.size(); ++p) {
        if (children[p].empty() || lines[p].kind == Line::Kind::NewFolder)
            continue;
        std::size_t first = children[p].front();
        // The root needs a test of its own: speaksFor_ holds it, so the last test would let
        // entries under a line naming the root pass.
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

// Makes one holder for each folder whose contents the outline sets: the root first, then the
// others and the new folders in line order. A folder may be listed on several lines, but one of
// them is chosen to say what it holds.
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
    // The map has no order of its own, so order remembers in which sequence the folders were met
    // and keeps the notes and choices the same from run to run.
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
    // Used as a mark only: 0 says that a holder shows at the line, npos that none does.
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
        // No line of the folder has entries, so it is shown as empty: its holder has no children,
        // and fill lets its plain pieces go.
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
    // Done after the last holder is added. Keys do not meet: lines naming the root were passed
    // over, an identifier has one chosen line, and a new folder has its own number.
    for (std::size_t h = 0; h < holders_.size(); ++h)
        holderOf_[keyOf(holders_[h])] = h;
}

// Lays out the folder's new contents as slots: pieces kept from the old line by position,
// identifiers that come in, and new folders. It also settles whether anything changed and which
// old pieces stay.
void OutlinePlan::fill(Holder& holder) {
    const std::vector<Line>& lines = outline_.lines;
    auto fresh = [&](std::size_t c) {
        Slot slot;
        slot.line = c;
        if (lines[c].kind == Line::Kind::NewFolder) {
            slot.kind = Slot::Kind::NewFolder;
            slot.newFolder = newFolderOf_[c];
        } else {
            slot.kind = Slot::Kind::Id;
            slot.id = lines[c].id;
        }
        return slot;
    };
    // A new folder, or one that reads no item line yet, has no pieces to keep, so each child
    // becomes a fresh slot.
    std::size_t k = holder.id.empty() ? TreeSnapshot::npos : tree_.lineOf(holder.id);
    if (k == TreeSnapshot::npos) {
        for (std::size_t c : holder.children)
            holder.slots.push_back(fresh(c));
        // A new folder counts as changed even when empty, because edits must still write its
        // section. A known folder without a line and without entries needs nothing.
        holder.changed = !holder.slots.empty() || holder.id.empty();
        return;
    }
    ItemLine old(tree_.itemLines()[k]);
    holder.oldItems = old.items();
    if (!old.takesItems() && !holder.children.empty())
        return note(holder.children.front(), "the item line of " + quoted(holderName(holder)) +
                                                 " has no \"=\" after \"Items\", so the phone reads no item "
                                                 "from it and none can go there");
    // Pieces that are no canonical identifier are not shown in the outline, so their absence from
    // it must not read as a removal. They are set apart here and carried along below.
    std::vector<bool> plain(old.size());
    for (std::size_t p = 0; p < old.size(); ++p)
        plain[p] = isCanonicalUuid(old.item(p));
    std::vector<std::string> ids;
    // A new folder has no identifier yet; an empty text holds its place, so that ids, matched and
    // children share one index.
    for (std::size_t c : holder.children)
        ids.push_back(lines[c].kind == Line::Kind::Entry ? lines[c].id : std::string());
    std::vector<std::size_t> matched = matchPieces(ids, holder.oldItems, plain);
    // Whatever is still false here when fill ends has left the folder, and describe reads it as a
    // departure.
    holder.keptOld.assign(old.size(), false);
    std::vector<Slot> shownSlots;
    for (std::size_t i = 0; i < holder.children.size(); ++i) {
        if (matched[i] == npos) {
            shownSlots.push_back(fresh(holder.children[i]));
            continue;
        }
        Slot slot;
        slot.position = matched[i];
        slot.line = holder.children[i];
        holder.keptOld[slot.position] = true;
        shownSlots.push_back(slot);
    }
    // A piece the outline does not show follows the nearest kept entry before it.
    std::vector<std::vector<std::size_t>> after(old.size());
    // Take A x B y, where x and y are not shown. With B taken out, y joins x behind A, giving A x
    // y; with A taken out, x goes to the front; with the two swapped, the line becomes B y A x.
    std::vector<std::size_t> front;
    std::size_t anchor = npos;
    for (std::size_t p = 0; p < old.size(); ++p) {
        if (plain[p] && holder.keptOld[p])
            anchor = p;
        else if (!plain[p])
            (anchor == npos ? front : after[anchor]).push_back(p);
    }
    // Marks the piece as kept, so it is not told as removed. The slot is given no line, by which
    // describe leaves it out of the moves.
    auto hidden = [&](std::size_t p) {
        holder.keptOld[p] = true;
        Slot slot;
        slot.position = p;
        holder.slots.push_back(slot);
    };
    for (std::size_t p : front)
        hidden(p);
    for (const Slot& slot : shownSlots) {
        holder.slots.push_back(slot);
        if (slot.kind == Slot::Kind::Kept) {
            for (std::size_t p : after[slot.position])
                hidden(p);
        }
    }
    // Unchanged means that slot i keeps piece i throughout, with the counts equal. For three old
    // pieces, 0 1 2 is the same, while 0 2 and 0 2 1 are changes.
    bool same = holder.slots.size() == old.size();
    for (std::size_t i = 0; same && i < holder.slots.size(); ++i)
        same = holder.slots[i].kind == Slot::Kind::Kept && holder.slots[i].position == i;
    holder.changed = !same;
}

namespace {

// A line feed stands in no piece of an item line, so a new folder's key meets no item's.
std::string newFolderKey(std::size_t newFolder) {
    return "\n" + std::to_string(newFolder);
}

} // namespace

// Gives the same form as slotKey does, so that the key of an entry leads through holderOf_ to the
// holder that sets its contents.
std::string OutlinePlan::keyOf(const Holder& holder) const {
    return holder.id.empty() ? newFolderKey(holder.newFolder) : holder.id;
}

// A kept slot is read from the old items and not from its line, since a piece the outline does not
// show has no line.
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

// New folders are told by the line feed first, as the catalogues cannot know a key made up for
// this plan.
bool OutlinePlan::isFolderKey(const std::string& key) const {
    return key.front() == '\n' || MenuOutline::shown(store_, key).folder;
}

// For a holder these are the planned contents, for other folders what their line holds now. A
// search over these keys therefore sees the menu as it will be after the change.
std::vector<std::string> OutlinePlan::itemKeys(const std::string& key) const {
    std::vector<std::string> keys;
    auto holder = holderOf_.find(key);
    if (holder == holderOf_.end()) {
        std::size_t k = tree_.lineOf(key);
        if (k != TreeSnapshot::npos)
            keys = splitItemLine(tree_.itemLines()[k]);
        return keys;
    }
    const Holder& h = holders_[holder->second];
    for (const Slot& slot : h.slots)
        keys.push_back(slotKey(h, slot));
    return keys;
}

// Searches breadth first from the folder, itself included, so a folder put straight into itself is
// found at once. seen lets each folder into the queue once, which ends the search even where the
// menu already has a loop.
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
            // If B stands in A and the outline puts A into B, A reaches B and is refused. If the
            // outline also takes B out of A, A's planned slots no longer lead there and the entry
            // passes.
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

// A slot without a line is a kept piece, so its position is good to look the name up by.
std::string OutlinePlan::itemName(const Holder& holder, const Slot& slot) const {
    if (slot.line != npos)
        return shown_[slot.line].name;
    return MenuOutline::shown(store_, holder.oldItems[slot.position]).name;
}

// The name is looked up by identifier because the root's holder has no line. A folder the
// catalogues do not know is called by its identifier.
std::string OutlinePlan::holderName(const Holder& holder) const {
    if (holder.id.empty())
        return outline_.lines[holder.line].label;
    MenuOutline::Shown entry = MenuOutline::shown(store_, holder.id);
    return entry.known ? entry.name : holder.id;
}

// Works in three passes: what leaves is gathered from all holders, then arrivals are paired with
// it, then the rest is told as removed. The gathering must be complete first, since an entry may
// arrive in a folder that comes before the one it leaves.
void OutlinePlan::describe() {
    struct Departure {
        std::size_t holder;
        std::size_t position;
        bool paired = false;
    };
    std::vector<Departure> departures;
    // For each identifier, the indices of its departures, taken first come first served. An
    // identifier that leaves two folders and arrives in one gives a move from the earlier holder
    // and a removal from the later.
    std::unordered_map<std::string, std::deque<std::size_t>> departing;
    for (std::size_t h = 0; h < holders_.size(); ++h) {
        const Holder& holder = holders_[h];
        for (std::size_t p = 0; p < holder.keptOld.size(); ++p) {
            if (!holder.keptOld[p]) {
                departing[holder.oldItems[p]].push_back(departures.size());
                departures.push_back({h, p});
            }
        }
    }
    for (const Holder& holder : holders_) {
        // The kept entries out of their old order are the moves within the folder: all but one longest
        // run in order.
        std::vector<std::size_t> keptAt, keptPositions;
        for (std::size_t i = 0; i < holder.slots.size(); ++i) {
            if (holder.slots[i].kind == Slot::Kind::Kept && holder.slots[i].line != npos) {
                keptAt.push_back(i);
                keptPositions.push_back(holder.slots[i].position);
            }
        }
        // Old pieces now standing as 3 0 1 2 have the run 0 1 2, so one move is told, that of
        // piece 3 to position 0, and not three.
        std::vector<bool> inOrder = longestIncreasing(keptPositions);
        std::vector<bool> moved(holder.slots.size(), false);
        for (std::size_t k = 0; k < keptAt.size(); ++k)
            moved[keptAt[k]] = !inOrder[k];
        std::string into = holderName(holder);
        for (std::size_t i = 0; i < holder.slots.size(); ++i) {
            const Slot& slot = holder.slots[i];
            // Positions count from 0 over all slots, pieces the outline does not show included.
            std::string position = std::to_string(i);
            std::string name = itemName(holder, slot);
            if (slot.kind == Slot::Kind::NewFolder) {
                changes_.push_back("create folder " + name + " in " + into + ", position " + position);
                ++counts_.newFolders;
            } else if (slot.kind == Slot::Kind::Kept && moved[i]) {
                changes_.push_back("move " + name + " within " + into + " to position " + position);
                ++counts_.moves;
            } else if (slot.kind == Slot::Kind::Id) {
                // An identifier that left no folder gets an empty queue here, and so falls to the
                // addition.
                std::deque<std::size_t>& from = departing[slot.id];
                if (from.empty()) {
                    changes_.push_back("add " + name + " to " + into + ", position " + position);
                    ++counts_.additions;
                } else {
                    departures[from.front()].paired = true;
                    changes_.push_back("move " + name + " from " +
                                       holderName(holders_[departures[from.front()].holder]) + " to " + into +
                                       ", position " + position);
                    from.pop_front();
                    ++counts_.moves;
                }
            }
        }
    }
    for (const Departure& departure : departures) {
        if (departure.paired)
            continue;
        const Holder& holder = holders_[departure.holder];
        changes_.push_back("remove " + MenuOutline::shown(store_, holder.oldItems[departure.position]).name +
                           " from " + holderName(holder));
        ++counts_.removals;
    }
}

// The order is that of the new folders' numbers: the identifier made for name n must stand at
// newIds[n] in edits.
std::vector<std::string> OutlinePlan::newFolderNames() const {
    std::vector<std::string> names;
    for (std::size_t line : newFolderLines_)
        names.push_back(outline_.lines[line].label);
    return names;
}

// Kept pieces are named by position in the old line, the others by identifier. newIds must hold
// one for each new folder, also because a new folder can stand inside another.
std::vector<ItemLine::Element> OutlinePlan::elementsOf(const Holder& holder,
                                                       const std::vector<std::string>& newIds) const {
    std::vector<ItemLine::Element> elements;
    for (const Slot& slot : holder.slots) {
        if (slot.kind == Slot::Kind::Kept)
            elements.push_back(ItemLine::Element::kept(slot.position));
        else
            elements.push_back(
                ItemLine::Element::added(slot.kind == Slot::Kind::Id ? slot.id : newIds[slot.newFolder]));
    }
    return elements;
}

// Sorts the changed holders in two: a folder that reads no item line gets a new section, one that
// reads a line has it rearranged. To be called after make has answered true.
OutlineEdits OutlinePlan::edits(const std::vector<std::string>& newIds) const {
    OutlineEdits edits;
    edits.itemLineCount = tree_.itemLineCount();
    std::vector<std::size_t> changedLines;
    for (const Holder& holder : holders_) {
        if (!holder.changed)
            continue;
        std::size_t k = holder.id.empty() ? TreeSnapshot::npos : tree_.lineOf(holder.id);
        if (k != TreeSnapshot::npos) {
            changedLines.push_back(k);
            continue;
        }
        std::vector<std::string> ids;
        // Without an old line fill made no kept slots, so each element here carries an identifier.
        for (const ItemLine::Element& element : elementsOf(holder, newIds))
            ids.push_back(element.id);
        edits.sections.push_back(
            sectionline::headerLine(holder.id.empty() ? newIds[holder.newFolder] : holder.id));
        edits.sections.push_back(sectionline::itemLine(ids));
    }
    auto same = [](const std::vector<ItemLine::Element>& a, const std::vector<ItemLine::Element>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.position == y.position && x.id == y.id;
        });
    };
    std::sort(changedLines.begin(), changedLines.end());
    // Several changed folders can read one line; it is handled once, with the wishes of all its
    // readers together.
    changedLines.erase(std::unique(changedLines.begin(), changedLines.end()), changedLines.end());
    for (std::size_t k : changedLines) {
        const std::string& old = tree_.itemLines()[k];
        const std::vector<std::string>& readers = tree_.readersOf(k);
        std::size_t pieces = ItemLine(old).size();
        // Each folder that reads the line: its new arrangement, or the line as it is.
        std::vector<std::vector<ItemLine::Element>> wanted;
        for (const std::string& folder : readers) {
            auto holder = holderOf_.find(folder);
            if (holder != holderOf_.end() && holders_[holder->second].changed) {
                wanted.push_back(elementsOf(holders_[holder->second], newIds));
                continue;
            }
            // A reader the plan leaves alone wants each piece in its place, which protects it from
            // a change made for another folder.
            std::vector<ItemLine::Element> asItIs;
            for (std::size_t p = 0; p < pieces; ++p)
                asItIs.push_back(ItemLine::Element::kept(p));
            wanted.push_back(asItIs);
        }
        // Each arrangement starts from the old text, because the positions in the elements count
        // the pieces of that line.
        auto arranged = [&old](const std::vector<ItemLine::Element>& elements) {
            ItemLine line(old);
            line.arrange(elements);
            return line.text();
        };
        // Folders that shared the line and now part ways each get a line of their own after their
        // header; the last of them keeps the shared one.
        bool allSame =
            std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) { return same(w, wanted.front()); });
        // If F and G share a line and only F changes, F gets its new line after its header, and
        // the shared line keeps its pieces for G. When all agree, the loop does nothing.
        for (std::size_t r = 0; !allSame && r + 1 < readers.size(); ++r)
            edits.afterHeader[readers[r]] = arranged(wanted[r]);
        // The entry is keyed by the line's first reader, though the arrangement is the last one's.
        edits.lines[readers.front()] = arranged(wanted.back());
    }
    return edits;
}
