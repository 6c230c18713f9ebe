/*
 * Builds the pieces of a new folder around an identifier the caller passes in, so record and
 * section name the same folder only when given the same id.
 */
#include "folderrecord.h"

#include "sectionline.h"

#include <algorithm>
#include <pstreams/pstream.h>

namespace folderrecord {

std::string freshId() {
    redi::ipstream uuidgen("uuidgen");
    std::string line;
    std::getline(uuidgen, line);
    uuidgen.close();
    return line;
}

std::string dryRunId(std::size_t index) {
    // Pads the index to twelve digits: 42 gives ten zeros, then 42. The min keeps the unsigned
    // subtraction from wrapping when there are more.
    std::string digits = std::to_string(index);
    return "00000000-0000-4000-8000-" + std::string(12 - std::min<std::size_t>(digits.size(), 12), '0') +
           digits.substr(0, 12);
}

std::string text(const std::string& id, const std::string& name) {
    return sectionline::headerLine(id) +
           "\n"
           "AniIcon = mm_folder01_ani.g\n"
           "Attribute = 8\n"
           "BigIcon = mm_folder01_std.g\n"
           "FixedAllPosition = 0\n"
           "FixedPosition = 0\n"
           "Icon = \n"
           "Name = " +
           name + "\nType = 1\n";
}

std::vector<std::string> section(const std::string& id, const std::vector<std::string>& items) {
    return {sectionline::headerLine(id), sectionline::itemLine(items)};
}

} // namespace folderrecord
