#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// One folder of the menu tree as the listings see it: the identifier of a section header and the item
// line that belongs to it.
struct TreeSection {
    std::string folder;             // the header's identifier
    std::vector<std::string> items; // the identifiers of the folder's item line, in line order
    bool hasItemLine = false;       // false when no item line follows the header
    // Which item line of the tree it is (1 for the first), 0 when none; folders whose header no item
    // line of their own follows share the next one, and so its number.
    std::size_t itemLine = 0;
    bool takesItems = true; // false for an item line with no "=", which holds no item and takes none
};

// A folder of the tree as the reader hands it out: the same as TreeSection, but the identifiers are views
// into the reader's block, valid only during the call that gets them.
struct TreeSectionView {
    std::string_view folder;
    std::vector<std::string_view> items;
    bool hasItemLine = false;
    std::size_t itemLine = 0;
    bool takesItems = true;
};

// The section as views of section's bytes, valid while section lives.
TreeSectionView viewOf(const TreeSection& section);

// Reads the whole menu tree from in, line by line in large blocks, and hands each folder to each once, in the
// order of their first headers, as soon as its item line is read (or the file ended). Each folder gets the
// item line a listing of it would read: the first item line after its first header, even when other headers
// stand between them. Later headers of the same folder add nothing. Only the folders still waiting for an
// item line are held in memory, and nothing is copied per folder.
void readTreeSections(std::istream& in, const std::function<void(const TreeSectionView&)>& each);

// The same, each folder copied into a list.
std::vector<TreeSection> readTreeSections(std::istream& in);
