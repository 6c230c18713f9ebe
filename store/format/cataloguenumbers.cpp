#include "cataloguenumbers.h"

CatalogueNumbers::CatalogueNumbers(const MenuCatalogues& catalogues) {
    for (const AppRegistry* registry : catalogues.inListingOrder()) {
        Numbered& catalogue = catalogues_[count_++];
        catalogue.records = &registry->entries;
        catalogue.first = static_cast<std::uint32_t>(catalogued_);
        const std::vector<bool> shadowed = shadowedIn(count_ - 1);
        if (shadowed.empty()) {
            catalogued_ += catalogue.records->size();
            continue;
        }
        catalogue.numberOf.assign(catalogue.records->size(), npos);
        for (std::size_t k = 0; k < shadowed.size(); ++k) {
            if (shadowed[k])
                continue;
            catalogue.numberOf[k] = static_cast<std::uint32_t>(catalogue.recordOf.size());
            catalogue.recordOf.push_back(static_cast<std::uint32_t>(k));
        }
        catalogued_ += catalogue.recordOf.size();
    }
}

std::vector<bool> CatalogueNumbers::shadowedIn(std::size_t at) const {
    const RegistryRecords& records = *catalogues_[at].records;
    std::vector<bool> shadowed;
    auto shadow = [&](std::size_t record) {
        if (shadowed.empty())
            shadowed.resize(records.size());
        shadowed[record] = true;
    };
    // Repeats within the catalogue: the index keeps one identifier per first record, so counting what
    // it holds says whether there are any before looking at a record.
    if (records.distinct() != records.size()) {
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (records.firstOf(records[k].uuid) != k)
                shadow(k);
        }
    }
    // Identifiers an earlier catalogue holds: the smaller of the two is looked up in the other.
    for (std::size_t before = 0; before < at; ++before) {
        const RegistryRecords& earlier = *catalogues_[before].records;
        if (earlier.size() <= records.size()) {
            for (std::size_t k = 0; k < earlier.size(); ++k) {
                std::size_t record = records.firstOf(earlier[k].uuid);
                if (record != RegistryRecords::npos)
                    shadow(record);
            }
        } else {
            for (std::size_t k = 0; k < records.size(); ++k) {
                if (earlier.firstOf(records[k].uuid) != RegistryRecords::npos)
                    shadow(k);
            }
        }
    }
    return shadowed;
}

std::uint32_t CatalogueNumbers::fromIndex(const Numbered& catalogue, std::size_t record) {
    // The first catalogue in listing order that holds an identifier finds its first record there,
    // which is the one numbered.
    if (catalogue.numberOf.empty())
        return static_cast<std::uint32_t>(catalogue.first + record);
    return catalogue.first + catalogue.numberOf[record];
}

std::uint32_t CatalogueNumbers::findCatalogued(std::string_view id, Hash hash) const {
    for (std::size_t at = 0; at < count_; ++at) {
        std::size_t record = catalogues_[at].records->firstOf(id, hash);
        if (record != RegistryRecords::npos)
            return fromIndex(catalogues_[at], record);
    }
    return npos;
}

std::uint32_t CatalogueNumbers::find(std::string_view id, Hash hash) const {
    if (std::uint32_t number = findCatalogued(id, hash); number != npos)
        return number;
    std::uint32_t other = others_.find(id, static_cast<std::uint32_t>(hash));
    return other == npos ? npos : static_cast<std::uint32_t>(catalogued_ + other);
}

std::pair<std::uint32_t, bool> CatalogueNumbers::insert(std::string_view id, Hash hash, bool lasting) {
    for (std::size_t at = 0; at < count_; ++at) {
        std::size_t record = catalogues_[at].records->firstOf(id, hash);
        if (record != RegistryRecords::npos)
            return {fromIndex(catalogues_[at], record), false};
    }
    // The low half of the catalogues' hash serves the table of the others as well as its own would.
    auto [other, fresh] = others_.insert(id, static_cast<std::uint32_t>(hash), lasting);
    return {static_cast<std::uint32_t>(catalogued_ + other), fresh};
}

void CatalogueNumbers::insertAll(const std::string_view* ids, std::size_t count, bool lasting,
                                 std::uint32_t* numbers) {
    std::vector<Hash> hashes(count);
    for (std::size_t k = 0; k < count; ++k)
        hashes[k] = hashOf(ids[k]);
    roomFor(count);
    prefetch(hashes.data(), count);
    for (std::size_t k = 0; k < count; ++k)
        numbers[k] = insert(ids[k], hashes[k], lasting).first;
}

void CatalogueNumbers::prefetch(const Hash* hashes, std::size_t count) const {
    // A stage at a time over all hashes, so that the misses of one stage overlap, as IdNumbers does;
    // only for the catalogues too large to stay in the cache, as the rest answer without a miss. The
    // table of the others is left to its misses: a menu holds few identifiers no catalogue knows.
    constexpr std::size_t kCached = 16 * 1024;
    for (std::size_t at = 0; at < count_; ++at) {
        const RegistryRecords& records = *catalogues_[at].records;
        if (records.size() < kCached)
            continue;
        records.prefetch(hashes, count);
    }
}

RegistryRecordView CatalogueNumbers::record(std::uint32_t number) const {
    const Numbered& catalogue = holding(number);
    std::size_t k = number - catalogue.first;
    return (*catalogue.records)[catalogue.numberOf.empty() ? k : catalogue.recordOf[k]];
}
