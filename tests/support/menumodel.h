#pragma once

#include <string>
#include <vector>

// A second, deliberately plain reading of the menu tree's rules, written apart from the store, so the
// fuzz targets and the tests can tell the store's answer from the right one.
namespace menumodel {

// The lines as a line-wise reader sees them: split at line feeds, a last line without one included.
std::vector<std::string> lines(const std::string& bytes);

// Section header: "[" at byte 0 and "]" at byte 37; its identifier is bytes 1 to 36.
bool isHeader(const std::string& line);

// Index in lines of folder's item line (the first "Items" line after folder's first header), or -1.
long itemLineOf(const std::vector<std::string>& lines, const std::string& folder);

// The identifiers an item line holds: up to (length - 7) / 37, each taken at byte 8 + 37 k after
// skipping stray ";".
std::vector<std::string> items(const std::string& line);

// True when everything after byte 8 (a final carriage return aside) is identifiers of 36 bytes that
// hold no ";", joined by single ";", perhaps with one at the end: the lines whose items an add or a
// remove must keep exactly.
bool wellFormed(const std::string& line);

// The item line after appending ids.
std::string appended(std::string line, const std::vector<std::string>& ids);

// The item line after erasing the items at positions (distinct), counted on the line as it was.
std::string removed(std::string line, const std::vector<int>& positions);

} // namespace menumodel
