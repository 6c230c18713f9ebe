#pragma once

#include "itemlineedits.h"

#include <string>
#include <vector>

// A random phone menu, broken in the ways real and hand-edited files are, for the outline's property
// tests and its fuzz target: sections in any order, folders without a section or without an item line
// of their own (so they share the next one), a second header of a folder, loops, folders the root does
// not reach, the root inside a folder, identifiers no catalogue knows, braced and short pieces, item
// lines of every spelling (blanks, stray ";", CRLF, no "="), names that need escaping or are GBK.
namespace randommenu {

struct Menu {
    std::string sysRegistry; // the records of every folder and application
    std::string tree;        // the menu tree
};

Menu make(const itemlineedits::Pick& pick);

} // namespace randommenu
