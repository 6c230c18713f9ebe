#include "menutree.h"

#include "cataloguenumbers.h"
#include "menuwalk.h"

#include <algorithm>

namespace {

// How many identifiers wait before they are numbered together: enough that their misses in the table
// overlap, few enough to stay in the cache.
constexpr std::size_t kNumberedTogether = 512;

} // namespace

MenuTree::MenuTree(const MenuCatalogues& catalogues) {
    const std::size_t records = catalogueRecordCount(catalogues);
    ids_.reserve(records);
    named_.reserve(records);
    numberCatalogueRecords(catalogues, ids_, [this](std::uint32_t, RegistryRecordView record) {
        named_.push_back({record.name, record.type, true});
    });
}

void MenuTree::addSection(const TreeSectionView& section) {
    // Copied, as the views end with the call; numbered a few hundred at a time, in the same order.
    auto hold = [this](std::string_view id) {
        waitingText_ += id;
        waitingSizes_.push_back(static_cast<std::uint32_t>(id.size()));
    };
    hold(section.folder);
    for (std::string_view id : section.items)
        hold(id);
    waitingItems_.push_back(static_cast<std::uint32_t>(section.items.size()));
    if (waitingSizes_.size() >= kNumberedTogether)
        numberWaiting();
}

void MenuTree::numberWaiting() {
    scratch_.clear();
    const char* at = waitingText_.data();
    for (std::uint32_t size : waitingSizes_) {
        scratch_.emplace_back(at, size);
        at += size;
    }
    numbers_.resize(scratch_.size());
    ids_.insertAll(scratch_.data(), scratch_.size(), false, numbers_.data());
    if (stretchOf_.size() < ids_.size())
        stretchOf_.resize(ids_.size());
    std::size_t next = 0;
    for (std::uint32_t count : waitingItems_) {
        std::uint32_t folder = numbers_[next++];
        Stretch stretch{static_cast<std::uint32_t>(items_.size()), 0};
        items_.insert(items_.end(), numbers_.begin() + static_cast<std::ptrdiff_t>(next),
                      numbers_.begin() + static_cast<std::ptrdiff_t>(next + count));
        next += count;
        stretch.end = static_cast<std::uint32_t>(items_.size());
        stretchOf_[folder] = stretch;
    }
    waitingText_.clear();
    waitingSizes_.clear();
    waitingItems_.clear();
}

MenuTree::Items MenuTree::itemsOf(std::uint32_t folder) const {
    if (folder >= stretchOf_.size())
        return {items_.data(), 0};
    const Stretch& stretch = stretchOf_[folder];
    return {items_.data() + stretch.begin, stretch.size()};
}

void MenuTree::walk(const MenuCatalogues& catalogues, const std::function<void(const Line&)>& each) {
    numberWaiting();
    each({0, rootFolder, rootFolderName, RegistryEntry::kFolderType, false});
    std::uint32_t root = ids_.find(rootFolder);
    if (root == IdNumbers::npos)
        return;
    std::vector<bool> opened(ids_.size());
    // An item that stands in many folders is looked up once, not each time it is met.
    named_.resize(ids_.size());
    Line line; // of the item the walk is at: isFolder names it, visit hands it on
    menuwalk::walkFrom(
        root, [this](std::uint32_t folder) { return itemsOf(folder); },
        [&](std::uint32_t id) {
            line.id = ids_[id];
            Named& known = named_[id];
            if (!known.looked) {
                std::optional<RegistryView> entry = catalogues.listingView(line.id);
                known = {entry ? entry->name : std::string_view(noDataName), entry ? entry->type : 0, true};
            }
            line.name = known.name;
            line.type = known.type;
            return line.isFolder();
        },
        [&opened](std::uint32_t folder) {
            bool fresh = !opened[folder];
            opened[folder] = true;
            return fresh;
        },
        [&](const menuwalk::BasicStep<std::uint32_t>& step) {
            line.depth = step.depth;
            line.shownAbove = step.again;
            each(line);
        });
}
