#pragma once

#include "identifierhash.h"
#include "idnumbers.h"
#include "menucatalogues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Identifiers of the whole menu numbered 0, 1, 2 ..., for the readers of all of it: numbers
// 0 .. catalogued() - 1 are the catalogues' records that are the first of their identifier in listing
// order (the one a listing finds), in listing order; every other identifier follows in the order it is
// first met. A catalogued identifier is found through the catalogues' own index and numbered by where
// its record stands, so the hundreds of thousands of records are never hashed into a table again;
// only the identifiers no catalogue holds go into a table of their own. The catalogues must stay as
// they are while the numbers live.
class CatalogueNumbers {
public:
    static constexpr std::uint32_t npos = IdNumbers::npos;
    using Hash = std::uint64_t;

    // Numbers nothing but what is inserted.
    CatalogueNumbers() = default;
    // Numbers the records of catalogues first.
    explicit CatalogueNumbers(const MenuCatalogues& catalogues);

    // How many numbers the catalogues' records take.
    std::size_t catalogued() const { return catalogued_; }
    // Calls each(number, record) for every number below catalogued(), in turn, with the record it is.
    template <typename Each> void eachCatalogued(Each&& each) const;

    static Hash hashOf(std::string_view id) { return identifierHash(id); }
    // The number of id, npos when it was never met.
    std::uint32_t find(std::string_view id) const { return find(id, hashOf(id)); }
    std::uint32_t find(std::string_view id, Hash hash) const;
    // The number of id when a catalogue holds it, else npos. It reads only the catalogues, which do not
    // change while the numbers live, so other threads may ask it while one inserts.
    std::uint32_t findCatalogued(std::string_view id, Hash hash) const;
    // The number of id and whether it is new; a new id is kept as a view when lasting (its bytes stay
    // where they are while the numbers live), else copied.
    std::pair<std::uint32_t, bool> insert(std::string_view id, bool lasting) {
        return insert(id, hashOf(id), lasting);
    }
    std::pair<std::uint32_t, bool> insert(std::string_view id, Hash hash, bool lasting);
    // Inserts ids[0 .. count) in turn, as insert does, setting numbers[k] to the number of ids[k].
    void insertAll(const std::string_view* ids, std::size_t count, bool lasting, std::uint32_t* numbers);
    // As IdNumbers': room for count more identifiers no catalogue holds, and a hint that lookups of
    // these hashes follow.
    void roomFor(std::size_t count) { others_.roomFor(count); }
    void prefetch(const Hash* hashes, std::size_t count) const;

    // The identifier numbered number, valid while the numbers and the catalogues live. Inline, as the
    // readers of the whole menu ask it for nearly every identifier of the tree, to find it in turn.
    std::string_view operator[](std::uint32_t number) const {
        if (number >= catalogued_)
            return others_[static_cast<std::uint32_t>(number - catalogued_)];
        const Numbered& catalogue = holding(number);
        const std::size_t k = number - catalogue.first;
        return catalogue.records->uuid(catalogue.numberOf.empty() ? k : catalogue.recordOf[k]);
    }
    // The record numbered number, a number below catalogued(), seen in place while the catalogues stay.
    RegistryRecordView record(std::uint32_t number) const;
    std::size_t size() const { return catalogued_ + others_.size(); }

private:
    // Where one catalogue's numbers start, and, when some of its records are not the first of their
    // identifier, which record each of its numbers is and the other way round.
    struct Numbered {
        const RegistryRecords* records = nullptr;
        std::uint32_t first = 0;
        std::vector<std::uint32_t>
            recordOf; // by number less first; empty when every record counts, as numberOf
        std::vector<std::uint32_t> numberOf; // by record, npos for one that does not count
    };
    // The records of catalogue at that an earlier record, there or in an earlier catalogue, shadows.
    std::vector<bool> shadowedIn(std::size_t at) const;
    static std::uint32_t fromIndex(const Numbered& catalogue, std::size_t record);
    // The catalogue whose numbers hold number, a number below catalogued().
    const Numbered& holding(std::uint32_t number) const {
        std::size_t at = count_ - 1;
        while (number < catalogues_[at].first)
            --at;
        return catalogues_[at];
    }

    std::array<Numbered, 4> catalogues_;
    std::size_t count_ = 0; // of catalogues_ in use
    std::size_t catalogued_ = 0;
    IdNumbers others_; // the identifiers no catalogue holds, numbered from catalogued_
};

template <typename Each> void CatalogueNumbers::eachCatalogued(Each&& each) const {
    for (std::size_t at = 0; at < count_; ++at) {
        const Numbered& catalogue = catalogues_[at];
        if (catalogue.numberOf.empty()) {
            for (std::size_t k = 0; k < catalogue.records->size(); ++k)
                each(static_cast<std::uint32_t>(catalogue.first + k), (*catalogue.records)[k]);
            continue;
        }
        for (std::size_t k = 0; k < catalogue.recordOf.size(); ++k)
            each(static_cast<std::uint32_t>(catalogue.first + k),
                 (*catalogue.records)[catalogue.recordOf[k]]);
    }
}
