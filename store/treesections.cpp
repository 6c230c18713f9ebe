/*
 * Turns the menu tree into sections, handed to a callback one at a time or collected in a vector.
 * Folders with an item line come first, as the walk meets them; those left waiting at the end
 * follow, without items.
 */
#include "treesections.h"

#include "itemline.h"
#include "itemlinewalk.h"

void readTreeSections(std::istream& in, const std::function<void(const TreeSection&)>& each) {
    ItemLineWalk walk;
    // One object serves every call, so a callback must copy what it wants to keep.
    TreeSection section;
    walkItemLines(in, walk, [&](const std::string& folder, const std::string& line) {
        ItemLine items(line);
        section.folder = folder;
        section.items = items.items();
        section.hasItemLine = true;
        section.itemLine = walk.itemLines();
        section.takesItems = items.takesItems();
        each(section);
        return true;
    });
    // Folders whose header no item line followed, still in the order of their headers.
    for (const std::string& folder : walk.waiting())
        each({folder, {}, false});
}

std::vector<TreeSection> readTreeSections(std::istream& in) {
    std::vector<TreeSection> sections;
    readTreeSections(in, [&sections](const TreeSection& section) { sections.push_back(section); });
    return sections;
}
