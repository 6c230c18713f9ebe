#include "treesections.h"

#include "blocklinereader.h"
#include "itemline.h"
#include "itemlinewalk.h"

#include <istream>

TreeSectionView viewOf(const TreeSection& section) {
    TreeSectionView view;
    view.folder = section.folder;
    view.items.assign(section.items.begin(), section.items.end());
    view.hasItemLine = section.hasItemLine;
    view.itemLine = section.itemLine;
    view.takesItems = section.takesItems;
    return view;
}

void readTreeSections(std::istream& in, const std::function<void(const TreeSectionView&)>& each) {
    ItemLineWalk walk;
    TreeSectionView section; // its list of items is filled anew for every line, never given back
    std::size_t split = 0;   // the number of the item line section.items was split from
    BlockLineReader reader(*in.rdbuf());
    walkItemLines(reader, walk, [&](const std::string& folder, std::string_view line) {
        // Folders that share a line get it split once.
        if (split != walk.itemLines()) {
            section.takesItems = ItemLine::itemsOf(line, section.items);
            split = walk.itemLines();
        }
        section.folder = folder;
        section.hasItemLine = true;
        section.itemLine = walk.itemLines();
        each(section);
        return true;
    });
    // Folders whose header no item line followed, still in the order of their headers.
    section.items.clear();
    section.hasItemLine = false;
    section.itemLine = 0;
    section.takesItems = true;
    for (const std::string& folder : walk.waiting()) {
        section.folder = folder;
        each(section);
    }
}

std::vector<TreeSection> readTreeSections(std::istream& in) {
    std::vector<TreeSection> sections;
    readTreeSections(in, [&sections](const TreeSectionView& section) {
        sections.push_back({std::string(section.folder),
                            std::vector<std::string>(section.items.begin(), section.items.end()),
                            section.hasItemLine, section.itemLine, section.takesItems});
    });
    return sections;
}
