#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How an import words what it finds wrong with an outline, the reader's problems and the plan's alike:
// each names its line first, and a name or a piece of text it speaks of stands in double quotes.
namespace outlineproblems {

inline std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// "line NUMBER: what".
inline std::string atLine(std::size_t number, const std::string& what) {
    return "line " + std::to_string(number) + ": " + what;
}

} // namespace outlineproblems
