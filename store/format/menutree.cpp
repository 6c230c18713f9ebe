#include "menutree.h"

#include "cataloguenumbers.h"
#include "menuwalk.h"

#include <algorithm>

MenuTree::MenuTree(const MenuCatalogues& catalogues) : ids_(catalogues) {
    const std::size_t records = ids_.catalogued();
    named_.reserve(IdNumbers::withRoomToSpare(records));
    stretchOf_.reserve(IdNumbers::withRoomToSpare(records));
    ids_.eachCatalogued([this](std::uint32_t, RegistryRecordView record) {
        named_.push_back({record.name, record.type, true});
    });
}

void MenuTree::readTree(std::istream& in) {
    readNumberedSections(in, ids_, [this](const NumberedSections& sections) { addSections(sections); });
}

void MenuTree::addSections(const NumberedSections& sections) {
    if (stretchOf_.size() < ids_.size())
        stretchOf_.resize(ids_.size());
    // Folders that read one item line share its items.
    std::size_t keptLine = static_cast<std::size_t>(-1);
    Stretch kept;
    for (const NumberedSection& section : sections.sections) {
        if (section.itemLine != keptLine || section.itemLine == 0) {
            keptLine = section.itemLine;
            kept.begin = static_cast<std::uint32_t>(items_.size());
            items_.insert(items_.end(), sections.itemsOf(section),
                          sections.itemsOf(section) + section.size());
            kept.end = static_cast<std::uint32_t>(items_.size());
        }
        stretchOf_[section.folder] = kept;
    }
}

MenuTree::Items MenuTree::itemsOf(std::uint32_t folder) const {
    if (folder >= stretchOf_.size())
        return {items_.data(), 0};
    const Stretch& stretch = stretchOf_[folder];
    return {items_.data() + stretch.begin, stretch.size()};
}

void MenuTree::walk(const MenuCatalogues& catalogues, const std::function<void(const Line&)>& each) {
    each({0, rootFolder, rootFolderName, RegistryEntry::kFolderType, false});
    std::uint32_t root = ids_.find(rootFolder);
    if (root == CatalogueNumbers::npos)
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
