/*
 * Answers what a menu identifier is called and what type it has by asking the catalogues in a
 * fixed order. The listing lookups all come down to listingPlace, where the first catalogue that
 * holds the identifier wins, and the named ones answer for the root before that. Only pointers are
 * kept, so each call sees the catalogues as they are at that moment.
 */
#include "menucatalogues.h"

#include "identifierhash.h"

MenuCatalogues::MenuCatalogues(const AppRegistry& installedDB, const AppRegistry& cardRegistry,
                               const AppRegistry& sysRegistry, const AppRegistry& userRegistry)
    : listing_{&installedDB, &cardRegistry, &sysRegistry, &userRegistry}, sysRegistry_(&sysRegistry),
      userRegistry_(&userRegistry) {}

bool MenuCatalogues::listingEntry(const std::string& id, RegistryEntry& entry) const {
    std::optional<RegistryView> found = listingView(id);
    if (!found)
        return false;
    entry.uuid = id;
    entry.name.assign(found->name);
    entry.type = found->type;
    return true;
}

bool MenuCatalogues::currentFolderEntry(const std::string& id, RegistryEntry& entry) const {
    if (id == rootFolder) {
        entry = rootEntry();
        return true;
    }
    // When both know id, sysRegistry wins. A folder that only installedDB or cardRegistry holds is
    // not found here, though a listing finds it.
    return sysRegistry_->find(id, entry) || userRegistry_->find(id, entry);
}

bool MenuCatalogues::namedEntry(const std::string& id, RegistryEntry& entry) const {
    if (id == rootFolder) {
        entry = rootEntry();
        return true;
    }
    return listingEntry(id, entry);
}

std::optional<RegistryView> MenuCatalogues::listingView(std::string_view id) const {
    std::size_t catalogue = 0;
    std::size_t record = 0;
    if (!listingPlace(id, catalogue, record))
        return std::nullopt;
    RegistryRecordView found = listing_[catalogue]->entries[record];
    return RegistryView{found.name, found.type};
}

bool MenuCatalogues::listingPlace(std::string_view id, std::size_t& catalogue, std::size_t& record) const {
    // Hashed once, as the same hash serves each catalogue asked.
    const std::uint64_t hash = identifierHash(id);
    for (catalogue = 0; catalogue < listing_.size(); ++catalogue) {
        // A catalogue whose last load stored no record knows nothing, whatever it held before.
        if (listing_[catalogue]->empty == 1)
            continue;
        record = listing_[catalogue]->entries.firstOf(id, hash);
        if (record != RegistryRecords::npos)
            return true;
    }
    // By now catalogue has run to 4, and record is npos or as the caller gave it: neither is a
    // place to read.
    return false;
}

std::optional<RegistryView> MenuCatalogues::namedView(std::string_view id) const {
    if (id == rootFolder)
        return RegistryView{rootFolderName, RegistryEntry::kFolderType};
    return listingView(id);
}

std::string MenuCatalogues::folderName(const std::string& id) const {
    std::optional<RegistryView> found = namedView(id);
    return found ? std::string(found->name) : std::string();
}

RegistryEntry MenuCatalogues::rootEntry() {
    return {rootFolder, rootFolderName, 1};
}

std::vector<std::string> MenuCatalogues::unreadable() const {
    std::vector<std::string> paths;
    for (const AppRegistry* registry : listing_) {
        // Lookups do not ask this flag: listingPlace skips a catalogue by empty alone, so one
        // named here may still answer.
        if (!registry->readable)
            paths.push_back(registry->path);
    }
    return paths;
}
