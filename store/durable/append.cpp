#include "append.h"

#include "fileproblems.h"
#include "reallocation.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

bool writeAllFd(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (!(put < 0 && errno == EINTR)) {
            if (put == 0)
                errno = EIO; // a write of nothing sets none
            return false;
        }
    }
    return true;
}

// Cuts the open file fd back to the state before (its size, and its modification time when known).
bool cutBack(int fd, const FileState& before) {
    if (ftruncate(fd, before.size) != 0)
        return false;
    if (before.modified != FileState::kUnknownTime) {
        struct timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[0].tv_sec = 0;
        times[1].tv_sec = static_cast<time_t>(before.modified / 1000000000LL);
        times[1].tv_nsec = static_cast<long>(before.modified % 1000000000LL);
        futimens(fd, times);
    }
    return true;
}

// Whether the open file fd holds bytes at offset.
bool holdsAt(int fd, off_t offset, const std::string& bytes) {
    std::string read(bytes.size(), '\0');
    std::size_t got = 0;
    while (got < read.size()) {
        ssize_t n = pread(fd, &read[got], read.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return read == bytes;
}

// Whether the open file fd begins with the bytes of the regular file at copy, size of them, all it holds.
bool beginsWithCopy(int fd, const std::string& copy, off_t size) {
    UniqueFd in(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.valid() || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size)
        return false;
    constexpr std::size_t blockSize = 64 * 1024;
    std::string block(blockSize, '\0');
    for (off_t at = 0; at < size;) {
        ssize_t n = pread(in.get(), &block[0], blockSize, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !holdsAt(fd, at, block.substr(0, static_cast<std::size_t>(n))))
            return false;
        at += n;
    }
    return true;
}

// Whether the bytes of the open file fd, now of size now, are before's and then the first of an
// append that leaves it at landed's size.
bool isTheAppend(int fd, off_t now, const FileState& before, const FileState& landed,
                 const std::string* appended, const std::string& copyBefore) {
    const off_t from = before.exists ? before.size : 0;
    if (appended)
        return landed.size == from + static_cast<off_t>(appended->size()) &&
               holdsAt(fd, from, appended->substr(0, static_cast<std::size_t>(now - from)));
    return before.exists && beginsWithCopy(fd, copyBefore, before.size);
}

} // namespace

Append::~Append() {
    // Prepared and never committed: only a file that prepare made is there to take back.
    if (fd_.valid() && !committed_ && !before_.exists)
        takeBackAppend(path_, landed_, before_, &bytes_);
}

bool Append::prepare(const std::string& path, const std::string& text, std::string& error) {
    path_ = path;
    struct stat st;
    bool existed = ::stat(path.c_str(), &st) == 0;
    fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd_.valid() || fstat(fd_.get(), &st) != 0) {
        int why = errno;
        fd_.reset();
        // A folder is the one thing in a file's place that will not open for writing; that line says so.
        error = why == EISDIR ? notRegular(path) : withReason(openFailure(path), why);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        fd_.reset();
        error = notRegular(path);
        return false;
    }
    before_ = existed ? FileState::of(st) : FileState();
    char last = '\n';
    if (st.st_size > 0 && pread(fd_.get(), &last, 1, st.st_size - 1) != 1)
        last = '\n';
    bytes_ = last != '\n' ? "\n" + text : text;
    landed_ = FileState::of(st);
    landed_.size = st.st_size + static_cast<off_t>(bytes_.size());
    landed_.modified = FileState::kUnknownTime;
    return true;
}

bool Append::wouldTake(const std::string& path, std::string& error) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    int why = fd.valid() ? 0 : errno;
    // prepare makes a missing file, which takes a folder that lets it.
    if (why == ENOENT) {
        std::string folder = directoryOf(path);
        if (::access(folder.c_str(), W_OK | X_OK) == 0)
            return true;
        why = errno;
    }
    struct stat st;
    if (!fd.valid() || fstat(fd.get(), &st) != 0) {
        why = fd.valid() ? errno : why;
        error = why == EISDIR ? notRegular(path) : withReason(openFailure(path), why);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(path);
        return false;
    }
    return true;
}

bool Append::commit(std::string& error) {
    if (!fd_.valid() || committed_) {
        error = writeFailed(path_);
        return false;
    }
    bool ok = writeAllFd(fd_.get(), bytes_.data(), bytes_.size()) && fsync(fd_.get()) == 0;
    int why = ok ? 0 : errno;
    // The close is checked as well: it can carry a late write error, and false must mean the file is
    // as it was, so the file is cut back through a descriptor of its own then.
    if (ok) {
        UniqueFd kept(dup(fd_.get()));
        landed_ = stateOf(fd_.get());
        ok = kept.valid() && fd_.close();
        why = ok ? 0 : errno;
        if (!ok && kept.valid())
            fd_ = std::move(kept);
    }
    if (!ok) {
        takeBack();
        error = writeFailed(path_, why);
        return false;
    }
    committed_ = true;
    return true;
}

bool Append::takeBack() {
    if (fd_.valid()) {
        bool cut = before_.exists ? cutBack(fd_.get(), before_) : ::unlink(path_.c_str()) == 0;
        fd_.reset();
        return cut;
    }
    return takeBackAppend(path_, landed_, before_, &bytes_);
}

bool takeBackAppend(const std::string& path, const FileState& landed, const FileState& before,
                    const std::string* appended, const std::string& copyBefore) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    FileState now = fd.valid() && isRegular(fd.get()) ? stateOf(fd.get()) : FileState();
    // The file the append went to, holding no more than the append left (a kill may have cut it short).
    if (!now.exists || now.device != landed.device || now.inode != landed.inode || now.size > landed.size)
        return false;
    if (before.exists && (now.device != before.device || now.inode != before.inode || now.size < before.size))
        return false;
    if (before.exists && now.size == before.size && now.modified == before.modified)
        return true; // it never began
    if (!isTheAppend(fd.get(), now.size, before, landed, appended, copyBefore))
        return false;
    if (before.exists)
        return cutBack(fd.get(), before);
    // Made by the append: removed, when the name still leads to the file that was checked.
    std::string real = realPath(path);
    struct stat named;
    return !real.empty() && lstat(real.c_str(), &named) == 0 && named.st_dev == now.device &&
           named.st_ino == now.inode && ::unlink(real.c_str()) == 0;
}

bool appendToFile(const std::string& path, const std::string& text, off_t& sizeBefore, std::string& error) {
    Append append;
    if (!append.prepare(path, text, error))
        return false;
    sizeBefore = append.before().size;
    return append.commit(error);
}

} // namespace safefile
