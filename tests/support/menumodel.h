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

// An item line cut the way the phone reads it: "Items", blanks, "=", blanks, the value, the end.
struct Cut {
    bool bare = false;     // "Items" and blanks only: no item
    bool noValue = false;  // "Items" and no "=" after its blanks: no item, and nothing may be added
    std::size_t value = 0; // the value's first byte
    std::size_t end = 0;   // one past the value's last byte: blanks and the carriage return follow
};
Cut cut(const std::string& line);

// One item of an item line: its text, and its segment (the bytes between the ";" around it).
struct Piece {
    std::string text;
    std::size_t begin = 0, end = 0, textBegin = 0;
};

// The items of an item line: each segment of the value between ";" stripped of blanks (space, tab,
// CR, VT, FF), empty ones skipped.
std::vector<Piece> pieces(const std::string& line);

// Their texts.
std::vector<std::string> items(const std::string& line);

// The store's own form: "Items = ", then only segments of 36 bytes without blanks or empty ones, then
// nothing or one carriage return.
bool plain(const std::string& line);

// Whether an add may write into the line (it has "=", or is "Items" and blanks).
bool takesItems(const std::string& line);

// The item line after appending ids: after the value's last byte, with a ";" before them unless the
// value has no item or ends with one; "Items" with blanks only, or "Items =", become "Items = " and the
// ids. A line that takes no items stays as it is.
std::string appended(std::string line, const std::vector<std::string>& ids);

// The item line after erasing the items at positions (distinct), counted on the line as it was: on a
// plain line each item and the one byte after it, on any other its segment and the ";" after it (the
// last one alone).
std::string removed(std::string line, const std::vector<int>& positions);

} // namespace menumodel
