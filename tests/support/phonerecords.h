#pragma once

#include <string>
#include <vector>

// Sections of the phone's files as the phone writes them, for fixtures: a header "[id]" and then
// "key = value" lines, each line ended by a line feed.

// One "key = value" line of a section.
struct SectionLine {
    std::string key;
    std::string value;
};

// A section with the header of id and these lines in this order.
std::string sectionText(const std::string& id, const std::vector<SectionLine>& lines);

// A registry record with a name and a type line.
std::string registryRecord(const std::string& id, const std::string& name, int type);

// A menu tree section: the folder's header and its item line, the identifiers joined by ";".
std::string menuSection(const std::string& folder, const std::vector<std::string>& items);

// A menu tree section whose item line's value is items exactly as given, so a fixture can write one the
// phone would not (empty entries, stray separators).
std::string sectionOf(const std::string& folder, const std::string& items);

// The record a new folder of this name is given, byte for byte as the phone's own menu writes it.
std::string folderRecord(const std::string& id, const std::string& name);
