/*
 * Replaces or removes a file in two steps. prepare resolves links, writes the new content to a
 * fresh file in the target's own folder and flushes it; put renames that file over the target, and
 * commit also flushes the folder. fresh_ names a file this object still has to delete, so it is
 * emptied once the rename has succeeded, and put clears prepared_ so that one prepare serves one
 * put.
 */
#include "replacement.h"

#include "fdwritebuf.h"
#include "fileproblems.h"
#include "foldersync.h"
#include "reallocation.h"
#include "tempfile.h"
#include "tempnames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace safefile {

namespace {

// Writes the new content into a fresh file in dir that takes the old file's mode and owner; landed gets
// the fresh file's state once it is written. On false error is the errno of the call that failed, 0
// when write gave up by itself.
bool writeFresh(const std::string& dir, const std::string& base, const struct stat& old,
                const std::function<bool(std::streambuf&)>& write, std::string& freshPath, FileState& landed,
                int& error) {
    // The fresh file lies in the target's folder because a rename works only within one file
    // system.
    std::string pattern = dir + "/" + tempnames::freshPattern(base);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    error = 0;
    UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return false;
    }
    // Set as soon as the file exists, so that prepare can remove it after any later failure.
    freshPath = name.data();
    markInUse(fd.get());
    fchmod(fd.get(), old.st_mode & 07777);
    // Only root can give a file away; for anyone else the owner already matches or this is refused.
    int owned = fchown(fd.get(), old.st_uid, old.st_gid);
    (void)owned;
    FdWriteBuf out(fd.get());
    bool ok = write(out);
    // pubsync stands first so that buffered bytes are written out even when write returned false.
    ok = out.pubsync() == 0 && ok && !out.failed();
    error = out.error();
    if (ok && fsync(fd.get()) != 0)
        ok = false, error = errno;
    landed = stateOf(fd.get());
    if (!fd.close() && ok)
        ok = false, error = errno;
    return ok;
}

} // namespace

bool replaceFile(const std::string& target, const std::function<bool(std::streambuf&)>& write,
                 std::string& error) {
    Replacement replacement;
    return replacement.prepare(target, write, false, error) && replacement.commit(error);
}

Replacement::~Replacement() {
    if (!fresh_.empty())
        ::unlink(fresh_.c_str());
}

bool Replacement::prepare(const std::string& target, const std::function<bool(std::streambuf&)>& write,
                          bool create, std::string& error) {
    target_ = target;
    real_ = resolved(target);
    // errno must be taken here, before another call can change it.
    int why = real_.empty() ? errno : 0;
    struct stat old;
    if (real_.empty() && create) {
        std::string dir, base;
        if (realLocation(target, dir, base)) {
            real_ = dir + "/" + base;
            // The umask can only be read by setting it, so it is put back at once. With 022 the
            // mode becomes 0644, with 077 it becomes 0600.
            mode_t mask = umask(0);
            umask(mask);
            old.st_mode = S_IFREG | (0644 & ~mask);
            old.st_uid = getuid();
            old.st_gid = getgid();
        } else {
            why = errno;
        }
    } else if (!real_.empty() && lstat(real_.c_str(), &old) != 0) {
        why = errno;
        real_.clear();
    }
    if (real_.empty()) {
        error = withReason("Open " + target + " failed.", why);
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        error = notRegular(target);
        return false;
    }
    if (!writeFresh(directoryOf(real_), baseOf(real_), old, write, fresh_, landed_, why)) {
        if (!fresh_.empty())
            ::unlink(fresh_.c_str());
        fresh_.clear();
        error = writeFailed(target, why);
        return false;
    }
    prepared_ = true;
    return true;
}

bool Replacement::prepareRemoval(const std::string& target, std::string& error) {
    target_ = target;
    // A missing target leaves real_ empty; put then has nothing to unlink and succeeds.
    real_ = resolved(target);
    removal_ = true;
    struct stat old;
    if (!real_.empty() && lstat(real_.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
        error = notRegular(target);
        return false;
    }
    prepared_ = true;
    return true;
}

bool Replacement::commit(std::string& error) {
    if (!put(error))
        return false;
    if (!real_.empty())
        syncFolder(directoryOf(real_));
    return true;
}

bool Replacement::put(std::string& error) {
    if (!prepared_) {
        error = writeFailed(target_);
        return false;
    }
    prepared_ = false;
    if (removal_) {
        // ENOENT counts as success: the file went away between prepare and now.
        if (!real_.empty() && ::unlink(real_.c_str()) != 0 && errno != ENOENT) {
            error = withReason("Remove " + target_ + " failed.", errno);
            return false;
        }
        return true;
    }
    // If the rename fails fresh_ keeps its name, and the destructor deletes the file.
    if (::rename(fresh_.c_str(), real_.c_str()) != 0) {
        error = writeFailed(target_, errno);
        return false;
    }
    fresh_.clear();
    return true;
}

} // namespace safefile
