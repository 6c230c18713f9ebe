/*
 * Compares an outline, line by line, with the tree it is to change, and gathers the folders whose
 * entries come out differently. line() hands an entry to the open folder above it: open_[0] is the
 * root, open_[d + 1] the latest line at depth d. A folder whose lines repeat the tree's item line
 * costs little more than a counter; another becomes a Holder when it closes. source() marks the
 * folders the outline speaks for, finish() must follow the last line and source, and make() then
 * gives either the problems or the described change. Checks that depend on the sources wait for
 * make().
 */
#include "outlineplan.h"

#include "format/identifier.h"
#include "format/sectionline.h"
#include "format/treesnapshot.h"
#include "namedecoding.h"
#include "outlineproblems.h"
#include "outlinewalk.h"

#include <algorithm>

namespace {

using Line = MenuOutline::Line;
using outlineproblems::quoted;

// The bytes are compared unsigned: where char is signed, the bytes of a UTF-8 letter are negative
// and would pass for control bytes below 0x20. A tab counts as a control byte here.
bool holdsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

// Opens the root as slot 0 before a line is read, so that an entry at depth 0 finds its parent
// there like one further in.
OutlinePlan::OutlinePlan(const MenuCatalogues& catalogues, const TreeSnapshot& tree)
    : catalogues_(catalogues), tree_(tree), records_(tree, catalogues_),
      namesAsItIs_(tree.idCount(), kUnasked) {
    // An outline names nearly every identifier of the tree: looked up at once, the lookups do not wait
    // on each other as the lines' would.
    records_.lookUpAll();
    places_.resize(tree_.folderCount());
    firstShown_.reserve(tree_.folderCount());
    speaksForNumbered_.assign(tree_.folderCount(), false);
    speak(rootFolder);
    Open& root = open_.emplace_back();
    root.role = Open::Role::Root;
    root.setId(rootFolder);
    root.number = tree_.folderNumber(rootFolder);
    // The root collects from the start, not at its first child: an outline without entries then
    // still closes it with 0 identifiers matched, which differs from a root line that holds some.
    root.collecting = true;
    startMatching(root, tree_.lineOf(rootFolder));
    openCount_ = 1;
}

// check ranks the problems of one line: make() sorts by line number first and by check second, so
// problems may be noted in whatever order they are found.
void OutlinePlan::note(std::size_t number, int check, const std::string& what) {
    found_.push_back({number, check, outlineproblems::atLine(number, what)});
}

std::string OutlinePlan::lineName(std::string_view id, std::size_t number) const {
    return quoted(MenuOutline::shown(catalogues_, id).name) + " (line " + std::to_string(number) + ")";
}

// A folder the tree has no number for is remembered by its text. speaksFor() looks in the same two
// places, so the two must change together.
void OutlinePlan::speak(std::string_view folder) {
    std::size_t number = tree_.folderNumber(folder);
    if (number == TreeSnapshot::npos)
        speaksForOthers_.emplace(folder);
    else
        speaksForNumbered_[number] = true;
}

bool OutlinePlan::speaksFor(std::size_t number, std::string_view id) const {
    return number == TreeSnapshot::npos ? speaksForOthers_.count(std::string(id)) != 0
                                        : speaksForNumbered_[number];
}

// With firstShown_ {4, 9, 7} and nextShown_ 0, a source for folder 9 is found one ahead and
// nextShown_ becomes 2, so that folder 7 is tried next. A miss leaves nextShown_ where it is and
// costs one lookup. The root is not in firstShown_ and is found that way.
std::size_t OutlinePlan::numberOfSource(std::string_view folder) {
    // An outline names its sources in the order it first shows them with their entries: most are
    // found so without a lookup, also past a folder shown elsewhere now or no longer.
    for (std::size_t ahead = 0; ahead < 2 && nextShown_ + ahead < firstShown_.size(); ++ahead) {
        std::uint32_t number = firstShown_[nextShown_ + ahead];
        if (number != kNone && tree_.folderId(number) == folder) {
            nextShown_ += ahead + 1;
            return number;
        }
    }
    return tree_.folderNumber(folder);
}

// A source whose digest no longer fits is listed in changedSince_, and the outline still speaks
// for its folder: whether a changed menu stops the import is not decided here.
void OutlinePlan::source(std::string_view folder, std::string_view digest) {
    hasSources_ = true;
    std::size_t number = numberOfSource(folder);
    std::size_t k = number == TreeSnapshot::npos ? tree_.lineOf(folder) : tree_.lineOfNumber(number);
    if (!MenuOutline::digestOfLineIs(tree_, k, digest))
        changedSince_.emplace_back(folder);
    if (number == TreeSnapshot::npos)
        speaksForOthers_.emplace(folder);
    else
        speaksForNumbered_[number] = true;
}

// Asking for an unnumbered folder not met before makes an empty Place for it, so the caller can
// fill in the result at once.
OutlinePlan::Place& OutlinePlan::placeOf(std::size_t number, std::string_view id) {
    return number == TreeSnapshot::npos ? otherPlaces_[std::string(id)] : places_[number];
}

// A parent that starts out diverged has its children written out from the first, and close()
// cannot take it for unchanged.
void OutlinePlan::startMatching(Open& parent, std::size_t k) {
    parent.matched = 0;
    // A line in the store's own form is matched identifier by identifier, as the snapshot holds it;
    // any other form is worked out in full, as the phone reads it (fill).
    parent.diverged = k == TreeSnapshot::npos || !tree_.isPlain(k);
    parent.lineIds = parent.diverged ? nullptr : tree_.idsBegin(k);
    parent.lineIdCount = parent.diverged ? 0 : static_cast<std::size_t>(tree_.idsEnd(k) - tree_.idsBegin(k));
}

// Empty past the end of the matched line, and so for any place of a parent that began diverged,
// whose lineIdCount is 0.
std::string_view OutlinePlan::idAt(const Open& parent, std::size_t place) const {
    return place < parent.lineIdCount ? tree_.idText(parent.lineIds[place]) : std::string_view();
}

// A line may go at most one level deeper than the one before, or its parent's slot would not be
// open. Going back out closes what lies between: after a line at depth 3 five slots are open, and
// a line at depth 1 closes slots 4, 3 and 2 and has slot 1 as its parent.
void OutlinePlan::line(const Line& line) {
    closeTo(line.depth + 1);
    Open& parent = open_[line.depth];
    // This comes before the identifier is looked at: firstChild() is what sets a listed folder
    // collecting and points it at its item line, and namesNext() needs both.
    if (!parent.hasChildren)
        firstChild(parent, line.number);
    bool folder = true, shownAbove = false, named = false;
    std::size_t id = TreeSnapshot::npos;
    std::uint32_t newFolder = kNone;
    if (line.kind == Line::Kind::NewFolder) {
        newFolder = static_cast<std::uint32_t>(newFolderNames_.size());
        newFolderNames_.emplace_back(line.label);
        // The line feed in front keeps the key of a new folder ("\n0" for the first) apart from
        // any identifier's text.
        newFolderKeys_.push_back("\n" + std::to_string(newFolder));
        // The registry holds a name as one line of bytes; the window writes what is typed as UTF-8.
        if (holdsControlBytes(line.label) || !namedecoding::isUtf8(line.label))
            note(line.number, kEntries,
                 "the new folder's name " + quoted(MenuOutline::shownName(line.label)) +
                     " is no text of one line (UTF-8, no control characters)");
    } else {
        // A line that names the tree's next identifier is known by its number without a lookup.
        named = namesNext(parent, line.id);
        id = named ? parent.lineIds[parent.matched] : tree_.idNumber(line.id);
        std::optional<RegistryView> record =
            id == TreeSnapshot::npos ? catalogues_.namedView(line.id) : records_.of(id);
        // The quick comparison only ever accepts. A label it turns down may still be right, an
        // escaped name for one, and is judged in full by checkLabel() below.
        if (record && labelAsRecordShows(line.label, *record, nameShownAsItIs(id, *record), shownAbove)) {
            folder = record->isFolder();
        } else {
            MenuOutline::Shown entry = MenuOutline::shown(record);
            folder = entry.folder;
            // Without a record the line cannot be judged yet: whether the menu holds the
            // identifier depends on the folders spoken for, known only after the sources.
            // Identifier and label are copied, as the check comes long after this call.
            if (entry.known)
                shownAbove = checkLabel(line.number, line.id, line.label, entry);
            else
                unknown_.push_back({kept_.keep(line.id), kept_.keep(line.label), line.number});
        }
    }
    // The parent is served before the line is opened: openLine() may add a slot to open_, and the
    // reference to the parent is not used after that.
    takeChild(parent, line, newFolder, named);
    openLine(line, id, folder, shownAbove, newFolder);
}

// Must be asked before takeChild() moves matched on, since line() reads the identifier's number
// from the same place in the parent's item line.
bool OutlinePlan::namesNext(const Open& parent, std::string_view id) const {
    return parent.collecting && !parent.diverged && parent.matched < parent.lineIdCount &&
           id == tree_.idText(parent.lineIds[parent.matched]);
}

// The answer is worked out once per numbered identifier and kept; an identifier outside the tree
// has no slot and is worked out at each line.
bool OutlinePlan::nameShownAsItIs(std::size_t id, const RegistryView& record) {
    if (id == TreeSnapshot::npos)
        return MenuOutline::shownAsItIs(record.name);
    std::uint8_t& known = namesAsItIs_[id];
    if (known == kUnasked)
        known = MenuOutline::shownAsItIs(record.name) ? kAsItIs : kEscaped;
    return known == kAsItIs;
}

// For a folder shown as Tools it accepts no label, "Tools", "Tools/" and "Tools/ (shown above)",
// and returns true for the last alone. A label that does not fit is noted and the reading goes on,
// so that one run finds further problems too.
bool OutlinePlan::checkLabel(std::size_t number, std::string_view id, std::string_view label,
                             const MenuOutline::Shown& entry) {
    bool shownAbove = entry.folder && label == MenuOutline::labelOf(entry, true);
    bool same = label.empty() || label == MenuOutline::labelOf(entry, false) || shownAbove ||
                (entry.folder && label == entry.name);
    if (same)
        return shownAbove;
    if (!entry.folder && label == entry.name + std::string(MenuOutline::kFolderMark))
        note(number, kEntries,
             quoted(entry.name) + " (" + std::string(id) + ") is no folder: take the \"/\" away");
    else
        note(number, kEntries,
             std::string(id) + " is " + quoted(MenuOutline::labelOf(entry, false)) + ", not " +
                 quoted(std::string(label)) + " (names are for reading; renaming is not offered)");
    return shownAbove;
}

// With the name "Tools", the label "Tools/ (shown above)" leaves 15 bytes after the name, 1 for
// the mark and 14 for the rest, and sets shownAbove. "Tools2/" leaves "2/", which is neither, and
// gives false.
bool OutlinePlan::labelAsRecordShows(std::string_view label, const RegistryView& record, bool asItIs,
                                     bool& shownAbove) {
    // Seen in place, as most names are shown as they are: a million lines compare without a copy.
    shownAbove = false;
    if (!asItIs)
        return false;
    if (label.empty())
        return true;
    const std::string_view name = record.name;
    if (label.size() < name.size() || label.compare(0, name.size(), name) != 0)
        return false;
    // What follows the name: nothing, or for a folder its mark, alone or with kShownAbove.
    const std::string_view marks = label.substr(name.size());
    if (!record.isFolder())
        return marks.empty();
    constexpr std::string_view kMark = MenuOutline::kFolderMark;
    constexpr std::string_view kAbove = MenuOutline::kShownAbove;
    shownAbove = marks.size() == kMark.size() + kAbove.size() && marks.substr(0, kMark.size()) == kMark &&
                 marks.substr(kMark.size()) == kAbove;
    return marks.empty() || marks == kMark || shownAbove;
}

// Lines that are no folder get a slot too, so that entries wrongly put under them can be reported.
// Slots are used again for later lines at the same depth, hence the fields set anew; a field added
// to Open needs the same, or it carries over from an earlier line.
void OutlinePlan::openLine(const Line& line, std::size_t id, bool folder, bool shownAbove,
                           std::uint32_t newFolder) {
    std::size_t at = line.depth + 1;
    if (open_.size() <= at)
        open_.emplace_back();
    Open& open = open_[at];
    openCount_ = at + 1;
    open.setId(line.id);
    open.number = TreeSnapshot::npos;
    open.line = line.number;
    open.newFolder = newFolder;
    open.hasChildren = false;
    open.collecting = false;
    open.diverged = false;
    open.lineIds = nullptr;
    open.lineIdCount = 0;
    open.matched = 0;
    open.numbers.clear();
    open.children.clear();
    using Role = Open::Role;
    if (line.kind == Line::Kind::NewFolder) {
        // A new folder is made whether lines stand under it or not.
        open.role = Role::NewFolder;
        // It has no item line in the tree to be matched against, so its children are written out
        // from the first.
        open.collecting = true;
        open.diverged = true;
        return;
    }
    // The order of the tests counts: the root met again is RootAgain even when marked as shown
    // above, and a line under it gets the message about the root.
    open.role = !folder                 ? Role::NoFolder
                : line.id == rootFolder ? Role::RootAgain
                : shownAbove            ? Role::ShownAbove
                                        : Role::Candidate;
    if (open.role != Role::Candidate)
        return;
    // Numbered once here: the folder's place, its item line and its holder all go by the number.
    open.number = id == TreeSnapshot::npos ? TreeSnapshot::npos : tree_.folderOfId(id);
    Place& place = placeOf(open.number, line.id);
    // Only the first meeting is recorded. A folder without a number still takes a place in
    // firstShown_, as kNone, which numberOfSource() steps over.
    if (place.first == kNone) {
        place.first = static_cast<std::uint32_t>(line.number);
        firstShown_.push_back(open.number == TreeSnapshot::npos ? kNone
                                                                : static_cast<std::uint32_t>(open.number));
    }
}

// Called once for an opened line, at the first line under it. Where it notes a problem or finds a
// second listing, collecting stays false: the lines below are still checked but become nobody's
// children.
void OutlinePlan::firstChild(Open& parent, std::size_t number) {
    parent.hasChildren = true;
    using Role = Open::Role;
    switch (parent.role) {
    case Role::Root:
    case Role::NewFolder:
        return;
    case Role::NoFolder:
        return note(number, kParents, "under " + lineName(parent.id(), parent.line) + ", which is no folder");
    case Role::RootAgain:
        return note(number, kParents,
                    "under " + lineName(parent.id(), parent.line) +
                        ": the root's entries stand at the left margin");
    case Role::ShownAbove:
        return note(number, kParents,
                    "under " + lineName(parent.id(), parent.line) +
                        ", which is marked (shown above): its entries stand where it is shown first; take "
                        "the mark away to list them here");
    case Role::Candidate:
        break;
    }
    Place& place = placeOf(parent.number, parent.id());
    // The first listing with entries counts. What to say of a further one depends on whether the
    // outline speaks for the folder, so it is put by for checkDeferred().
    if (place.chosen != kNone) {
        again_.push_back({std::string(parent.id()), parent.number, parent.line, number});
        return;
    }
    place.chosen = static_cast<std::uint32_t>(parent.line);
    place.chosenChild = static_cast<std::uint32_t>(number);
    parent.collecting = true;
    startMatching(parent, parent.number == TreeSnapshot::npos ? tree_.lineOf(parent.id())
                                                              : tree_.lineOfNumber(parent.number));
}

// If the tree's line holds A, B, C and the outline lists A, C, then A is only counted; C is not
// the awaited B, so A is written out as a child, C is added after it, and the parent has diverged
// for good.
void OutlinePlan::takeChild(Open& parent, const Line& line, std::uint32_t newFolder, bool named) {
    if (!parent.collecting)
        return;
    if (!parent.diverged) {
        // While the lines name the identifiers of the tree's line in order, it says all they say.
        if (named) {
            parent.numbers.push_back(line.number);
            ++parent.matched;
            return;
        }
        // The numbers kept while matching give these children their own outline lines back, for
        // later messages.
        for (std::size_t j = 0; j < parent.matched; ++j)
            parent.children.push_back({idAt(parent, j), kNone, parent.numbers[j]});
        parent.diverged = true;
    }
    Child child;
    child.number = line.number;
    if (line.kind == Line::Kind::Entry)
        child.id = kept_.keep(line.id);
    else
        child.newFolder = newFolder;
    parent.children.push_back(child);
}

// Closes the innermost first, so a folder's Holder is added before that of the folder around it;
// make() sorts them by line afterwards.
void OutlinePlan::closeTo(std::size_t count) {
    while (openCount_ > count)
        close(open_[--openCount_]);
}

void OutlinePlan::close(Open& open) {
    if (!open.collecting)
        return;
    // Lines that named every identifier of a line in the store's own form keep it as it is.
    if (!open.diverged && open.matched == open.lineIdCount)
        return;
    // A new folder's holder keeps an empty id and is known by its newFolder index. Other
    // identifiers are copied into kept_, because the slot is soon filled by another line.
    Holder holder;
    if (open.role == Open::Role::Root)
        holder.id = rootFolder;
    else if (open.role != Open::Role::NewFolder)
        holder.id = kept_.keep(open.id());
    holder.number = open.number;
    holder.newFolder = open.newFolder;
    holder.line = open.line;
    // Here the lines stopped short: A, B where the tree's line holds A, B, C. Only the matched
    // ones are written out, which leaves C out of the holder.
    if (!open.diverged) {
        for (std::size_t j = 0; j < open.matched; ++j)
            holder.children.push_back({idAt(open, j), kNone, open.numbers[j]});
    } else {
        holder.children.swap(open.children);
    }
    if (fill(holder))
        holders_.push_back(std::move(holder));
}

// Closing down to 0 closes the root as well, so no line may follow.
void OutlinePlan::finish() {
    closeTo(0);
    if (!hasSources_) {
        // An outline that says nothing of its sources speaks for every folder an export of the tree
        // would name as one: each the walk from the root opens (the root is spoken for from the start).
        outlinewalk::walk(tree_, records_, [this](const outlinewalk::Step& step) {
            if (step.folder && !step.again)
                speak(tree_.idText(step.id));
            return true;
        });
    }
}

// The set is gathered at the first question from the folders spoken for by then, and not again.
// Asked before finish(), it would miss those named later.
bool OutlinePlan::inTree(std::string_view id) {
    if (!inTree_) {
        // Only an identifier no catalogue knows asks, so most imports never gather these.
        inTree_.emplace();
        std::vector<std::string_view> ids;
        auto gather = [&](std::size_t k) {
            if (k == TreeSnapshot::npos)
                return;
            outlinewalk::plainItemsOf(tree_, k, ids);
            inTree_->insert(ids.begin(), ids.end());
        };
        for (std::size_t number = 0; number < speaksForNumbered_.size(); ++number) {
            if (speaksForNumbered_[number])
                gather(tree_.lineOfNumber(number));
        }
        for (const std::string& folder : speaksForOthers_)
            gather(tree_.lineOf(folder));
    }
    return inTree_->count(id) != 0;
}

// Settles what had to wait until the folders spoken for were known. The passes go by kind and by
// folder number, not by line; the sort in make() puts the messages in order.
void OutlinePlan::checkDeferred() {
    for (const Unknown& unknown : unknown_) {
        // An identifier without a record may stay when a folder spoken for already holds it. Its
        // label is then compared with what is shown for an identifier without a record.
        if (!inTree(unknown.id))
            note(unknown.number, kEntries,
                 "no catalogue knows " + std::string(unknown.id) + " and the menu does not hold it");
        else
            checkLabel(unknown.number, unknown.id, unknown.label, MenuOutline::shown(std::nullopt));
    }
    auto notShown = [this](std::string_view id, std::size_t line, std::size_t child) {
        note(
            child, kParents,
            "under " + lineName(id, line) +
                ", a folder whose entries this outline does not show: it goes in alone, its entries with it");
    };
    for (std::size_t number = 0; number < places_.size(); ++number) {
        const Place& place = places_[number];
        if (place.chosenChild != kNone && !speaksForNumbered_[number])
            notShown(tree_.folderId(number), place.chosen, place.chosenChild);
    }
    for (const auto& [id, place] : otherPlaces_) {
        if (place.chosenChild != kNone && !speaksForOthers_.count(id))
            notShown(id, place.chosen, place.chosenChild);
    }
    for (const Again& again : again_) {
        // A second listing of a folder not spoken for gets the same message as the first, as
        // neither may have entries under it.
        if (!speaksFor(again.number, again.id)) {
            notShown(again.id, again.line, again.firstChild);
            continue;
        }
        note(again.firstChild, kHolders,
             quoted(MenuOutline::shown(catalogues_, again.id).name) +
                 "'s entries are listed a second time (first under line " +
                 std::to_string(placeOf(again.number, again.id).chosen) + ")");
    }
}

void OutlinePlan::holdersShownAlone() {
    // A folder shown only at lines with none under it speaks at its first one: it is to hold nothing.
    auto alone = [this](std::size_t number, std::string_view id, const Place& place) {
        if (place.first == kNone || place.chosen != kNone || !speaksFor(number, id))
            return;
        Holder holder;
        holder.id = id;
        holder.number = number;
        holder.line = place.first;
        if (fill(holder))
            holders_.push_back(std::move(holder));
    };
    for (std::size_t number = 0; number < places_.size(); ++number)
        alone(number, tree_.folderId(number), places_[number]);
    for (const auto& [id, place] : otherPlaces_)
        alone(TreeSnapshot::npos, id, place);
}

// Runs in stages, the later ones only while no problem is found. Problems are appended to what the
// caller's list already holds, and describe() is reached only without any.
bool OutlinePlan::make(std::vector<std::string>& problems) {
    checkDeferred();
    if (found_.empty()) {
        holdersShownAlone();
        // What was gathered apart in foundInFill_ comes forward only when found_ is empty, so it
        // is not reported beside the earlier problems.
        found_.swap(foundInFill_);
    }
    if (found_.empty()) {
        // The holders stand in the order their folders closed, with those shown alone at the end.
        // They are put in outline order before they are indexed, since sorting afterwards would
        // move them.
        std::stable_sort(holders_.begin(), holders_.end(),
                         [](const Holder& a, const Holder& b) { return a.line < b.line; });
        indexHolders();
        checkNesting();
    }
    if (!found_.empty()) {
        std::stable_sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
            return a.number != b.number ? a.number < b.number : a.check < b.check;
        });
        for (Found& found : found_)
            problems.push_back(std::move(found.what));
        return false;
    }
    describe();
    return true;
}
