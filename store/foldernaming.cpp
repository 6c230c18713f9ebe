/*
 * Answers two questions about a store's menu: which entries bear a name, sorted into folders and
 * others, and which folders hold the given identifiers, found in one pass over the tree's
 * sections.
 */
#include "foldernaming.h"

#include "format/treesections.h"
#include "menustore.h"
#include "menutreefile.h"

#include <algorithm>

NamedEntries entriesNamed(const MenuStore& store, const std::string& name,
                          const std::function<std::string(std::string_view)>& shownAs) {
    NamedEntries named;
    for (RegistryEntry& entry : store.entriesNamed(name, shownAs))
        (entry.isFolder() ? named.folders : named.others).push_back(std::move(entry));
    return named;
}

std::vector<std::vector<Holder>> holdersOf(const MenuStore& store, const std::vector<std::string>& ids) {
    // One list per id at the same index, so an id held nowhere keeps an empty list.
    std::vector<std::vector<Holder>> holders(ids.size());
    const MenuCatalogues menu = store.catalogues();
    std::string why;
    readMenuTreeSections(
        store,
        [&](const TreeSectionView& section) {
            for (std::size_t k = 0; k < ids.size(); ++k) {
                // find stops at the first match, so a section that lists an id twice adds its
                // folder once.
                if (std::find(section.items.begin(), section.items.end(), ids[k]) == section.items.end())
                    continue;
                std::string folder(section.folder);
                holders[k].push_back({folder, menu.folderName(folder)});
            }
        },
        why);
    return holders;
}
