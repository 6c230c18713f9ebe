#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The line rules that the registry files and the menu tree share. Readers and writers both ask here, so
// a header, a key or an item is found the same way everywhere.
namespace sectionline {

inline constexpr std::size_t kIdLength = 36;     // canonical UUID text
inline constexpr std::size_t kHeaderLength = 38; // "[" identifier "]"
inline constexpr std::size_t kKeyLength = 4;     // "Name", "Type"
inline constexpr std::size_t kValueOffset = 7;   // after "Name = " or "Type = "
inline constexpr std::size_t kItemsOffset = 8;   // after "Items = "
inline constexpr std::size_t kItemStride = 37;   // identifier and its separator
inline constexpr char kSeparator = ';';
inline constexpr std::string_view kItemsKey = "Items";
inline constexpr std::string_view kItemsPrefix = "Items = "; // as the writers spell it
// SysRegistry's last section: no identifier in its header, and an item line under another key.
inline constexpr std::string_view kAutoRunHeader = "[AutoRun]";
inline constexpr std::string_view kAutoRunKey = "Apps";

// The bytes the phone's reader strips around a value or an item: blanks, tabs, the carriage return of a
// CRLF line, vertical tabs and form feeds.
bool isBlank(char c);

enum class Kind { Header, Name, Type, Items, Other };

// Whether line begins with key. A comparison of the key's length, which the compiler makes in place
// for a key it knows.
inline bool startsWith(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && std::memcmp(line.data(), key.data(), key.size()) == 0;
}

// What a line is: a section header, a "Name" line, a "Type" line, an "Items" line, or anything else.
// Here, not in the .cpp: a listing classifies every line of the tree.
inline Kind classify(std::string_view line) {
    // Bytes after the closing bracket are ignored, so "[id]\r" and "[id] comment" are headers too.
    if (line.size() >= kHeaderLength && line[0] == '[' && line[kHeaderLength - 1] == ']')
        return Kind::Header;
    // The bytes between the key and the value are not looked at: normally " = ".
    if (startsWith(line, kItemsKey))
        return Kind::Items;
    if (startsWith(line, "Name"))
        return Kind::Name;
    if (startsWith(line, "Type"))
        return Kind::Type;
    return Kind::Other;
}

// True for the "[AutoRun]" line, blanks after it (a carriage return) allowed.
bool isAutoRunHeader(std::string_view line);

// The identifier of a header line (bytes 1 to 36). Only for lines classified as Header.
inline std::string_view headerId(std::string_view line) {
    return line.substr(1, kIdLength);
}

// Where the value of a name or type line starts. In the store's own form (" = " at bytes 4 to 6) it is
// byte 7, whatever follows; after "Name" or "Type", blanks, "=" and blanks ("Name=Alpha",
// "Type =2") it is the first byte after those; in any other shape, byte 7 again.
std::size_t valueStart(std::string_view line);

// The value of a name line: everything from its value's start on (a carriage return included), empty
// when the line is shorter.
std::string_view nameValue(std::string_view line);

// The one digit at the value's start of a type line; false when there is no digit there.
bool typeDigit(std::string_view line, int& type);

// Whether value, what follows an item line's " = ", has the shape of the store's own form: pieces of
// an identifier's length joined by single separators, none after the last. The pieces themselves are
// not looked at; an empty value has no shape.
inline bool hasOwnItemsShape(std::string_view value) {
    if (value.empty() || (value.size() + 1) % kItemStride != 0)
        return false;
    for (std::size_t at = kIdLength; at < value.size(); at += kItemStride) {
        if (value[at] != kSeparator)
            return false;
    }
    return true;
}

// How many items the length of a line in the store's own item form makes room for (0 below one full
// identifier); the remove's progress dots count these.
std::size_t itemCount(std::string_view line);

// The header line of a section: "[" id "]".
std::string headerLine(std::string_view id);

// ids joined by the separator, as they stand after an item line's prefix.
std::string joinedItems(const std::vector<std::string>& ids);

// An item line holding ids: "Items = " and the identifiers joined by ";" (just the prefix for none).
std::string itemLine(const std::vector<std::string>& ids);

} // namespace sectionline
