#include "treereader.h"

#include "sectionline.h"

#include <istream>

std::unordered_map<std::string, std::string> findItemLines(std::istream& in,
                                                           const std::unordered_set<std::string>& folders) {
    using sectionline::Kind;
    std::unordered_map<std::string, std::string> lines;
    std::unordered_set<std::string> seen;
    std::vector<std::string> waiting; // header read, item line not yet
    std::string line;
    while (lines.size() < folders.size() && std::getline(in, line)) {
        Kind kind = sectionline::classify(line);
        if (kind == Kind::Header) {
            std::string id(sectionline::headerId(line));
            if (folders.count(id) && seen.insert(id).second)
                waiting.push_back(id);
        } else if (kind == Kind::Items && !waiting.empty()) {
            for (const std::string& id : waiting)
                lines.emplace(id, line);
            waiting.clear();
        }
    }
    return lines;
}

std::vector<std::string> splitItemLine(const std::string& line) {
    std::vector<std::string> ids;
    for (std::size_t start : sectionline::itemStarts(line))
        ids.emplace_back(sectionline::itemAt(line, start));
    return ids;
}
