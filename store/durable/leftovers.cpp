#include "leftovers.h"

#include "reallocation.h"
#include "tempnames.h"
#include "uniquefd.h"

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Removes name in dir when it is a regular file that nobody holds an flock on.
void removeIfAbandoned(const std::string& dir, const std::string& name) {
    std::string path = dir + "/" + name;
    // O_NOFOLLOW: a link of that name is not ours and is left alone, as is whatever it points at.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened, named;
    if (!fd.valid() || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a living writer's
    // The name must still be the file that was checked.
    if (lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
}

void removeMatching(const std::string& dir, const std::function<bool(std::string_view)>& matches) {
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(listing)) {
        if (matches(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    closedir(listing);
    for (const std::string& name : names)
        removeIfAbandoned(dir, name);
}

} // namespace

void removeLeftovers(const std::string& tempDir, const std::vector<std::string>& targets) {
    removeMatching(tempDir, tempnames::isTempName);
    for (const std::string& target : targets)
        removeAbandonedFresh(target);
}

void removeAbandonedFresh(const std::string& target) {
    std::string dir, base;
    if (safefile::realLocation(target, dir, base))
        removeMatching(dir, [&base](std::string_view name) { return tempnames::isFreshName(name, base); });
}
