#include "appregistry.h"

#include "durable/fileproblems.h"
#include "durable/readfile.h"
#include "durable/storelog.h"
#include "identifierhash.h"
#include "registryreader.h"

#include <algorithm>
#include <istream>
#include <ostream>

AppRegistry::AppRegistry(const std::string& filePath) : path(filePath) {
    load();
}

void AppRegistry::load() {
    count = 0;
    entries.clear();
    autoRun.clear();
    std::ostream& log = storeLog();
    safefile::ReadResult read = safefile::readFile(
        path,
        [&](std::istream& in) {
            log << "Reading " << path;
            // readFile has taken the open file's state: its size bounds what its records hold. A
            // sparse giant asks for no more than a real file might; beyond that the arena grows.
            constexpr off_t kMostReserved = off_t(1) << 30;
            if (loaded_.size > 0)
                entries.reserveFor(static_cast<std::size_t>(std::min(loaded_.size, kMostReserved)));
            readRegistry(*in.rdbuf(), entries, autoRun, log);
            log << "ok\n";
        },
        loaded_);
    if (read == safefile::ReadResult::Missing)
        log << "Open " << path << " failed.\n";
    readable = read == safefile::ReadResult::Read;
    problem.clear();
    if (read == safefile::ReadResult::Missing)
        problem = safefile::openProblem(path);
    else if (read == safefile::ReadResult::Failed)
        problem = "a read error cut it short";
    // The file may have come or gone between the open and the question; it still was not read.
    if (!readable && problem.empty())
        problem = "it could not be opened";
    count = static_cast<int>(entries.size());
    empty = count == 0 ? 1 : 0;
    entries.index();
}

bool AppRegistry::refresh() {
    if (safefile::stateOf(path) == loaded_)
        return false;
    load();
    return true;
}

bool AppRegistry::find(const std::string& uuid, RegistryEntry& entry) const {
    if (empty == 1)
        return false;
    std::size_t first = entries.firstOf(uuid);
    if (first == RegistryRecords::npos)
        return false;
    RegistryRecordView found = entries[first];
    entry.uuid.assign(found.uuid);
    entry.name.assign(found.name);
    entry.type = found.type;
    return true;
}

std::optional<RegistryView> AppRegistry::lookup(std::string_view uuid) const {
    return lookup(uuid, identifierHash(uuid));
}

std::optional<RegistryView> AppRegistry::lookup(std::string_view uuid, std::uint64_t hash) const {
    if (empty == 1)
        return std::nullopt;
    std::size_t first = entries.firstOf(uuid, hash);
    if (first == RegistryRecords::npos)
        return std::nullopt;
    RegistryRecordView found = entries[first];
    return RegistryView{found.name, found.type};
}
