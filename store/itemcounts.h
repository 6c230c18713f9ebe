#pragma once

#include <cstddef>
#include <string>
#include <vector>

class MenuStore;

// How many items the folders of a removal or a move hold, for a caller's checks and messages before
// it asks for the change (which checks again under the writers' lock, against the folders as they
// are then).
struct ItemCounts {
    std::size_t source = 0;      // the items of the folder the items leave
    std::size_t destination = 0; // the items of the folder they go to, as it is now
};

// Counts source's and destination's items (the same folder may be both) from one read of the tree,
// logged as reading source's items is; false with why when the tree cannot be read to its end.
bool countItems(const MenuStore& store, const std::string& source, const std::string& destination,
                ItemCounts& counts, std::string& why);

// Whether a destination of destinationCount items will have position at (-1, the end, always) once
// the items at positions have left source, which may be destination itself; holds gets how many
// items it will hold then.
bool placeAfterMove(std::size_t destinationCount, const std::string& source,
                    const std::vector<int>& positions, const std::string& destination, int at,
                    std::size_t& holds);
