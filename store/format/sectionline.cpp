/*
 * Parses and builds single lines, keeping no state between calls. The value readers ask valueStart
 * for an offset, then check that the line reaches past it, since it can lie beyond the end.
 */
#include "sectionline.h"

#include <algorithm>

namespace sectionline {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isAutoRunHeader(std::string_view line) {
    if (!startsWith(line, kAutoRunHeader))
        return false;
    line.remove_prefix(kAutoRunHeader.size());
    return std::all_of(line.begin(), line.end(), isBlank);
}

std::size_t valueStart(std::string_view line) {
    // substr throws on a line shorter than the key, so the line must be classified first.
    if (line.substr(kKeyLength, kValueOffset - kKeyLength) == " = ")
        return kValueOffset;
    // The phone's reader also takes the key and the value without blanks around "=", or with more.
    std::size_t at = kKeyLength;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at >= line.size() || line[at] != '=')
        return kValueOffset;
    ++at;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    // In "Type =2" the blank is byte 4 and "=" byte 5, so this gives 6.
    return at;
}

std::string_view nameValue(std::string_view line) {
    std::size_t start = valueStart(line);
    if (line.size() <= start)
        return {};
    return line.substr(start);
}

bool typeDigit(std::string_view line, int& type) {
    // One byte only: "Type = 12" is 1, as the phone reads it.
    std::size_t start = valueStart(line);
    if (line.size() <= start)
        return false;
    char c = line[start];
    if (c < '0' || c > '9')
        return false;
    // Set only on success: a line without a digit leaves the caller's earlier type in place.
    type = c - '0';
    return true;
}

std::size_t itemCount(std::string_view line) {
    if (line.size() < kItemsOffset + kIdLength)
        return 0;
    // Taking off 7 rather than 8 makes up for the separator the last item lacks: two items fill 81
    // bytes, and 74 / 37 is 2.
    return (line.size() - (kItemsOffset - 1)) / kItemStride;
}

std::string headerLine(std::string_view id) {
    std::string line;
    line.reserve(id.size() + 2);
    line += '[';
    line += id;
    line += ']';
    return line;
}

std::string joinedItems(const std::vector<std::string>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += kSeparator;
        text += ids[i];
    }
    return text;
}

std::string itemLine(const std::vector<std::string>& ids) {
    return std::string(kItemsPrefix) + joinedItems(ids);
}

} // namespace sectionline
