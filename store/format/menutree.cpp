/*
 * Keeps the menu as numbers. addSections appends the folders' items to one shared list and notes,
 * by folder number, the stretch they take; walk follows the stretches from the root and turns each
 * number into a line through lineOf. Until readTree has run, walk has only the root's line to
 * give.
 */
#include "menutree.h"

#include "cataloguenumbers.h"
#include "menuwalk.h"

#include <algorithm>

MenuTree::MenuTree(const MenuCatalogues& catalogues) : ids_(catalogues) {
    stretchOf_.reserve(IdNumbers::withRoomToSpare(ids_.catalogued()));
}

void MenuTree::readTree(std::istream& in) {
    readNumberedSections(in, ids_, [this](const NumberedSections& sections) { addSections(sections); });
}

void MenuTree::addSections(const NumberedSections& sections) {
    // Reading numbers new identifiers, so the table grows to cover each folder number before it is
    // indexed below; the new places hold empty stretches.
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
    // Before any section is added the table is empty, yet a catalogue's record may already have
    // given the folder a number.
    if (folder >= stretchOf_.size())
        return {items_.data(), 0};
    const Stretch& stretch = stretchOf_[folder];
    return {items_.data() + stretch.begin, stretch.size()};
}

MenuTree::Line MenuTree::lineOf(std::uint32_t id) const {
    // Numbers past the catalogues' records are identifiers no catalogue holds.
    if (id >= ids_.catalogued())
        return {0, ids_[id], noDataName, 0, false};
    RegistryRecordView record = ids_.record(id);
    return {0, record.uuid, record.name, record.type, false};
}

void MenuTree::walk(const std::function<void(const Line&)>& each) const {
    each({0, rootFolder, rootFolderName, RegistryEntry::kFolderType, false});
    std::uint32_t root = ids_.find(rootFolder);
    if (root == CatalogueNumbers::npos)
        return;
    // One bit per number. walkFrom opens the root first, so a root met again among the items is
    // shown but not opened.
    std::vector<bool> opened(ids_.size());
    Line line; // of the item the walk is at: isFolder names it, visit hands it on
    menuwalk::walkFrom(
        root, [this](std::uint32_t folder) { return itemsOf(folder); },
        [&](std::uint32_t id) {
            line = lineOf(id);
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
