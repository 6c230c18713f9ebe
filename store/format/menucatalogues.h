#pragma once

#include "appregistry.h"
#include "registryentry.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Identifier of the root of the phone's menu tree, and the name it is shown by (no catalogue holds
// it). Inline, so that tables built at start-up in other files can use them.
inline const std::string rootFolder = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
inline const std::string rootFolderName = "Main Menu";

// Text given to an item that no catalogue knows.
inline const std::string noDataName = "<<< No data >>>";

// The four catalogues as every reader of the menu asks them: which one answers for an identifier, in
// which order they are asked, and what the root is called. A view: the catalogues stay where they are
// and must outlive it; copying it is cheap.
class MenuCatalogues {
public:
    MenuCatalogues(const AppRegistry& installedDB, const AppRegistry& cardRegistry,
                   const AppRegistry& sysRegistry, const AppRegistry& userRegistry);

    // The four in the order a listing asks them: installedDB, cardRegistry, sysRegistry, userRegistry.
    const std::array<const AppRegistry*, 4>& inListingOrder() const { return listing_; }

    // The record of id as the listings see it: the first catalogue in listing order that knows it.
    // False, with entry untouched, when none does.
    bool listingEntry(const std::string& id, RegistryEntry& entry) const;
    // The record of id as the current folder: the root's own record for the root, else the first of
    // sysRegistry and userRegistry that knows it. False, with entry untouched, when neither does.
    bool currentFolderEntry(const std::string& id, RegistryEntry& entry) const;
    // The record a folder is named by in messages and in the check: the root's own record for the
    // root, else the listings' record. False, with entry untouched, when no catalogue knows id.
    bool namedEntry(const std::string& id, RegistryEntry& entry) const;
    // listingEntry and namedEntry seen in place, for readers that only look at a record.
    std::optional<RegistryView> listingView(std::string_view id) const;
    std::optional<RegistryView> namedView(std::string_view id) const;
    // Where listingView finds id: the catalogue's place in listing order (inListingOrder) and the
    // record's number in its entries. False when no catalogue knows id.
    bool listingPlace(std::string_view id, std::size_t& catalogue, std::size_t& record) const;
    // The name namedEntry gives id; empty when no catalogue knows it.
    std::string folderName(const std::string& id) const;

    // The root's record: its identifier, its name and type 1 (a folder).
    static RegistryEntry rootEntry();

    // The applications the phone starts itself (SysRegistry's "[AutoRun]" section), which need no
    // menu folder.
    const std::vector<std::string>& autoRun() const { return sysRegistry_->autoRun; }

    // The paths of the catalogues whose file could not be read to its end, in listing order.
    std::vector<std::string> unreadable() const;

private:
    std::array<const AppRegistry*, 4> listing_;
    const AppRegistry* sysRegistry_;
    const AppRegistry* userRegistry_;
};
