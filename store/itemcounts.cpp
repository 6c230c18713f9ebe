/*
 * Counts the items of two folders in one read of the tree, and works out by arithmetic alone how
 * many items a move's destination will hold and whether the wished position fits.
 */
#include "itemcounts.h"

#include "durable/storelog.h"
#include "format/treepasses.h"
#include "format/treereader.h"
#include "menustore.h"
#include "menutreefile.h"

#include <istream>
#include <ostream>

bool countItems(const MenuStore& store, const std::string& source, const std::string& destination,
                ItemCounts& counts, std::string& why) {
    // Cleared first, so a read that fails before the counting leaves zeros and not the caller's
    // earlier counts.
    counts = {};
    std::ostream& log = storeLog();
    return readMenuTree(
        store,
        [&](std::istream& in) {
            log << "Reading " << store.menuTreePath;
            auto lines = findItemLines(in, {source, destination});
            auto itemsOf = [&lines](const std::string& folder) {
                auto found = lines.find(folder);
                return found == lines.end() ? std::size_t{0} : splitItemLine(found->second).size();
            };
            counts.source = itemsOf(source);
            counts.destination = source == destination ? counts.source : itemsOf(destination);
            // A dot per item read, as a listing of source logs them.
            logDots(log, counts.source);
            log << "ok\n";
        },
        why);
}

bool placeAfterMove(std::size_t destinationCount, const std::string& source,
                    const std::vector<int>& positions, const std::string& destination, int at,
                    std::size_t& holds) {
    // Moving inside one folder frees places, and a position given twice frees only one. With 5
    // items and positions 1, 1, 3, leaving is 2 and holds is 3, so at may be 0 to 3.
    const std::size_t leaving = source == destination ? distinctPositions(positions).size() : 0;
    // Guards the unsigned subtraction, which would wrap to a huge count if more positions were
    // given than there are items.
    holds = destinationCount >= leaving ? destinationCount - leaving : 0;
    return at == MenuStore::atEnd || (at >= 0 && static_cast<std::size_t>(at) <= holds);
}
