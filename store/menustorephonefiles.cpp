/*
 * Pairs the menu tree and the four catalogues with their current paths and layout entries; the
 * tree has no catalogue object, so its last field is null.
 */
#include "menustore.h"

std::vector<MenuStore::PhoneFile> MenuStore::phoneFiles() const {
    return {{phonefile::kMenuTree, menuTreePath, &layout.menuTree, nullptr},
            {phonefile::kUserRegistry, userRegistry->path, &layout.userRegistry, userRegistry.get()},
            {phonefile::kSysRegistry, sysRegistry->path, &layout.sysRegistry, sysRegistry.get()},
            {phonefile::kInstalledDB, installedDB->path, &layout.installedDB, installedDB.get()},
            {phonefile::kCardRegistry, cardRegistry->path, &layout.cardRegistry, cardRegistry.get()}};
}
