#pragma once

#include "format/cataloguenumbers.h"
#include "format/menucatalogues.h"
#include "format/numberafter.h"
#include "format/registryentry.h"
#include "format/treesnapshot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The record of each item of a tree as the outline names it (MenuCatalogues::namedView), looked up
// once however often the item stands in the menu and however many walks ask: kept by the item's
// identifier number as the catalogues' number of its record, four bytes an identifier of the tree.
class ItemRecords {
public:
    ItemRecords(const TreeSnapshot& tree, const MenuCatalogues& catalogues)
        : tree_(tree), catalogues_(catalogues), numbers_(catalogues), found_(tree.idCount(), kUnasked),
          root_(tree.idNumber(rootFolder)) {}

    // Looks every identifier of the tree up at once, in their order: the lookups do not wait on each
    // other as a walk's do, and a tree's identifiers, numbered in the order they are first named, mostly
    // stand in the order of the catalogues' records, so most are found right after the one before.
    void lookUpAll() {
        for (std::size_t id = 0; id < found_.size(); ++id) {
            if (found_[id] == kUnasked)
                found_[id] = numberOf(id);
        }
    }
    // The record of the item with identifier number id; its name holds while the catalogues stay
    // loaded.
    std::optional<RegistryView> of(std::size_t id) {
        std::uint32_t& found = found_[id];
        if (found == kUnasked)
            found = numberOf(id);
        if (found == kNowhere)
            return std::nullopt;
        if (found == kRoot)
            return catalogues_.namedView(rootFolder);
        RegistryRecordView record = numbers_.record(found);
        return RegistryView{record.name, record.type};
    }

private:
    static constexpr std::uint32_t kUnasked = CatalogueNumbers::npos;
    static constexpr std::uint32_t kNowhere = kUnasked - 1; // no catalogue knows it
    static constexpr std::uint32_t kRoot = kUnasked - 2;    // named by its own record
    std::uint32_t numberOf(std::size_t id) {
        if (id == root_)
            return kRoot;
        const std::string_view text = tree_.idText(id);
        std::uint32_t number = numberAfterIfSame(numbers_, last_, text);
        if (number == CatalogueNumbers::npos)
            number = numbers_.find(text);
        // Nothing is inserted into the numbers, so whatever they find is a catalogue's record.
        if (number == CatalogueNumbers::npos)
            return kNowhere;
        return last_ = number;
    }

    const TreeSnapshot& tree_;
    const MenuCatalogues& catalogues_;
    const CatalogueNumbers numbers_;
    std::vector<std::uint32_t> found_; // by identifier number: its record's number, or a mark above
    std::size_t root_;
    std::uint32_t last_ = CatalogueNumbers::npos; // the record found last, after which the next is looked for
};
