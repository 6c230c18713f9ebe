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

// Why a pass could not make its change, for a refusal: the folder whose item line could not take it,
// and what is wrong with that line, as the end of a sentence that begins with the folder.
struct PassRefusal {
    std::string folder;
    std::string why;
    explicit operator bool() const { return !folder.empty(); }
};

// Appends ids to folder's item line, or adds a section for folder at the end when it has none. trailer
// stands for lines appended to the tree before the pass: they follow the last line, and a section
// added for a folder with no header at all follows them. When another folder's header at the end of the
// tree still waits for its item line, the added lines go in front of that header, which would otherwise
// take them for its own. Logs ".." per identifier put on an existing line. Sets refusal when folder's item
// line takes no items; the output then means nothing.
std::uint64_t addPass(std::istream& in, std::ostream& out, const std::string& folder,
                      const std::vector<std::string>& ids, const std::vector<std::string>& trailer,
                      std::ostream& log, PassRefusal& refusal);

// Puts ids into folder's item line in front of the item at position, so the first of them stands there
// (at the line's end when position is its number of items), or adds a section for folder at the end
// when it has no item line and position is 0 (in front of headers waiting at the end, as addPass puts
// it). Logs ".." per identifier. Sets refusal when the line takes no items or has no such position; the
// output then means nothing.
std::uint64_t insertPass(std::istream& in, std::ostream& out, const std::string& folder,
                         const std::vector<std::string>& ids, std::size_t position, std::ostream& log,
                         PassRefusal& refusal);

// Erases the items at positions (each acted on once) from folder's item line. Logs ".." per pair of
// item and position.
std::uint64_t removePass(std::istream& in, std::ostream& out, const std::string& folder,
                         const std::vector<int>& positions, std::ostream& log);

// What a repair changes in the tree, all in one pass.
struct TreeEdits {
    std::unordered_map<std::string, std::vector<int>> removals; // folder -> positions to erase
    // folder -> pieces written anew: (position, new text), the blanks around each kept
    std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> rewrites;
    std::string into;                  // the folder that items are appended to
    std::vector<std::string> appended; // appended to into's item line
    // Sections added at the end of the tree, each a folder and its items; into's, when it had no item
    // line, holds the appended items.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    // folder -> the items of an item line of its own, written right after its first header; the item
    // line it read until then (one it shared, or none) is no longer its, so its other edits are not made.
    std::unordered_map<std::string, std::vector<std::string>> ownLines;
    // Whether into reads an item line of the tree the edits were planned on (its own or a shared one),
    // so the appended items have a line to go on; and that tree's line feeds, as its reader counted
    // them: what repairPassLines counts by, as it reads no line.
    bool intoReadsLine = false;
    std::uint64_t treeLineFeeds = 0;
};

// Makes edits while copying the tree from in to out, as the other passes do: on each item line first the
// rewrites, then the removals, then the append, all by the positions of the line as it was; after each
// folder's first header the line of its own, when it gets one. The sections go at the end as addPass puts
// its own: in front of headers there still waiting for an item line. Sets refusal when a rewrite cannot
// be made or into's item line takes no items; the output then means nothing.
std::uint64_t repairPass(std::istream& in, std::ostream& out, const TreeEdits& edits, PassRefusal& refusal);

// What repairPass returns for edits on the tree they were planned on (by MenuRepair, which read the same
// bytes and counted their line feeds), counted without reading the tree again or making its output: the
// tree's lines as the phone's pass reads them, and the lines the edits add. On that tree repairPass
// refuses nothing; a dry run lets the output go anyway.
std::uint64_t repairPassLines(const TreeEdits& edits);

// positions without repeats, in the order of first appearance.
std::vector<int> distinctPositions(const std::vector<int>& positions);
