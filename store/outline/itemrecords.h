#pragma once

#include "format/menucatalogues.h"
#include "format/registryentry.h"
#include "format/treesnapshot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The record of each item of a tree as the outline names it (MenuCatalogues::namedView), looked up
// once however often the item stands in the menu and however many walks ask: kept by the item's
// identifier number as where the catalogues hold it, four bytes an identifier of the tree.
class ItemRecords {
public:
    ItemRecords(const TreeSnapshot& tree, const MenuCatalogues& catalogues)
        : tree_(tree), catalogues_(catalogues), places_(tree.idCount(), kUnasked),
          root_(tree.idNumber(rootFolder)) {}

    // Looks every identifier of the tree up at once, in their order: the lookups do not wait on each
    // other as a walk's do, and a tree's identifiers mostly stand in the order of the catalogues'
    // records, so most of what they look at is at hand.
    void lookUpAll() {
        for (std::size_t id = 0; id < places_.size(); ++id) {
            if (places_[id] == kUnasked)
                places_[id] = placeOf(id);
        }
    }
    // The record of the item with identifier number id; its name holds while the catalogues stay
    // loaded.
    std::optional<RegistryView> of(std::size_t id) {
        std::uint32_t& place = places_[id];
        if (place == kUnasked)
            place = placeOf(id);
        if (place == kNowhere || place == kFarOut)
            return place == kNowhere ? std::nullopt : catalogues_.namedView(tree_.idText(id));
        RegistryRecordView found =
            catalogues_.inListingOrder()[place >> kRecordBits]->entries[place & kRecordMask];
        return RegistryView{found.name, found.type};
    }

private:
    // A place: the catalogue's number in listing order in the top two bits, the record's below.
    static constexpr unsigned kRecordBits = 30;
    static constexpr std::uint32_t kRecordMask = (1u << kRecordBits) - 1;
    static constexpr std::uint32_t kUnasked = static_cast<std::uint32_t>(-1);
    static constexpr std::uint32_t kNowhere = kUnasked - 1; // no catalogue knows it
    static constexpr std::uint32_t kFarOut = kUnasked - 2;  // the root, or a record past kRecordMask
    std::uint32_t placeOf(std::size_t id) const {
        std::size_t catalogue = 0;
        std::size_t record = 0;
        if (id == root_)
            return kFarOut;
        if (!catalogues_.listingPlace(tree_.idText(id), catalogue, record))
            return kNowhere;
        // A record so far on that its place would read as one of the marks above is asked each time.
        if (record > kRecordMask - 3)
            return kFarOut;
        return (static_cast<std::uint32_t>(catalogue) << kRecordBits) | static_cast<std::uint32_t>(record);
    }

    const TreeSnapshot& tree_;
    const MenuCatalogues& catalogues_;
    std::vector<std::uint32_t> places_;
    std::size_t root_;
};
