/*
 * Streams a menu tree through a block reader to answer lookups by folder, stopping as soon as the
 * answer is settled, and splits single item lines.
 */
#include "treereader.h"

#include "blocklinereader.h"
#include "itemline.h"
#include "itemlinewalk.h"
#include "sectionline.h"

#include <istream>
#include <string_view>

std::unordered_map<std::string, std::string> findItemLines(std::istream& in,
                                                           const std::unordered_set<std::string>& folders) {
    std::unordered_map<std::string, std::string> lines;
    if (folders.empty())
        return lines;
    // Every header the walk passes is looked up in place, never copied.
    std::unordered_set<std::string_view> wanted(folders.begin(), folders.end());
    // The views in wanted point into the strings of folders, which must stay unchanged until the
    // walk ends.
    ItemLineWalk walk = folders.size() == 1
                            ? ItemLineWalk(*folders.begin())
                            : ItemLineWalk([&wanted](std::string_view id) { return wanted.count(id) > 0; });
    BlockLineReader reader(*in.rdbuf());
    walkItemLines(reader, walk, [&](const std::string& folder, std::string_view line) {
        lines.emplace(folder, line);
        // False ends the walk: with three folders asked for, the third line stored stops it, but
        // one folder without an item line keeps it reading to the end.
        return lines.size() < folders.size();
    });
    return lines;
}

bool hasSection(std::istream& in, const std::string& folder) {
    BlockLineReader reader(*in.rdbuf());
    std::string_view line;
    while (reader.next(line)) {
        // The kind is tested first, so headerId is only given header lines.
        if (sectionline::classify(line) == sectionline::Kind::Header && sectionline::headerId(line) == folder)
            return true;
    }
    return false;
}

std::vector<std::string> splitItemLine(const std::string& line) {
    return ItemLine(line).items();
}
