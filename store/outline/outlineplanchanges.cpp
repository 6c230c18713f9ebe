/*
 * Works out the new item line of each folder whose items may change, then puts the result into
 * words and into edits of the tree. The work passes through Holder: fill matches the lines under a
 * folder with the pieces of its old item line and leaves slots, oldItems and keptOld, which
 * describe, elementsOf and edits then only read. So fill has to be done for every holder first,
 * also because describe pairs an entry leaving one folder with its arrival in another. edits goes
 * by item line rather than by folder, since several folders may read the same line.
 */
#include "outlineplan.h"

#include "format/folderrecord.h"
#include "format/identifier.h"
#include "format/increasingrun.h"
#include "format/keptpositions.h"
#include "format/treesnapshot.h"
#include "outlineproblems.h"
#include "outlinewalk.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

// The change an outline makes: the new item line of each folder it speaks for, the lines that say
// what is done, and the edits of the tree.

namespace {

using Line = MenuOutline::Line;
using outlineproblems::quoted;

// Which plain piece of the old line each of the new entries keeps (npos: none, it comes in), as
// keptpositions keeps them: so an unchanged folder keeps every piece where it was, and an entry that
// stays beside the same neighbours keeps the piece that stood there.
std::vector<std::size_t> matchPieces(const std::vector<std::string_view>& ids,
                                     const std::vector<std::string_view>& oldItems,
                                     const std::vector<bool>& plain) {
    // The entries of a folder that did not change are its plain pieces in order, and keep them so.
    std::vector<std::size_t> inOrder;
    for (std::size_t p = 0; p < oldItems.size(); ++p) {
        if (plain[p])
            inOrder.push_back(p);
    }
    // With old pieces A, x, B, where x is not plain, inOrder is 0, 2. The entries A, B match it
    // and keep those positions; B, A or A alone go on to keptpositions.
    bool same = inOrder.size() == ids.size();
    for (std::size_t i = 0; same && i < ids.size(); ++i)
        same = ids[i] == oldItems[inOrder[i]];
    if (same)
        return inOrder;
    return keptpositions::of(oldItems, ids, [&plain](std::size_t p) { return plain[p]; });
}

// Kept elements differ by position and added ones by id, so both are compared. Passing both ends
// makes lists of different length unequal instead of reading past the shorter one.
bool sameElements(const std::vector<ItemLine::Element>& a, const std::vector<ItemLine::Element>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.position == y.position && x.id == y.id; });
}

} // namespace

// A slot for an entry that keeps no piece of the old line. Its position stays npos, and its line
// number marks it as one the outline shows.
OutlinePlan::Slot OutlinePlan::freshSlot(const Child& child) const {
    Slot slot;
    slot.line = child.number;
    if (child.newFolder != kNone) {
        slot.kind = Slot::Kind::NewFolder;
        slot.newFolder = child.newFolder;
    } else {
        slot.kind = Slot::Kind::Id;
        slot.id = child.id;
    }
    return slot;
}

bool OutlinePlan::fill(Holder& holder) {
    const std::vector<Child>& children = holder.children;
    std::size_t k = lineOf(holder);
    // Without an item line there is nothing to match, so every entry comes in fresh. A new folder
    // counts as changed even when empty, because it still has to be created; a folder already in
    // the tree with no lines under it does not.
    if (k == TreeSnapshot::npos) {
        for (const Child& child : children)
            holder.slots.push_back(freshSlot(child));
        return !holder.slots.empty() || holder.id.empty();
    }
    std::vector<std::string_view>& oldItems = holder.oldItems;
    std::vector<bool> plain;
    // Most lines are in the store's own form, whose pieces need no parse of their own: the snapshot
    // holds them as its identifiers, and spells out no line for them.
    if (tree_.isPlain(k)) {
        outlinewalk::plainItemsOf(tree_, k, oldItems);
        plain.assign(oldItems.size(), true);
    } else {
        std::string_view text = tree_.itemLine(k);
        ItemLine old{std::string(text)};
        // The items are cut from text, which views the tree, and not from old, which ends with
        // this block while oldItems lives on in the holder.
        for (const ItemLine::Piece& piece : old.pieces())
            oldItems.push_back(text.substr(piece.textBegin, piece.textEnd - piece.textBegin));
        // An empty folder passes this check, since nothing has to be placed on its line. Otherwise
        // the problem is noted at the first line under the folder, and the slots stay empty.
        if (!old.takesItems() && !children.empty()) {
            foundInFill_.push_back(
                {children.front().number, kEntries,
                 outlineproblems::atLine(children.front().number,
                                         "the item line of " + quoted(holderName(holder)) +
                                             " has no \"=\" after \"Items\", so the phone "
                                             "reads no item from it and none can go there")});
            return false;
        }
        for (std::string_view item : oldItems)
            plain.push_back(isCanonicalUuid(item));
    }
    // A new folder stands here as an empty identifier. That equals no plain piece, so it comes out
    // unmatched and gets a fresh slot, while ids keeps the same indexes as children.
    std::vector<std::string_view> ids;
    for (const Child& child : children)
        ids.push_back(child.newFolder == kNone ? child.id : std::string_view());
    std::vector<std::size_t> matched = matchPieces(ids, oldItems, plain);
    holder.keptOld.assign(oldItems.size(), false);
    std::vector<Slot> shown;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (matched[i] == npos) {
            shown.push_back(freshSlot(children[i]));
            continue;
        }
        Slot slot;
        slot.position = matched[i];
        slot.line = children[i].number;
        holder.keptOld[slot.position] = true;
        shown.push_back(slot);
    }
    placeHidden(holder, plain, shown);
    // The folder is unchanged only if every old piece is kept at its own position. An addition, a
    // removal or a swap breaks either the size or one of the positions.
    bool same = holder.slots.size() == oldItems.size();
    for (std::size_t i = 0; same && i < holder.slots.size(); ++i)
        same = holder.slots[i].kind == Slot::Kind::Kept && holder.slots[i].position == i;
    return !same;
}

