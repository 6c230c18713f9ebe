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

std::string menuSection(const std::string& folder, const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? ";" : "") + items[i];
    return sectionText(folder, {{"Items", joined}});
}
