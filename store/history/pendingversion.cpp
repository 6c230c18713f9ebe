#include "pendingversion.h"

#include "durable/fdreadbuf.h"
#include "durable/filebytes.h"
#include "durable/folders.h"
#include "durable/newfile.h"
#include "durable/openforreading.h"
#include "durable/readfile.h"
#include "durable/reallocation.h"
#include "durable/renames.h"
#include "durable/replacement.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <istream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPublishAttempts = 1000;

// Holds the history folder's own flock while it lives. Making a pending folder and locking it happen
// under it, and so does looking for abandoned ones: a folder made but not yet locked is never taken
// for a dead writer's.
class HistoryFolderLock {
public:
    explicit HistoryFolderLock(const std::string& dir)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_.valid())
            while (flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    bool valid() const { return fd_.valid(); }

private:
    UniqueFd fd_;
};

bool isPendingName(const std::string& name) {
    std::string prefix = historynames::kPending;
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// Whether something is at path and it is no folder itself (a link to one, say).
bool isNoFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

bool PendingVersion::open(const std::string& path) {
    fd_ = safefile::openFolder(path);
    path_ = fd_.valid() ? path : std::string();
    return fd_.valid();
}

bool PendingVersion::hold(const std::string& path) {
    if (!open(path))
        return false;
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        fd_.reset();
        path_.clear();
        return false;
    }
    holding_ = true;
    return true;
}

bool PendingVersion::make(const std::string& historyDir) {
    dir_ = historyDir;
    if (!safefile::makeFolders(historyDir))
        return false;
    HistoryFolderLock lock(historyDir);
    if (!lock.valid())
        return false;
    std::string made = historyDir + "/" + historynames::kPending + "XXXXXX";
    if (!mkdtemp(made.data()))
        return false;
    if (!hold(made)) {
        int why = errno;
        ::rmdir(made.c_str());
        errno = why;
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<PendingVersion>> PendingVersion::abandoned(const std::string& historyDir,
                                                                       std::vector<std::string>* notFolders) {
    std::vector<std::string> names = safefile::namesIn(historyDir);
    if (std::none_of(names.begin(), names.end(), isPendingName))
        return {};
    HistoryFolderLock lock(historyDir);
    return pendingIn(historyDir, &PendingVersion::hold, notFolders);
}

std::vector<std::unique_ptr<PendingVersion>> PendingVersion::present(const std::string& historyDir,
                                                                     std::vector<std::string>* notFolders) {
    return pendingIn(historyDir, &PendingVersion::open, notFolders);
}

std::vector<std::unique_ptr<PendingVersion>>
PendingVersion::pendingIn(const std::string& historyDir, bool (PendingVersion::*take)(const std::string&),
                          std::vector<std::string>* notFolders) {
    std::vector<std::unique_ptr<PendingVersion>> found;
    for (const std::string& name : safefile::namesIn(historyDir)) {
        if (!isPendingName(name))
            continue;
        auto pending = std::make_unique<PendingVersion>();
        pending->dir_ = historyDir;
        std::string path = historyDir + "/" + name;
        if (((*pending).*take)(path))
            found.push_back(std::move(pending));
        else if (notFolders && isNoFolder(path))
            notFolders->push_back(path);
    }
    return found;
}

bool PendingVersion::keep(const std::string& name, const std::string& live, bool linkLive,
                          const std::string& previous) {
    struct stat st;
    if (::stat(live.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return true;
    std::string target = path_ + "/" + name;
    // A file with another name could still change through it; one on another file system cannot be
    // linked at all: both are copied.
    std::string real = linkLive && st.st_nlink == 1 ? safefile::realPath(live) : std::string();
    if (!real.empty() && safefile::linkNew(real, target))
        return true;
    // Unchanged since the newest version: one more link to that copy, which nothing writes.
    if (!previous.empty() && safefile::sameBytes(previous, live) && safefile::linkNew(previous, target))
        return true;
    return safefile::copyToNew(live, target);
}

std::string PendingVersion::fileOf(const std::string& name) const {
    std::string path = path_ + "/" + name;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

std::string PendingVersion::notAFile() const {
    struct stat st;
    for (const std::string& name : safefile::namesIn(fd_.get())) {
        if (fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            return name;
    }
    return {};
}

bool PendingVersion::describe(const ChangeRecord& record) {
    return safefile::writeNew(path_ + "/" + historynames::kDescription, record.text());
}

ChangeRecord PendingVersion::description() const {
    ChangeRecord record;
    safefile::readFileAt(fd_.get(), historynames::kDescription,
                         [&record](std::istream& in) { record = ChangeRecord::read(in); });
    return record;
}

bool PendingVersion::putBack(const std::string& name, const std::string& target) const {
    std::string real = safefile::realPath(target);
    if (real.empty())
        return false;
    std::string kept = fileOf(name);
    struct stat st;
    if (kept.empty() && fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false; // something of that name that is no file: nothing to tell what the file was
    if (kept.empty())
        return ::unlink(real.c_str()) == 0 || errno == ENOENT;
    // The very file the change replaced, when this folder is the only other name it has: renamed back,
    // it is the file it was (inode, size and time), as if the change had never been.
    if (::stat(kept.c_str(), &st) == 0 && st.st_nlink == 1 && safefile::moveOver(kept, real))
        return true;
    std::string why;
    safefile::Replacement copy;
    return copy.prepare(
               target,
               [&kept](std::streambuf& out) {
                   UniqueFd in = safefile::openForReading(kept);
                   if (!in.valid())
                       return false;
                   FdReadBuf source(in.get());
                   return safefile::copyAll(source, out) && !source.failed();
               },
               true, why) &&
           copy.put(why);
}

bool PendingVersion::publish(long first, long& number) {
    for (long n = first; n < first + kPublishAttempts; ++n) {
        // A name some other writer (of another phone), or a stray folder, took meanwhile: the next one.
        if (safefile::renameNoReplace(path_, dir_ + "/" + std::to_string(n))) {
            number = n;
            path_ = dir_ + "/" + std::to_string(n);
            fd_.reset();
            holding_ = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void PendingVersion::drop() {
    if (path_.empty())
        return;
    // Relative to the folder held, so only its own entries go, never what a link among them leads to.
    ::unlinkat(fd_.get(), historynames::kDescription, 0);
    for (const std::string& name : safefile::namesIn(fd_.get()))
        ::unlinkat(fd_.get(), name.c_str(), 0);
    ::rmdir(path_.c_str());
    fd_.reset();
    holding_ = false;
    path_.clear();
}
