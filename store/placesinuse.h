#pragma once

#include <string>
#include <vector>

class MenuStore;

// A file or folder a store uses, as it stands now.
struct PlaceInUse {
    const char* name; // the phone's name of the file, or "temp", "history"
    std::string path;
    bool folder; // a folder, not a file
    bool exists; // the file is there (a regular file), or the folder
};

// The places store uses in the order they have always been listed: the menu tree, UserRegistry,
// InstalledDB, SysRegistry and CardRegistry, then the temporary folder and the history folder.
std::vector<PlaceInUse> placesInUse(const MenuStore& store);
