#pragma once

#include "sectionline.h"
#include "seenheaders.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The rule that gives each folder of the menu tree its item line: the first item line after the
// folder's first header, even when other headers stand between them (so a folder without an item line
// of its own takes the next section's). A later header of the same folder starts nothing new. Fed the
// tree's lines in order, the walk says which folders each item line belongs to; the listings, the
// writers and the check all follow it, so each shows and changes the same line.
class ItemLineWalk {
public:
    // The view by reference: passed by value through std::function it is stored and read back in
    // pieces of different sizes, which stalls the processor on every header.
    using Wanted = std::function<bool(const std::string_view& folder)>;

    // Follows every folder of the tree.
    ItemLineWalk() = default;
    // Follows only the folders wanted says yes to.
    explicit ItemLineWalk(Wanted wanted);
    // Follows folder alone, the listing's walk: until folder's header, no other line matters.
    explicit ItemLineWalk(std::string folder);

    // Takes the next line of the tree, whose kind classify gave. For an item line, the folders it
    // belongs to, in the order of their first headers; for any other line, none.
    const std::vector<std::string>& take(std::string_view line, sectionline::Kind kind) {
        // Here, not in the .cpp: a walk takes every line of the tree, and most answer nothing.
        if (kind == sectionline::Kind::Header) {
            std::string_view folder = sectionline::headerId(line);
            if (follows(folder))
                follow(folder);
        } else if (kind == sectionline::Kind::Items) {
            ++itemLines_;
            if (!waiting_.empty())
                return answer();
        }
        return none_;
    }

    // The folders whose header was read and that no item line has answered yet.
    const std::vector<std::string>& waiting() const { return waiting_; }
    // How many item lines the walk was given so far: the number of the last one, counting from 1.
    std::size_t itemLines() const { return itemLines_; }

    // When the walk follows one folder and has not read its header yet, no other line can change
    // anything: the beginning of that header ("[" folder "]"), which a reader may skip to. Null once
    // the header was read, and for other walks.
    const std::string* awaitedHeader() const { return one_ && seen_.empty() ? &onlyHeader_ : nullptr; }

private:
    // Whether the walk follows the folder of a header.
    bool follows(std::string_view folder) const {
        if (one_)
            return folder == only_;
        return !wanted_ || wanted_(folder);
    }
    // Starts waiting for folder's item line, unless its header was read before.
    void follow(std::string_view folder);
    // The waiting folders, which the item line just taken answers.
    const std::vector<std::string>& answer();

    Wanted wanted_;
    bool one_ = false;
    std::string only_;
    std::string onlyHeader_;
    SeenHeaders seen_; // every folder whose header was read
    std::vector<std::string> waiting_;
    std::vector<std::string> answered_;
    std::vector<std::string> spare_; // emptied strings of answers given, kept for their room
    std::size_t itemLines_ = 0;
    const std::vector<std::string> none_{}; // what a line that answers nothing gives
};

class BlockLineReader;

// Reads the tree's lines through walk and calls each(folder, line) with every item line as soon as it
// is read, once for each folder it belongs to; line is a view that holds only during the call. Stops
// at the end of the lines, or as soon as each returns false: nothing is read past the block that holds
// the line it stopped at.
void walkItemLines(BlockLineReader& lines, ItemLineWalk& walk,
                   const std::function<bool(const std::string& folder, std::string_view line)>& each);
