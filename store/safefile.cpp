/*
 * Opens, creates, replaces, appends to and cuts files by way of POSIX descriptors. A replacement
 * runs in two phases: prepare resolves the target and has writeFresh fill and sync a new file in
 * the same folder, then commit renames it over the target and syncs the folder. Replacement
 * carries the paths between the phases, and its destructor removes a fresh file that never got its
 * final name. Appending instead works in place and undoes a failed write by cutting the file back.
 */
#include "safefile.h"

#include "fdreadbuf.h"
#include "fdwritebuf.h"
#include "tempnames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <istream>
#include <memory>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace safefile {

namespace {

bool isRegular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::string notRegular(const std::string& path) {
    return path + " is not a regular file, left as it is.";
}

std::string writeFailed(const std::string& path) {
    return "Write " + path + " failed, the file is unchanged.";
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string baseOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Empty when realpath fails, as for a path that does not exist; callers take empty to mean there
// is no such file.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".", so the result can always be opened as a
// folder.
std::string directoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename the directory entry itself must reach the disk, or a crash can bring the old file back.
void syncDirectory(const std::string& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        fsync(fd.get());
}

// A writer holds an flock on each file it makes on the way to a change, for as long as it lives: the
// leftover cleaner removes only files nobody holds.
void markInUse(int fd) {
    flock(fd, LOCK_EX | LOCK_NB);
}

// write may take fewer bytes than asked, so the rest is offered again. An interrupted call is
// retried; a call that puts nothing ends the loop as a failure.
bool writeAllFd(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (!(put < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Writes the new content into a fresh file in dir that takes the old file's mode and owner.
bool writeFresh(const std::string& dir, const std::string& base, const struct stat& old,
                const std::function<bool(std::streambuf&)>& write, std::string& freshPath) {
    std::string pattern = dir + "/" + tempnames::freshPattern(base);
    // mkostemp writes the name it chose into its argument, so it needs a writable copy ending in a
    // null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    // Set only once the file exists: a non-empty freshPath tells prepare there is something to
    // unlink after a failure.
    freshPath = name.data();
    markInUse(fd.get());
    fchmod(fd.get(), old.st_mode & 07777);
    // Only root can give a file away; for anyone else the owner already matches or this is refused.
    int owned = fchown(fd.get(), old.st_uid, old.st_gid);
    (void)owned;
    FdWriteBuf out(fd.get());
    bool ok = write(out);
    // pubsync comes first so that buffered bytes reach the descriptor before its errors are
    // checked. fsync must succeed before any rename, or a crash could leave the target's name on
    // incomplete content.
    ok = out.pubsync() == 0 && ok && !out.failed();
    ok = ok && fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    return ok;
}

} // namespace

// The type is checked on the open descriptor, not on the path, so what was checked is what gets
// read even if the path changes meanwhile.
UniqueFd openForReading(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.valid() && !isRegular(fd.get()))
        fd.reset();
    // O_NONBLOCK only kept a FIFO from blocking the open; regular files ignore it, but clear it anyway.
    if (fd.valid())
        fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

// read runs before a read error can be known, so on Failed the caller must distrust what read
// collected.
ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read) {
    UniqueFd fd = openForReading(path);
    if (!fd.valid())
        return ReadResult::Missing;
    FdReadBuf buffer(fd.get());
    std::istream in(&buffer);
    read(in);
    return buffer.failed() ? ReadResult::Failed : ReadResult::Read;
}

std::string openFailure(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return notRegular(path);
    return "Open " + path + " failed.";
}

bool createTemp(const std::string& dir, std::time_t now, UniqueFd& fd, std::string& path) {
    path = dir + "/" + tempnames::tempName(now, 0);
    // Makes only the last folder of dir; its parent must exist.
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
        // Only a taken name is worth another attempt; any other error would meet the next name
        // too.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool copyAll(std::streambuf& in, std::streambuf& out) {
    // Uninitialised, as the stream buffers: a small file touches only the first pages of the block.
    constexpr std::streamsize blockSize = 1024 * 1024;
    std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        std::streamsize got = in.sgetn(block.get(), blockSize);
        if (got <= 0)
            break;
        // A short sputn is a failed write, but a short sgetn is not the end: the loop goes on
        // until nothing comes.
        if (out.sputn(block.get(), got) != got)
            return false;
    }
    return out.pubsync() == 0;
}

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
    // With links followed, the rename replaces the file a link leads to and keeps the link. The
    // fresh file then also lies in the real file's folder, as rename cannot cross file systems.
    real_ = resolved(target);
    struct stat old;
    if (real_.empty() && create) {
        std::string dir, base;
        if (realLocation(target, dir, base)) {
            real_ = dir + "/" + base;
            // umask tells the old mask only by setting a new one, so it is put straight back. A
            // mask of 027 makes the mode 0644 & ~027 = 0640.
            mode_t mask = umask(0);
            umask(mask);
            old.st_mode = S_IFREG | (0644 & ~mask);
            old.st_uid = getuid();
            old.st_gid = getgid();
        }
    } else if (!real_.empty() && lstat(real_.c_str(), &old) != 0) {
        real_.clear();
    }
    if (real_.empty()) {
        error = "Open " + target + " failed.";
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        error = notRegular(target);
        return false;
    }
    if (!writeFresh(directoryOf(real_), baseOf(real_), old, write, fresh_)) {
        if (!fresh_.empty())
            ::unlink(fresh_.c_str());
        fresh_.clear();
        error = writeFailed(target);
        return false;
    }
    prepared_ = true;
    return true;
}

// A missing target leaves real_ empty and still counts as prepared; commit then has nothing to
// remove.
bool Replacement::prepareRemoval(const std::string& target, std::string& error) {
    target_ = target;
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
    if (!prepared_) {
        error = writeFailed(target_);
        return false;
    }
    // Cleared before the work, so a second commit fails instead of repeating the rename or
    // removal.
    prepared_ = false;
    if (removal_) {
        if (!real_.empty() && ::unlink(real_.c_str()) != 0 && errno != ENOENT) {
            error = "Remove " + target_ + " failed.";
            return false;
        }
        if (!real_.empty())
            syncDirectory(directoryOf(real_));
        return true;
    }
    // rename swaps the name in one step: a reader opens either the old file or the new one. On
    // failure fresh_ stays set, so the destructor removes the file.
    if (::rename(fresh_.c_str(), real_.c_str()) != 0) {
        error = writeFailed(target_);
        return false;
    }
    fresh_.clear();
    syncDirectory(directoryOf(real_));
    return true;
}

bool appendToFile(const std::string& path, const std::string& text, off_t& sizeBefore, std::string& error) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644));
    struct stat st;
    if (!fd.valid() || fstat(fd.get(), &st) != 0) {
        error = openFailure(path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(path);
        return false;
    }
    // Recorded before anything is written, as the point to cut back to. For a file "a\nb" it is 3;
    // appending "c\n" writes "\nc\n" and makes the size 6.
    sizeBefore = st.st_size;
    std::string data;
    // Starts as a line feed so that an empty file gets no blank first line.
    char last = '\n';
    if (st.st_size > 0 && pread(fd.get(), &last, 1, st.st_size - 1) != 1)
        last = '\n';
    if (last != '\n')
        data += '\n';
    data += text;
    if (!writeAllFd(fd.get(), data.data(), data.size()) || fsync(fd.get()) != 0) {
        int cut = ftruncate(fd.get(), sizeBefore);
        (void)cut;
        error = writeFailed(path);
        return false;
    }
    if (!fd.close()) {
        error = "Write " + path + " failed.";
        return false;
    }
    return true;
}

bool realLocation(const std::string& path, std::string& dir, std::string& base) {
    std::string real = resolved(path);
    if (real.empty()) {
        // Only the parent has to exist here. If "/a" is a link to "/b", a missing "/a/new" gives
        // dir "/b" and base "new".
        real = resolved(directoryOf(path));
        if (real.empty())
            return false;
        real += "/" + baseOf(path);
    }
    dir = directoryOf(real);
    base = baseOf(real);
    return true;
}

bool truncateTo(const std::string& path, off_t size) {
    // Without O_CREAT a missing file is not made, and O_NONBLOCK keeps a FIFO without a reader
    // from holding up the open.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.valid() && isRegular(fd.get()) && ftruncate(fd.get(), size) == 0;
}

} // namespace safefile
