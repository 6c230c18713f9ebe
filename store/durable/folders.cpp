/*
 * Makes, lists and opens folders with the plain system calls. Both ways of listing end in
 * takeNames, which collects the names before its caller acts on them and closes the listing.
 */
#include "folders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

// The names in an open listing but "." and "..", the listing closed.
void takeNames(DIR* listing, std::vector<std::string>& names) {
    while (struct dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
}

} // namespace

bool makeFolders(const std::string& dir) {
    // Starting at 1 passes over a leading slash: "/a/b" makes "/a" here and "/a/b" below. Failures
    // are ignored, as folders already there fail too; a parent really missing makes the last mkdir
    // fail.
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        ::mkdir(dir.substr(0, slash).c_str(), 0755);
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool listNames(const std::string& dir, std::vector<std::string>& names) {
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return false;
    takeNames(listing, names);
    return true;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    listNames(dir, names);
    return names;
}

std::vector<std::string> namesIn(int dirFd) {
    std::vector<std::string> names;
    // Opening "." anew gives the listing its own descriptor and position, so closedir leaves the
    // caller's dirFd open and unmoved.
    int listed = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        // fdopendir takes over the descriptor only when it succeeds.
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    takeNames(listing, names);
    return names;
}

UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace safefile
