/*
 * Looks up the raw item lines of a set of folders in one pass over the tree, and splits such a
 * line into its items.
 */
#include "treereader.h"

#include "itemline.h"
#include "itemlinewalk.h"

std::unordered_map<std::string, std::string> findItemLines(std::istream& in,
                                                           const std::unordered_set<std::string>& folders) {
    std::unordered_map<std::string, std::string> lines;
    if (folders.empty())
        return lines;
    ItemLineWalk walk([&folders](std::string_view id) { return folders.count(std::string(id)) > 0; });
    walkItemLines(in, walk, [&](const std::string& folder, const std::string& line) {
        // emplace keeps the first line should a folder come twice, so the size counts distinct
        // folders found.
        lines.emplace(folder, line);
        return lines.size() < folders.size();
    });
    return lines;
}

std::vector<std::string> splitItemLine(const std::string& line) {
    return ItemLine(line).items();
}
