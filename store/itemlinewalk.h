#pragma once

#include "sectionline.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The rule that gives each folder of the menu tree its item line: the first item line after the
// folder's first header, even when other headers stand between them (so a folder without an item line
// of its own takes the next section's). A later header of the same folder starts nothing new. Fed the
// tree's lines in order, the walk says which folders each item line belongs to; the listings, the
// writers and the check all follow it, so each shows and changes the same line.
class ItemLineWalk {
public:
    using Wanted = std::function<bool(std::string_view folder)>;

    // Follows every folder of the tree.
    ItemLineWalk() = default;
    // Follows only the folders wanted says yes to.
    explicit ItemLineWalk(Wanted wanted);

    // Takes the next line of the tree, whose kind classify gave. For an item line, the folders it
    // belongs to, in the order of their first headers; for any other line, none.
    const std::vector<std::string>& take(std::string_view line, sectionline::Kind kind);

    // The folders whose header was read and that no item line has answered yet.
    const std::vector<std::string>& waiting() const { return waiting_; }
    // How many item lines were taken so far: the number of the last one, counting from 1.
    std::size_t itemLines() const { return itemLines_; }

private:
    Wanted wanted_;
    std::unordered_set<std::string> seen_;
    std::vector<std::string> waiting_;
    std::vector<std::string> answered_;
    std::size_t itemLines_ = 0;
};

// Reads the tree from in line by line through walk and calls each(folder, line) with every item line
// as soon as it is read, once for each folder it belongs to. Stops at the end of in, or as soon as each
// returns false.
void walkItemLines(std::istream& in, ItemLineWalk& walk,
                   const std::function<bool(const std::string& folder, const std::string& line)>& each);
