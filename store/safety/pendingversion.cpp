#include "pendingversion.h"

#include "durable/fdreadbuf.h"
#include "durable/safefile.h"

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

} // namespace

bool PendingVersion::hold(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    path_ = path;
    fd_ = std::move(fd);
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

std::vector<std::unique_ptr<PendingVersion>> PendingVersion::abandoned(const std::string& historyDir) {
    std::vector<std::unique_ptr<PendingVersion>> found;
    std::vector<std::string> names = safefile::namesIn(historyDir);
    if (std::none_of(names.begin(), names.end(), isPendingName))
        return found;
    HistoryFolderLock lock(historyDir);
    for (const std::string& name : safefile::namesIn(historyDir)) {
        auto pending = std::make_unique<PendingVersion>();
        pending->dir_ = historyDir;
        if (isPendingName(name) && pending->hold(historyDir + "/" + name))
            found.push_back(std::move(pending));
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

bool PendingVersion::describe(const ChangeRecord& record) {
    return safefile::writeNew(path_ + "/" + historynames::kDescription, record.text());
}

ChangeRecord PendingVersion::description() const {
    ChangeRecord record;
    safefile::readFile(path_ + "/" + historynames::kDescription,
                       [&record](std::istream& in) { record = ChangeRecord::read(in); });
    return record;
}

bool PendingVersion::putBack(const std::string& name, const std::string& target) const {
    std::string real = safefile::realPath(target);
    if (real.empty())
        return false;
    std::string kept = fileOf(name);
    if (kept.empty())
        return ::unlink(real.c_str()) == 0 || errno == ENOENT;
    // The very file the change replaced, when this folder is the only other name it has: renamed back,
    // it is the file it was (inode, size and time), as if the change had never been.
    struct stat st;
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
    ::unlink((path_ + "/" + historynames::kDescription).c_str());
    for (const std::string& name : safefile::namesIn(path_))
        ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
    fd_.reset();
    path_.clear();
}
