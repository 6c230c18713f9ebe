#pragma once

#include <cstddef>
#include <string_view>

// The outline's syntax, which its writer and its reader share: a line per entry, indented by its
// depth, its identifier in angle brackets, and comment lines that name the item line each folder
// was made from.
namespace outlineform {

constexpr std::size_t kIndent = 2; // blanks per level
constexpr char kComment = '#';
constexpr char kIdOpen = '<';
constexpr char kIdClose = '>';
constexpr std::string_view kSourcePrefix = "# made from ";
constexpr std::string_view kNoLine = "none"; // a source for a folder that read no item line

} // namespace outlineform
