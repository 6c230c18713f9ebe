/*
 * Flushes folders by an fsync on a descriptor opened for the folder itself. It is best effort: a
 * path that cannot be resolved or a folder that cannot be opened is passed over, and no failure is
 * reported.
 */
#include "foldersync.h"

#include "reallocation.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace safefile {

void syncFolder(const std::string& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        fsync(fd.get());
}

void syncFoldersOf(const std::vector<std::string>& paths) {
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        std::string dir, base;
        if (realLocation(path, dir, base))
            folders.insert(dir);
    }
    for (const std::string& dir : folders)
        syncFolder(dir);
}

} // namespace safefile
