/*
 * Builds fixture text by plain concatenation, checking and escaping nothing. menuSection goes
 * through sectionOf, and that and registryRecord through sectionText, while folderRecord spells
 * out its own lines.
 */
#include "phonerecords.h"

std::string sectionText(const std::string& id, const std::vector<SectionLine>& lines) {
    std::string text = "[" + id + "]\n";
    for (const SectionLine& line : lines)
        text += line.key + " = " + line.value + "\n";
    return text;
}

std::string registryRecord(const std::string& id, const std::string& name, int type) {
    return sectionText(id, {{"Name", name}, {"Type", std::to_string(type)}});
}

// An empty list still gets its item line, with nothing after "Items = "; {U, V} gives the two
// joined by one ";" and none at the end.
std::string menuSection(const std::string& folder, const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? ";" : "") + items[i];
    return sectionOf(folder, joined);
}

std::string sectionOf(const std::string& folder, const std::string& items) {
    return sectionText(folder, {{"Items", items}});
}

std::string folderRecord(const std::string& id, const std::string& name) {
    return "[" + id +
           "]\nAniIcon = mm_folder01_ani.g\nAttribute = 8\nBigIcon = mm_folder01_std.g\nFixedAllPosition = "
           "0\nFixedPosition = 0\nIcon = \nName = " +
           name + "\nType = 1\n";
}
