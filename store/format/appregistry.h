#pragma once

#include "durable/filestate.h"
#include "registryentry.h"
#include "registryrecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One catalogue: the records of one registry file, in the order they were completed.
class AppRegistry {
public:
    // Keeps the path and loads the file at once.
    explicit AppRegistry(const std::string& path);

    // Empties the catalogue and reads the file again; logs one progress line.
    void load();
    // Loads the file again when it is no longer the file the catalogue was loaded from (another inode,
    // size or modification time, or there now and not then or the other way round); true when it did.
    bool refresh();

    // Copies the first record with this identifier into entry and returns true;
    // returns false and leaves entry untouched when no record has it.
    bool find(const std::string& uuid, RegistryEntry& entry) const;
    // The first record with this identifier, seen in place; none when no record has it.
    std::optional<RegistryView> lookup(std::string_view uuid) const;
    // The same, hash being identifierHash(uuid).
    std::optional<RegistryView> lookup(std::string_view uuid, std::uint64_t hash) const;

    // The file the catalogue holds, as it was when it was read (absent when none could be).
    const safefile::FileState& loadedFrom() const { return loaded_; }

    int count = 0;
    int empty = 1;         // 1 when the last load stored no record
    bool readable = false; // true when the last load read the whole file (an empty file counts)
    // Why the last load could not read the whole file (safefile::openProblem's words, or that a read
    // error cut it short); empty when it could.
    std::string problem;
    // The records in file order, each seen in place (entries[i].uuid, .name, .type), indexed by
    // identifier.
    RegistryRecords entries;
    std::string path;
    // The applications of the file's "[AutoRun]" section (SysRegistry's): the phone starts them itself,
    // so they need no menu folder. In the order of its "Apps" line; empty when it has none.
    std::vector<std::string> autoRun;

private:
    safefile::FileState loaded_; // the file the catalogue holds, as it was when it was read
};
