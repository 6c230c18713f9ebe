#include "treereader.h"

#include "itemlinewalk.h"
#include "sectionline.h"

std::unordered_map<std::string, std::string> findItemLines(std::istream& in,
                                                           const std::unordered_set<std::string>& folders) {
    std::unordered_map<std::string, std::string> lines;
    if (folders.empty())
        return lines;
    ItemLineWalk walk([&folders](std::string_view id) { return folders.count(std::string(id)) > 0; });
    walkItemLines(in, walk, [&](const std::string& folder, const std::string& line) {
        lines.emplace(folder, line);
        return lines.size() < folders.size();
    });
    return lines;
}

std::vector<std::string> splitItemLine(const std::string& line) {
    std::vector<std::string> ids;
    for (std::size_t start : sectionline::itemStarts(line))
        ids.emplace_back(sectionline::itemAt(line, start));
    return ids;
}
