#include "treesections.h"

#include "blocklinereader.h"
#include "itemline.h"
#include "itemlinewalk.h"

#include <istream>

void readTreeSections(std::istream& in, const std::function<void(const TreeSection&)>& each) {
    ItemLineWalk walk;
    TreeSection section;
    BlockLineReader reader(*in.rdbuf());
    walkItemLines(reader, walk, [&](const std::string& folder, std::string_view line) {
        ItemLine items{std::string(line)};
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
