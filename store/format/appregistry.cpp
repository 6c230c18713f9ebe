#include "appregistry.h"

#include "durable/fileproblems.h"
#include "durable/readfile.h"
#include "durable/storelog.h"
#include "registryreader.h"

#include <istream>
#include <ostream>

AppRegistry::AppRegistry(const std::string& filePath) : path(filePath) {
    load();
}

void AppRegistry::load() {
    count = 0;
    entries.clear();
    autoRun.clear();
    firstByUuid_.clear();
    std::ostream& log = storeLog();
    safefile::ReadResult read = safefile::readFile(
        path,
        [&](std::istream& in) {
            log << "Reading " << path;
            readRegistry(in, entries, autoRun, log);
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
    // emplace keeps an existing key, so a repeated identifier keeps pointing at its first record.
    firstByUuid_.reserve(entries.size());
    for (int i = 0; i < count; ++i)
        firstByUuid_.emplace(entries[static_cast<std::size_t>(i)].uuid, i);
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
    auto it = firstByUuid_.find(uuid);
    if (it == firstByUuid_.end())
        return false;
    const RegistryEntry& found = entries[static_cast<std::size_t>(it->second)];
    entry.uuid = found.uuid;
    entry.name = found.name;
    entry.type = found.type;
    return true;
}

std::optional<RegistryView> AppRegistry::lookup(std::string_view uuid) const {
    if (empty == 1)
        return std::nullopt;
    auto it = firstByUuid_.find(std::string(uuid));
    if (it == firstByUuid_.end())
        return std::nullopt;
    const RegistryEntry& found = entries[static_cast<std::size_t>(it->second)];
    return RegistryView{found.name, found.type};
}
