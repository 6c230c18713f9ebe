#include "treesections.h"

#include "sectionline.h"
#include "treereader.h"

#include <istream>
#include <unordered_set>

std::vector<TreeSection> readTreeSections(std::istream& in) {
    using sectionline::Kind;
    std::vector<TreeSection> sections;
    std::unordered_set<std::string> seen;
    std::vector<std::size_t> waiting; // sections whose header was read, their item line not yet
    std::string line;
    while (std::getline(in, line)) {
        Kind kind = sectionline::classify(line);
        if (kind == Kind::Header) {
            std::string id(sectionline::headerId(line));
            if (seen.insert(id).second) {
                waiting.push_back(sections.size());
                sections.push_back({std::move(id), {}, false});
            }
        } else if (kind == Kind::Items && !waiting.empty()) {
            // Folders without an item line of their own read the next one, so they all share it.
            std::vector<std::string> items = splitItemLine(line);
            for (std::size_t index : waiting) {
                sections[index].items = items;
                sections[index].hasItemLine = true;
            }
            waiting.clear();
        }
    }
    return sections;
}
