#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

// What importing an outline changes in the menu tree, line by line, every other line copied as it is.
struct OutlineEdits {
    // The item lines written anew, each by the first folder that reads it (ItemLineWalk).
    std::unordered_map<std::string, std::string> lines;
    // Item lines put right after a folder's first header, so that folder reads a line of its own
    // instead of the one it shared with the folders whose headers follow.
    std::unordered_map<std::string, std::string> afterHeader;
    // The lines of the sections added (a header, an item line, ...). They go after the tree's last
    // item line, before any header that follows it: a folder whose header no item line follows takes
    // the next item line, so there it would take theirs.
    std::vector<std::string> sections;
    // The number of lines the tree's rules call item lines (TreeSnapshot::itemLineCount), to find
    // that place.
    std::size_t itemLineCount = 0;
};

// Copies the tree from in to out, empty lines left out as every pass does, and makes edits on the
// way. Returns the number of lines the phone's own pass would write, for the progress dots.
std::uint64_t outlinePass(std::istream& in, std::ostream& out, const OutlineEdits& edits);
