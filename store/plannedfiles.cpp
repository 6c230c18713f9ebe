/*
 * Snapshots the states of the tree and four catalogues, then compares a store against them.
 */
#include "plannedfiles.h"

#include "menustore.h"

PlannedFiles::PlannedFiles(const MenuStore& store, const safefile::FileState& tree)
    : tree_(tree), catalogues_(cataloguesOf(store)) {}

bool PlannedFiles::stillThere(const MenuStore& store) const {
    return safefile::stateOf(store.menuTreePath) == tree_ && cataloguesOf(store) == catalogues_;
}

// Keep this order fixed: stillThere compares the two vectors position by position, so a swap would
// look like a change.
std::vector<safefile::FileState> PlannedFiles::cataloguesOf(const MenuStore& store) {
    std::vector<safefile::FileState> states;
    for (const AppRegistry* registry : {store.installedDB.get(), store.cardRegistry.get(),
                                        store.sysRegistry.get(), store.userRegistry.get()})
        states.push_back(registry->loadedFrom());
    return states;
}
