/*
 * Takes a store's own file list, puts it in a fixed order by name and adds its two folders,
 * looking each path up on disk during the call. The result is a snapshot: nothing refreshes it
 * afterwards.
 */
#include "placesinuse.h"

#include "menustore.h"

std::vector<PlaceInUse> placesInUse(const MenuStore& store) {
    const std::vector<MenuStore::PhoneFile> files = store.phoneFiles();
    std::vector<PlaceInUse> places;
    // InstalledDB before SysRegistry, unlike the store's own order of its files.
    for (const char* name : {phonefile::kMenuTree, phonefile::kUserRegistry, phonefile::kInstalledDB,
                             phonefile::kSysRegistry, phonefile::kCardRegistry}) {
        // A name the store doesn't list adds no entry.
        for (const MenuStore::PhoneFile& file : files) {
            if (std::string(file.name) == name)
                places.push_back({file.name, file.path, false, PhoneLayout::fileIsThere(file.path)});
        }
    }
    for (auto [name, path] : {std::pair<const char*, std::string>{"temp", store.layout.tempDir.path},
                              {"history", store.versions.dir()}})
        places.push_back({name, path, true, PhoneLayout::folderExists(path)});
    return places;
}
