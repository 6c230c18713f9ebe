/*
 * Thin wrappers over link and rename that report through errno, with a check-then-rename fallback
 * where renameat2 cannot refuse to replace.
 */
#include "renames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

bool linkNew(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool moveOver(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // ENOSYS means the kernel lacks the call, EINVAL that the file system does not take the flag;
    // other errors are final.
    if (errno != ENOSYS && errno != EINVAL)
        return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == ENOTEMPTY)
        errno = EEXIST;
    return false;
}

} // namespace safefile
