#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The first pass of a menu tree rewrite: each copies the tree from in to out line by line and changes
// the one item line of folder on the way. Empty lines are left out of out, so the copy back can be a
// plain block copy; the returned count is the number of lines the phone's own first pass writes
// (empty ones and the empty read at the end of the file included), which the progress dots follow.

// Appends ids to folder's item line, or adds a section for folder at the end when it has none. trailer
// stands for lines appended to the tree before the pass: they follow the last line, and a section
// added for a folder with no header at all follows them. Logs ".." per identifier put on an existing
// line.
std::uint64_t addPass(std::istream& in, std::ostream& out, const std::string& folder,
                      const std::vector<std::string>& ids, const std::vector<std::string>& trailer,
                      std::ostream& log);

// Erases the items at positions (each acted on once) from folder's item line. Logs ".." per pair of
// item and position.
std::uint64_t removePass(std::istream& in, std::ostream& out, const std::string& folder,
                         const std::vector<int>& positions, std::ostream& log);

// What a repair changes in the tree, all in one pass.
struct TreeEdits {
    std::unordered_map<std::string, std::vector<int>> removals; // folder -> positions to erase
    std::string into;                                           // the folder that items are appended to
    std::vector<std::string> appended;                          // appended to into's item line
    // Sections added at the end of the tree, each a folder and its items; into's, when it had no item
    // line, holds the appended items.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
};

// Makes edits while copying the tree from in to out, as the other passes do.
std::uint64_t repairPass(std::istream& in, std::ostream& out, const TreeEdits& edits);

// positions without repeats, in the order of first appearance.
std::vector<int> distinctPositions(const std::vector<int>& positions);
