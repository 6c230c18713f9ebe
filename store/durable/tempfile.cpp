#include "tempfile.h"

#include "tempnames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace safefile {

// A writer holds an flock on each file it makes on the way to a change, for as long as it lives: the
// leftover cleaner removes only files nobody holds.
void markInUse(int fd) {
    flock(fd, LOCK_EX | LOCK_NB);
}

bool createTemp(const std::string& dir, std::time_t now, UniqueFd& fd, std::string& path) {
    path = dir + "/" + tempnames::tempName(now, 0);
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = dir + "/" + tempnames::tempName(now, attempt);
        // O_EXCL with O_CREAT never opens an existing name, a link included; O_NOFOLLOW says so twice.
        int opened = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (opened >= 0) {
            fd.reset(opened);
            markInUse(opened);
            path = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace safefile
