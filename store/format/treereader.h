#pragma once

#include <iosfwd>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Reads the menu tree from in and returns the item line of each of the given folders that has one: the
// first item line after the folder's first header, even when other headers stand between them. Reads
// in large blocks and stops at the end of the block where the last folder was answered, so in is left
// past the lines read; only the lines returned are copied.
std::unordered_map<std::string, std::string> findItemLines(std::istream& in,
                                                           const std::unordered_set<std::string>& folders);

// Whether the menu tree read from in has a section header for folder, with or without an item line
// after it.
bool hasSection(std::istream& in, const std::string& folder);

// The items on an item line, in line order, as the phone reads them (ItemLine).
std::vector<std::string> splitItemLine(const std::string& line);
