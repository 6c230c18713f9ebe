/*
 * Keeps one fixed table that ties a catalogue's word to its title and its registry member, and
 * finds a row by that word.
 */
#include "menustore.h"

#include <algorithm>

const std::vector<MenuStore::CatalogueSource>& MenuStore::catalogueSources() {
    // Rows hold pointers to members, not registries, so one table serves every store; the "user"
    // row's title is null.
    static const std::vector<CatalogueSource> sources = {{"sys", "System Apps", &MenuStore::sysRegistry},
                                                         {"phone", "Phone Apps", &MenuStore::installedDB},
                                                         {"card", "Card Apps", &MenuStore::cardRegistry},
                                                         {"user", nullptr, &MenuStore::userRegistry}};
    return sources;
}

const MenuStore::CatalogueSource* MenuStore::catalogueSource(const std::string& word) {
    const std::vector<CatalogueSource>& sources = catalogueSources();
    auto found = std::find_if(sources.begin(), sources.end(),
                              [&word](const CatalogueSource& source) { return word == source.word; });
    // The pointer stays valid because the table is static; matching is exact, so "Sys" gives null.
    return found == sources.end() ? nullptr : &*found;
}
