#pragma once

#include "cataloguenumbers.h"
#include "chunkedlines.h"
#include "idnumbers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

// One folder of the menu tree with its identifiers as numbers of the reader's IdNumbers.
struct NumberedSection {
    std::uint32_t folder = 0;
    // Its items: NumberedSections::items[itemsBegin .. itemsEnd), in line order. Folders that read the
    // same item line share the stretch.
    std::uint32_t itemsBegin = 0;
    std::uint32_t itemsEnd = 0;
    // Which item line of the tree it reads (1 for the first), 0 when no item line follows its header.
    std::size_t itemLine = 0;
    bool takesItems = true; // false for an item line with no "=", which holds no item and takes none

    bool hasItemLine() const { return itemLine != 0; }
    std::size_t size() const { return itemsEnd - itemsBegin; }
};

// Some folders of the tree, in the order of their first headers, and their items.
struct NumberedSections {
    std::vector<NumberedSection> sections;
    std::vector<std::uint32_t> items;

    const std::uint32_t* itemsOf(const NumberedSection& section) const {
        return items.data() + section.itemsBegin;
    }
};

// Reads the whole menu tree from in, as readTreeSections does, but numbers every identifier straight
// into ids and hands the folders out as numbers, a chunk's at a time: each(sections) hears every
// folder once, in the order of their first headers, with the item line a listing of it reads. Each
// identifier is numbered as it would be if each folder's identifier and then its items were inserted
// into ids in turn as the folder is handed out; an identifier new to ids is copied once. When each is
// called, ids numbers everything the folders handed out so far name; the sections are valid during
// the call only. Nothing is held per folder beyond a bit, and the folders still waiting for an item
// line. Returns the line feeds read, which a pass that rewrites the tree counts its lines by.
std::uint64_t readNumberedSections(std::istream& in, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each);

// The same with the numbers of the whole menu: an identifier a catalogue holds is looked up in the
// catalogues' index, and only the others are numbered anew.
std::uint64_t readNumberedSections(std::istream& in, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each);

class BlockLineReader;

// The same over lines, read to their end, as how says. On threads, each chunk is cut into lines and its
// identifiers hashed and looked up in the catalogues there, a few chunks ahead of the caller, which
// numbers the chunks in turn and hands their folders out; with none the caller does all of it, chunk
// after chunk. The folders and numbers are the same either way. The reads from an
// istream above take threads for a large tree (ChunkedReading::forRestOf).
std::uint64_t readNumberedSections(BlockLineReader& lines, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each,
                                   const ChunkedReading& how = {});
std::uint64_t readNumberedSections(BlockLineReader& lines, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each,
                                   const ChunkedReading& how = {});
