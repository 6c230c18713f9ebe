#pragma once

#include "idnumbers.h"
#include "menucatalogues.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// How many records the four catalogues hold together.
inline std::size_t catalogueRecordCount(const MenuCatalogues& catalogues) {
    std::size_t records = 0;
    for (const AppRegistry* registry : catalogues.inListingOrder())
        records += registry->entries.size();
    return records;
}

// Numbers every record's identifier in ids, in listing order, as views of the catalogues' own text
// (which must outlive ids), a few hundred together so that their misses in the table overlap. fresh
// (number, record) hears each record that gave its identifier its number: the first record of each, the
// one a listing's lookup finds, so a reader can name the number from it and never look it up again.
template <typename Fresh>
void numberCatalogueRecords(const MenuCatalogues& catalogues, IdNumbers& ids, Fresh&& fresh) {
    constexpr std::size_t kTogether = 256;
    std::vector<std::string_view> batch;
    std::vector<std::uint32_t> numbers;
    for (const AppRegistry* registry : catalogues.inListingOrder()) {
        const RegistryRecords& held = registry->entries;
        for (std::size_t first = 0; first < held.size(); first += kTogether) {
            const std::size_t end = std::min(held.size(), first + kTogether);
            batch.clear();
            for (std::size_t k = first; k < end; ++k)
                batch.push_back(held[k].uuid);
            numbers.resize(batch.size());
            std::size_t next = ids.size(); // the number the next new identifier gets
            ids.insertAll(batch.data(), batch.size(), true, numbers.data());
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                if (numbers[k] != next)
                    continue;
                ++next;
                fresh(numbers[k], held[first + k]);
            }
        }
    }
}
