/*
 * Finds numbers for gathered identifiers before the reader needs them, betting that the tree lists
 * them in the catalogues' order: a right guess costs one comparison and no hash. The results land
 * in arrays parallel to the identifiers.
 */
#include "sectiongathering.h"

namespace sectiongathering {

namespace {

// The catalogues' number of id, tried first as the one right after `after`; hash is set when it is
// looked up.
std::uint32_t catalogued(const CatalogueNumbers& ids, std::uint32_t after, std::string_view id,
                         CatalogueNumbers::Hash& hash) {
    const std::uint32_t next = after + 1; // npos + 1 is 0
    if (next < ids.catalogued() && ids[next] == id)
        return next;
    hash = CatalogueNumbers::hashOf(id);
    return ids.findCatalogued(id, hash);
}

} // namespace

void lookUpCatalogued(const CatalogueNumbers& ids, GatheredLines<CatalogueNumbers::Hash>& gathered) {
    gathered.numbers.assign(gathered.ids.size(), CatalogueNumbers::npos);
    gathered.hashes.resize(gathered.ids.size());
    std::uint32_t lastHeader = CatalogueNumbers::npos;
    std::uint32_t lastItem = CatalogueNumbers::npos;
    for (const Gathered& mark : gathered.marks) {
        // Headers and items each follow a run of their own: after header 5 and items 40 and 41,
        // the next header tries 6 and the next item 42.
        std::uint32_t& last = mark.itemLine == 0 ? lastHeader : lastItem;
        for (std::uint32_t k = mark.first; k < mark.first + mark.count; ++k) {
            const std::uint32_t number = catalogued(ids, last, gathered.ids[k], gathered.hashes[k]);
            // A miss leaves the run where it was, so the next identifier of that kind tries the
            // same number again.
            if (number != CatalogueNumbers::npos)
                last = gathered.numbers[k] = number;
        }
    }
}

void lookUpCatalogued(const IdNumbers&, GatheredLines<IdNumbers::Hash>& gathered) {
    gathered.numbers.assign(gathered.ids.size(), IdNumbers::npos);
    gathered.hashes.resize(gathered.ids.size());
    for (std::size_t k = 0; k < gathered.ids.size(); ++k)
        gathered.hashes[k] = IdNumbers::hashOf(gathered.ids[k]);
}

} // namespace sectiongathering
