#include "treesections.h"

#include "sectionline.h"
#include "treereader.h"

#include <istream>
#include <unordered_set>

void readTreeSections(std::istream& in, const std::function<void(const TreeSection&)>& each) {
    using sectionline::Kind;
    std::unordered_set<std::string> seen;
    // Headers read since the last item line. Folders without an item line of their own read the next
    // one, so they are all answered by it, still in the order of their headers.
    std::vector<TreeSection> waiting;
    std::string line;
    while (std::getline(in, line)) {
        Kind kind = sectionline::classify(line);
        if (kind == Kind::Header) {
            std::string id(sectionline::headerId(line));
            if (seen.insert(id).second)
                waiting.push_back({std::move(id), {}, false});
        } else if (kind == Kind::Items && !waiting.empty()) {
            std::vector<std::string> items = splitItemLine(line);
            for (TreeSection& section : waiting) {
                section.items = items;
                section.hasItemLine = true;
                each(section);
            }
            waiting.clear();
        }
    }
    for (const TreeSection& section : waiting)
        each(section);
}

std::vector<TreeSection> readTreeSections(std::istream& in) {
    std::vector<TreeSection> sections;
    readTreeSections(in, [&sections](const TreeSection& section) { sections.push_back(section); });
    return sections;
}
