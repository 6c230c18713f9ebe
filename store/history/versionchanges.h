#pragma once

#include "format/registryentry.h"
#include "format/treesections.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The menu as one version holds it: its folders with their items, in the order of the tree, and the
// records of UserRegistry (where the folders users make are named).
struct MenuState {
    std::vector<TreeSection> sections;
    std::vector<RegistryEntry> records;
};

// One thing a change did to the menu, in the names a person knows it by.
struct VersionChange {
    enum class Kind {
        Moved,        // item left folder `from` for folder `to` (the same folder: it moved within it)
        Added,        // item came into folder `to` from nowhere in the menu
        Removed,      // item left folder `from` and went nowhere in the menu
        MadeFolder,   // folder item is new, in folder `to` (empty when no folder holds it)
        RenamedFolder // folder item is called name now and was called oldName
    };
    Kind kind = Kind::Added;
    std::string item;         // the item's identifier
    std::string name;         // its name as the listings give it; its identifier when nothing names it
    std::string oldName;      // RenamedFolder: its name before
    std::string from;         // Moved, Removed: the folder it left
    std::string fromName;     // that folder's name before the change
    std::string to;           // Moved, Added, MadeFolder: the folder it went into
    std::string toName;       // that folder's name after the change
    std::size_t position = 0; // Moved, Added, MadeFolder: its position in `to` after the change
};

// Looks an identifier up in the catalogues a change does not write (InstalledDB, CardRegistry,
// SysRegistry, in the order the listings ask them); false when none knows it.
using SystemLookup = std::function<bool(const std::string& id, RegistryEntry& entry)>;

// What turned before into after: renamed folders first, then folder by folder in after's order each
// item that came in or changed its place there, in the order of its new positions (a folder made there
// is said as made, not as added), then what left the menu, folder by folder in before's order, and last
// the folders made that no folder holds. An item
// that left one folder and came into another moved. Within a folder, the items that kept their order
// are all but the fewest that must have moved; those are said as moved within it. An item that
// stands twice in a folder keeps the occurrence that stays beside the neighbours it kept. Pure: no I/O.
std::vector<VersionChange> changesBetween(const MenuState& before, const MenuState& after,
                                          const SystemLookup& system);
