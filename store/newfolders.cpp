/*
 * Logs each new folder and joins all records into one string, so that change gets a single append;
 * ids must hold at least as many entries as names.
 */
#include "newfolders.h"

#include "durable/storelog.h"
#include "format/folderrecord.h"
#include "format/phonefiles.h"
#include "menuchange.h"

#include <ostream>

bool appendFolderRecords(MenuChange& change, const std::vector<std::string>& ids,
                         const std::vector<std::string>& names) {
    std::string records;
    for (std::size_t k = 0; k < names.size(); ++k) {
        storeLog() << "Creating folder " << names[k] << '\n';
        records += folderrecord::text(ids[k], names[k]);
    }
    return change.append(phonefile::kUserRegistry, records);
}