// Builds the final slots from the shown ones and the pieces that are not plain. With old pieces A,
// x, B, y and the entries B, C, A, the slots become B, y, C, A, x. If A were removed instead, x
// would have no kept entry before it and would go to the front. keptOld must already mark the
// matched plain pieces, as these are the anchors.
void OutlinePlan::placeHidden(Holder& holder, const std::vector<bool>& plain,
                              const std::vector<Slot>& shown) {
    // A piece the outline does not show follows the nearest kept entry before it.
    std::vector<std::vector<std::size_t>> after(plain.size());
    std::vector<std::size_t> front;
    std::size_t anchor = npos;
    for (std::size_t p = 0; p < plain.size(); ++p) {
        if (plain[p] && holder.keptOld[p])
            anchor = p;
        else if (!plain[p])
            (anchor == npos ? front : after[anchor]).push_back(p);
    }
    // Marking the piece as kept stops describe from reporting it as removed. Its line stays npos,
    // by which movedWithin leaves it out.
    auto hidden = [&holder](std::size_t p) {
        holder.keptOld[p] = true;
        Slot slot;
        slot.position = p;
        holder.slots.push_back(slot);
    };
    for (std::size_t p : front)
        hidden(p);
    for (const Slot& slot : shown) {
        holder.slots.push_back(slot);
        if (slot.kind == Slot::Kind::Kept) {
            for (std::size_t p : after[slot.position])
                hidden(p);
        }
    }
}

std::string OutlinePlan::itemName(const Holder& holder, const Slot& slot) const {
    if (slot.kind == Slot::Kind::NewFolder)
        return newFolderNames_[slot.newFolder];
    return MenuOutline::shown(catalogues_, slotKey(holder, slot)).name;
}

// An empty id means a new folder, which has only the name from its line. A folder not known to the
// catalogues goes by its bare identifier.
std::string OutlinePlan::holderName(const Holder& holder) const {
    if (holder.id.empty())
        return newFolderNames_[holder.newFolder];
    MenuOutline::Shown entry = MenuOutline::shown(catalogues_, holder.id);
    return entry.known ? entry.name : std::string(holder.id);
}

std::vector<bool> OutlinePlan::movedWithin(const Holder& holder) {
    // The kept entries out of their old order: all but one longest run in order.
    std::vector<std::size_t> keptAt, keptPositions;
    for (std::size_t i = 0; i < holder.slots.size(); ++i) {
        if (holder.slots[i].kind == Slot::Kind::Kept && holder.slots[i].line != npos) {
            keptAt.push_back(i);
            keptPositions.push_back(holder.slots[i].position);
        }
    }
    // If the kept positions now read 2, 0, 1, the longest run is 0, 1, so only the entry from
    // position 2 counts as moved, not all three.
    std::vector<bool> inOrder = longestIncreasing(keptPositions);
    std::vector<bool> moved(holder.slots.size(), false);
    for (std::size_t k = 0; k < keptAt.size(); ++k)
        moved[keptAt[k]] = !inOrder[k];
    return moved;
}

