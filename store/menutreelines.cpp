#include "menutreelines.h"

#include "format/menucatalogues.h"
#include "format/menuwalk.h"
#include "format/treesections.h"
#include "menustore.h"
#include "menutreefile.h"

#include <unordered_map>
#include <vector>

bool walkMenuTree(const MenuStore& store, const std::function<void(const MenuTreeLine&)>& each,
                  std::string& why) {
    // One read of the file for the whole tree: asking the store folder by folder would read it again
    // for every folder, which on a large tree costs far more than the walk.
    std::unordered_map<std::string, std::vector<std::string>> itemsOf;
    if (!readMenuTreeSections(
            store, [&itemsOf](const TreeSection& section) { itemsOf[section.folder] = section.items; }, why))
        return false;
    const MenuCatalogues catalogues = store.catalogues();
    each({0, MenuCatalogues::rootEntry(), false});
    RegistryEntry entry; // of the item the walk is at: isFolder looks it up, visit uses it
    menuwalk::walk(
        rootFolder,
        [&itemsOf](const std::string& folder) {
            auto found = itemsOf.find(folder);
            return found == itemsOf.end() ? std::vector<std::string>() : found->second;
        },
        [&](const std::string& id) {
            entry = {id, noDataName, 0};
            catalogues.listingEntry(id, entry);
            return entry.isFolder();
        },
        [&](const menuwalk::Step& step) {
            each({step.depth, entry, step.again});
        });
    return true;
}
