#include "menutree.h"

#include "menuwalk.h"

void MenuTree::addSection(const TreeSectionView& section) {
    // The folder and its items numbered together, the folder first, as one insert each would.
    scratch_.assign(1, section.folder);
    scratch_.insert(scratch_.end(), section.items.begin(), section.items.end());
    numbers_.resize(scratch_.size());
    ids_.insertAll(scratch_.data(), scratch_.size(), false, numbers_.data());
    std::uint32_t folder = numbers_[0];
    Stretch stretch{static_cast<std::uint32_t>(items_.size()), 0};
    items_.insert(items_.end(), numbers_.begin() + 1, numbers_.end());
    stretch.end = static_cast<std::uint32_t>(items_.size());
    if (stretchOf_.size() < ids_.size())
        stretchOf_.resize(ids_.size());
    stretchOf_[folder] = stretch;
}

MenuTree::Items MenuTree::itemsOf(std::uint32_t folder) const {
    if (folder >= stretchOf_.size())
        return {items_.data(), 0};
    const Stretch& stretch = stretchOf_[folder];
    return {items_.data() + stretch.begin, stretch.size()};
}

void MenuTree::walk(const MenuCatalogues& catalogues, const std::function<void(const Line&)>& each) const {
    each({0, rootFolder, rootFolderName, RegistryEntry::kFolderType, false});
    std::uint32_t root = ids_.find(rootFolder);
    if (root == IdNumbers::npos)
        return;
    std::vector<bool> opened(ids_.size());
    // An item that stands in many folders is looked up once, not each time it is met.
    std::vector<Named> named(ids_.size());
    Line line; // of the item the walk is at: isFolder names it, visit hands it on
    menuwalk::walkFrom(
        root, [this](std::uint32_t folder) { return itemsOf(folder); },
        [&](std::uint32_t id) {
            line.id = ids_[id];
            Named& known = named[id];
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
