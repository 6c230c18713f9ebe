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
    const std::uint64_t hash = identifierHash(id);
    for (const AppRegistry* registry : listing_) {
        if (std::optional<RegistryView> found = registry->lookup(id, hash))
            return found;
    }
    return std::nullopt;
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
        if (!registry->readable)
            paths.push_back(registry->path);
    }
    return paths;
}
