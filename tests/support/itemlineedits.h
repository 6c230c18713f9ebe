#pragma once

#include "format/itemline.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The property every edit of an item line keeps, for the tests and the fuzz target alike: reading the
// written line (through menumodel, not through the code under test) gives exactly the intended items,
// each item that was not asked for stands with its whole old segment, blanks and all, the line's
// prefix and end stay, an edit that cannot be made changes nothing, and an add or a remove writes the
// bytes menumodel gives.
namespace itemlineedits {

struct Edit {
    enum class Kind { Erase, Append, Insert, Replace, Arrange };
    Kind kind = Kind::Erase;
    std::vector<int> positions;              // Erase
    std::vector<std::string> ids;            // Append, Insert
    std::size_t position = 0;                // Insert, Replace
    std::string text;                        // Replace
    std::vector<ItemLine::Element> elements; // Arrange
};

// A source of choices: a number below bound (bound is at least 1).
using Pick = std::function<unsigned(unsigned bound)>;

// An item line of mixed spellings: the store's own form, blanks around "=" and the pieces, braced and
// short pieces, stray ";", blank segments, CRLF ends, "Items" alone, a line without "=".
std::string randomLine(const Pick& pick);

// An edit of a line of items items, positions sometimes past the end and texts sometimes no item.
Edit randomEdit(std::size_t items, const Pick& pick);

// Makes edit on line; what the edit returned (an erase always makes its change).
bool apply(ItemLine& line, const Edit& edit);

// The edit in words, for a failure message.
std::string describe(const Edit& edit);

// Makes edit on line and checks the property; what is wrong, empty when nothing is.
std::string check(const std::string& line, const Edit& edit);

} // namespace itemlineedits