void OutlinePlan::describe() {
    struct Departure {
        std::size_t holder;
        std::size_t position;
        bool paired = false;
    };
    // Departures are gathered from all holders before any arrival is looked at, since an entry may
    // go to a folder that comes earlier than the one it leaves. A holder that had no item line has
    // an empty keptOld and adds none.
    std::vector<Departure> departures;
    std::unordered_map<std::string_view, std::deque<std::size_t>> departing;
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
        std::vector<bool> moved = movedWithin(holder);
        std::string into = holderName(holder);
        for (std::size_t i = 0; i < holder.slots.size(); ++i) {
            const Slot& slot = holder.slots[i];
            // Besides entries that stayed in order this passes over the hidden pieces, which
            // movedWithin never marks.
            if (slot.kind == Slot::Kind::Kept && !moved[i])
                continue;
            // Positions count from 0 over all slots, hidden pieces included, so they are places on
            // the new item line and may differ from a count of the outline's lines.
            std::string position = std::to_string(i);
            std::string name = itemName(holder, slot);
            if (slot.kind == Slot::Kind::NewFolder) {
                changes_.push_back("create folder " + name + " in " + into + ", position " + position);
                ++counts_.newFolders;
            } else if (slot.kind == Slot::Kind::Kept && moved[i]) {
                changes_.push_back("move " + name + " within " + into + " to position " + position);
                ++counts_.moves;
            } else if (slot.kind == Slot::Kind::Id) {
                // Each arrival uses up the earliest departure of the same identifier still
                // waiting. If an entry leaves two folders and arrives in one, that gives one move
                // and one removal; if it leaves one and arrives in two, one move and one addition.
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
        changes_.push_back("remove " +
                           MenuOutline::shown(catalogues_, holder.oldItems[departure.position]).name +
                           " from " + holderName(holder));
        ++counts_.removals;
    }
}

// Turns slots into what ItemLine::arrange takes. newIds is indexed by the new folder's number, so
// it needs an identifier for each of newFolderNames(), in that order.
std::vector<ItemLine::Element> OutlinePlan::elementsOf(const Holder& holder,
                                                       const std::vector<std::string>& newIds) const {
    std::vector<ItemLine::Element> elements;
    for (const Slot& slot : holder.slots) {
        if (slot.kind == Slot::Kind::Kept)
            elements.push_back(ItemLine::Element::kept(slot.position));
        else
            elements.push_back(ItemLine::Element::added(
                slot.kind == Slot::Kind::Id ? std::string(slot.id) : newIds[slot.newFolder]));
    }
    return elements;
}

OutlineEdits OutlinePlan::edits(const std::vector<std::string>& newIds) const {
    OutlineEdits edits;
    edits.itemLineCount = tree_.itemLineCount();
    std::vector<std::size_t> changedLines;
    for (const Holder& holder : holders_) {
        std::size_t k = lineOf(holder);
        if (k != TreeSnapshot::npos) {
            changedLines.push_back(k);
            continue;
        }
        // A folder without an item line has only fresh slots, so each element carries an id and a
        // whole new section can be written from them.
        std::vector<std::string> ids;
        for (const ItemLine::Element& element : elementsOf(holder, newIds))
            ids.push_back(element.id);
        std::string id = holder.id.empty() ? newIds[holder.newFolder] : std::string(holder.id);
        for (std::string& line : folderrecord::section(id, ids))
            edits.sections.push_back(std::move(line));
    }
    // Two changed folders may read the same item line. editLine handles all readers of a line at
    // once, so each line must be taken only once.
    std::sort(changedLines.begin(), changedLines.end());
    changedLines.erase(std::unique(changedLines.begin(), changedLines.end()), changedLines.end());
    for (std::size_t k : changedLines)
        editLine(k, newIds, edits);
    return edits;
}

// wanted runs parallel to readers, and a reader that is no holder asks for every old piece in
// place. That way a change to one folder does not reach others that share its line. The line must
// have at least one reader.
void OutlinePlan::editLine(std::size_t k, const std::vector<std::string>& newIds, OutlineEdits& edits) const {
    const std::string old(tree_.itemLine(k));
    const std::vector<std::string_view> readers = tree_.readersOf(k);
    std::size_t pieces = ItemLine(old).size();
    // Each folder that reads the line: its new arrangement, or the line as it is.
    std::vector<std::vector<ItemLine::Element>> wanted;
    for (std::string_view folder : readers) {
        std::size_t holder = holderOf(folder);
        if (holder != npos) {
            wanted.push_back(elementsOf(holders_[holder], newIds));
            continue;
        }
        std::vector<ItemLine::Element> asItIs;
        for (std::size_t p = 0; p < pieces; ++p)
            asItIs.push_back(ItemLine::Element::kept(p));
        wanted.push_back(asItIs);
    }
    auto arranged = [&old](const std::vector<ItemLine::Element>& elements) {
        ItemLine line(old);
        line.arrange(elements);
        return line.text();
    };
    // Folders that shared the line and now part ways each get a line of their own after their
    // header; the last of them keeps the shared one.
    bool allSame = std::all_of(wanted.begin(), wanted.end(),
                               [&wanted](const auto& w) { return sameElements(w, wanted.front()); });
    // If A, B and C read the line and only B changes, A and B each get a line of their own and the
    // shared one is written as C wants it. When all agree the loop does not run and the shared
    // line is simply rewritten.
    for (std::size_t r = 0; !allSame && r + 1 < readers.size(); ++r)
        edits.afterHeader[std::string(readers[r])] = arranged(wanted[r]);
    // The first reader serves only as the key for the shared line; the content is the last
    // reader's, which is the same thing when all agree.
    edits.lines[std::string(readers.front())] = arranged(wanted.back());
}
