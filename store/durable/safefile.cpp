/*
 * Reads, creates, replaces, appends to, renames and lists files through POSIX calls, undoing a
 * change that fails. A replacement is written to a fresh file, flushed and renamed over the
 * target; an append writes into the file itself and is undone by cutting it back to its recorded
 * size. FileState (device, inode, size, modification time) links the steps: it shows whether a
 * file is still the one an append went to before that append is taken back. For both Replacement
 * and Append, prepare must succeed before commit, and the destructors clear away new files that
 * were prepared but never put in use.
 */
#include "safefile.h"

#include "fdreadbuf.h"
#include "fdwritebuf.h"
#include "tempnames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <istream>
#include <memory>
#include <set>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace safefile {

namespace {

// Asks the descriptor, not the name, so the answer holds for the file that is open. A failing
// fstat counts as not regular.
bool isRegular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::string notRegular(const std::string& path) {
    return path + " is not a regular file, left as it is.";
}

// error: why, an errno value; 0 when the system gave none (the content's writer gave up).
std::string writeFailed(const std::string& path, int error = 0) {
    return "Write " + path + " failed" + (error != 0 ? ": " + reason(error) : std::string()) +
           ", the file is unchanged.";
}

std::string baseOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// realpath needs the whole path to exist. On failure errno is left as realpath set it, and
// Replacement::prepare reads it right after an empty result.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

// Purely textual: "a/b" gives "a", "/a" gives "/" and "a" gives ".".
std::string directoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A writer holds an flock on each file it makes on the way to a change, for as long as it lives: the
// leftover cleaner removes only files nobody holds.
void markInUse(int fd) {
    // LOCK_NB keeps the writer from waiting. The lock belongs to the open file, so the system
    // drops it when the last descriptor closes, also when the process is killed.
    flock(fd, LOCK_EX | LOCK_NB);
}

// write may take fewer bytes than asked: of 10 bytes it may take 4, and the next round offers the
// other 6. An interrupted call is repeated. On false a part may already be in the file, which is
// why Append::commit cuts back.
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

// Writes the new content into a fresh file in dir that takes the old file's mode and owner; landed gets
// the fresh file's state once it is written. On false error is the errno of the call that failed, 0
// when write gave up by itself.
bool writeFresh(const std::string& dir, const std::string& base, const struct stat& old,
                const std::function<bool(std::streambuf&)>& write, std::string& freshPath, FileState& landed,
                int& error) {
    // mkostemp fills in the name in place, so the pattern is copied to a writable buffer with its
    // own closing NUL. It names the target's folder because a rename cannot cross file systems.
    std::string pattern = dir + "/" + tempnames::freshPattern(base);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    error = 0;
    UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return false;
    }
    // Stays empty when no file was made; from here on prepare knows what to unlink if a later step
    // fails.
    freshPath = name.data();
    markInUse(fd.get());
    // mkostemp makes the file with mode 0600. The mask keeps the permission bits of the old mode
    // and drops its file type.
    fchmod(fd.get(), old.st_mode & 07777);
    // Only root can give a file away; for anyone else the owner already matches or this is refused.
    int owned = fchown(fd.get(), old.st_uid, old.st_gid);
    (void)owned;
    FdWriteBuf out(fd.get());
    bool ok = write(out);
    // pubsync comes first in the chain so that it runs whatever write returned; the result is true
    // only if all three agree.
    ok = out.pubsync() == 0 && ok && !out.failed();
    error = out.error();
    // The content must be on the disk before the rename gives it the target's name, or a crash
    // could leave that name on an incomplete file.
    if (ok && fsync(fd.get()) != 0)
        ok = false, error = errno;
    // Taken after the last write, while the descriptor is still open, so size and modification
    // time are those of the finished file.
    landed = stateOf(fd.get());
    // The close happens in either case, but its errno is used only when no earlier step failed, so
    // the first cause is the one reported.
    if (!fd.close() && ok)
        ok = false, error = errno;
    return ok;
}

// Makes path exclusively (never following or truncating what is there), fills it through fill and
// flushes it; removes it again when anything failed, errno kept.
bool makeNew(const std::string& path, const std::function<bool(std::streambuf&)>& fill) {
    // When the name is taken this returns before the unlink below, so a file that was already
    // there is not deleted.
    UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return false;
    FdWriteBuf target(out.get());
    bool ok = fill(target) && target.pubsync() == 0 && !target.failed();
    // Saved before fsync, close and unlink can change errno. A fill that failed without setting
    // errno is reported as EIO, so false does not come with 0.
    int why = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && fsync(out.get()) != 0)
        ok = false, why = errno;
    if (!out.close() && ok)
        ok = false, why = errno;
    if (!ok) {
        ::unlink(path.c_str());
        // Restored after the unlink, which may have set an errno of its own.
        errno = why;
    }
    return ok;
}

// One number is easier to compare and record than two: 2 s and 5 ns become 2000000005, which
// cutBack splits again into 2 and 5.
long long nanoseconds(const struct timespec& at) {
    return static_cast<long long>(at.tv_sec) * 1000000000LL + at.tv_nsec;
}

// Cuts the open file fd back to the state before (its size, and its modification time when known).
bool cutBack(int fd, const FileState& before) {
    // Cutting changes the modification time itself, so the old time has to be set afterwards.
    if (ftruncate(fd, before.size) != 0)
        return false;
    if (before.modified != FileState::kUnknownTime) {
        struct timespec times[2];
        // Leaves the access time as it is. The result of futimens is not looked at: the cut alone
        // decides the return value.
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
    // pread does not move the file's position. Short reads are continued, and a file that ends
    // before offset plus the length of bytes gives false.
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
    // The copy must have exactly the given size; a longer or shorter one proves nothing about the
    // file's old content.
    UniqueFd in(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.valid() || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size)
        return false;
    constexpr std::size_t blockSize = 64 * 1024;
    std::string block(blockSize, '\0');
    // Compares in blocks, so a large file is not held in memory: 100 KiB takes a block of 64 KiB
    // and one of 36 KiB. A size of 0 matches without a read.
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
    // With 100 bytes before and 20 appended, landed must be 120. If a kill left the file at 110,
    // the 10 bytes from offset 100 are compared with the first 10 of the text.
    const off_t from = before.exists ? before.size : 0;
    if (appended)
        return landed.size == from + static_cast<off_t>(appended->size()) &&
               holdsAt(fd, from, appended->substr(0, static_cast<std::size_t>(now - from)));
    // Without the text only the old part can be checked, against the copy. A file the append made
    // has no old part, so the answer is false.
    return before.exists && beginsWithCopy(fd, copyBefore, before.size);
}

} // namespace

FileState FileState::of(const struct stat& st) {
    FileState state;
    state.exists = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modified = nanoseconds(st.st_mtim);
    return state;
}

// Two absent files are equal whatever their other fields hold. The time is compared as it stands,
// so an unknown one matches only another unknown one; stillIs is the looser test.
bool FileState::operator==(const FileState& other) const {
    if (exists != other.exists)
        return false;
    return !exists || (device == other.device && inode == other.inode && size == other.size &&
                       modified == other.modified);
}

// stat follows links, so this describes the file a link leads to. A failure of any kind, not just
// a missing file, gives the absent state.
FileState stateOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? FileState::of(st) : FileState();
}

FileState stateOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? FileState::of(st) : FileState();
}

// Not symmetric: an unknown time in recorded matches whatever now has, while an unknown time in
// now gets no such leave. Append::prepare records such a state, because it cannot know the time of
// a write still to come.
bool stillIs(const FileState& recorded, const FileState& now) {
    if (recorded.exists != now.exists)
        return false;
    if (!recorded.exists)
        return true;
    return recorded.device == now.device && recorded.inode == now.inode && recorded.size == now.size &&
           (recorded.modified == FileState::kUnknownTime || recorded.modified == now.modified);
}

UniqueFd openForReading(const std::string& path) {
    int error = 0;
    return openForReading(path, error);
}

UniqueFd openForReading(const std::string& path, int& error) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    error = fd.valid() ? 0 : errno;
    struct stat st;
    if (fd.valid() && fstat(fd.get(), &st) != 0) {
        error = errno;
        fd.reset();
    } else if (fd.valid() && !S_ISREG(st.st_mode)) {
        // Opening a folder read-only succeeds, so the system gives no errno and EISDIR is supplied
        // here. Other kinds get 0, which reason turns into words.
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        fd.reset();
    }
    // O_NONBLOCK only kept a FIFO from blocking the open; regular files ignore it, but clear it anyway.
    if (fd.valid())
        fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

std::string reason(int error) {
    return error != 0 ? std::strerror(error) : "not a regular file";
}

std::string withReason(const std::string& line, int error) {
    if (error == 0)
        return line;
    // The reason goes in before the closing full stop: "Open x failed." with ENOENT becomes "Open
    // x failed: No such file or directory."
    std::string::size_type end = !line.empty() && line.back() == '.' ? line.size() - 1 : line.size();
    return line.substr(0, end) + ": " + reason(error) + line.substr(end);
}

namespace {

// Hands read a stream over the open file fd, and says whether it could be read to its end.
ReadResult readOpen(int fd, const std::function<void(std::istream&)>& read) {
    FdReadBuf buffer(fd);
    std::istream in(&buffer);
    // The callback may stop early. That still counts as Read, since just an error seen by the
    // buffer makes the result Failed.
    read(in);
    if (buffer.failed())
        return {ReadResult::Failed, buffer.error()};
    return {ReadResult::Read, 0};
}

} // namespace

ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read) {
    FileState state;
    return readFile(path, read, state);
}

ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read,
                    FileState& state) {
    int error = 0;
    UniqueFd fd = openForReading(path, error);
    if (!fd.valid()) {
        // No descriptor to ask, so the name is looked up again; this may describe a folder or a
        // device, or be absent.
        state = stateOf(path);
        return {ReadResult::Missing, error};
    }
    state = stateOf(fd.get());
    return readOpen(fd.get(), read);
}

std::string unreadReason(const ReadResult& read) {
    if (read == ReadResult::Read)
        return {};
    // A Failed read with EIO gives " to its end: Input/output error"; a Missing one with 0 gives
    // ": not a regular file".
    return std::string(read == ReadResult::Failed ? " to its end" : "") + ": " + reason(read.error);
}

ReadResult readFileAt(int dirFd, const std::string& name, const std::function<void(std::istream&)>& read) {
    // O_NOFOLLOW makes the open fail when name is a symbolic link, and O_NONBLOCK keeps it from
    // waiting on a FIFO before the type is checked.
    UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return {ReadResult::Missing, errno};
    if (!isRegular(fd.get()))
        return {ReadResult::Missing, 0};
    // Takes O_NONBLOCK off again; F_SETFL does not touch the access mode.
    fcntl(fd.get(), F_SETFL, 0);
    return readOpen(fd.get(), read);
}

// Looks at the path again just to choose the wording. The stat can change errno, so callers save
// theirs first and add it with withReason.
std::string openFailure(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return notRegular(path);
    return "Open " + path + " failed.";
}

// Returns an empty string when the file opens. The type is checked before the open, so a device
// found there is not opened at all.
std::string openProblem(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.valid() ? std::string() : std::strerror(errno);
}

bool createTemp(const std::string& dir, std::time_t now, UniqueFd& fd, std::string& path) {
    // Filled in before anything can fail, so on false path still holds the first name that was to
    // be tried.
    path = dir + "/" + tempnames::tempName(now, 0);
    // A folder that is already there is the normal case, hence EEXIST passes.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    // Just a taken name leads to another attempt with the next number. After 1000 taken names
    // errno is still EEXIST.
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

bool copyAll(std::streambuf& in, std::streambuf& out) {
    // Uninitialised, as the stream buffers: a small file touches only the first pages of the block.
    constexpr std::streamsize blockSize = 1024 * 1024;
    std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        // A read error ends the loop just as the end of the input does, so the caller has to ask
        // its source whether it failed, as copyToNew does.
        std::streamsize got = in.sgetn(block.get(), blockSize);
        if (got <= 0)
            break;
        if (out.sputn(block.get(), got) != got)
            return false;
    }
    return out.pubsync() == 0;
}

bool replaceFile(const std::string& target, const std::function<bool(std::streambuf&)>& write,
                 std::string& error) {
    Replacement replacement;
    // With create false a missing target is an error. If commit fails, the local Replacement
    // deletes the fresh file on return.
    return replacement.prepare(target, write, false, error) && replacement.commit(error);
}

// fresh_ is empty after a successful put, so this removes only new content that was not put in
// place.
Replacement::~Replacement() {
    if (!fresh_.empty())
        ::unlink(fresh_.c_str());
}

bool Replacement::prepare(const std::string& target, const std::function<bool(std::streambuf&)>& write,
                          bool create, std::string& error) {
    target_ = target;
    real_ = resolved(target);
    // Read at once, while errno is still realpath's.
    int why = real_.empty() ? errno : 0;
    struct stat old;
    if (real_.empty() && create) {
        std::string dir, base;
        if (realLocation(target, dir, base)) {
            real_ = dir + "/" + base;
            // Setting the umask is the only way to read it, so it is restored right after. The
            // struct is filled as if an old file existed, and writeFresh then needs no case of its
            // own for a new one.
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
        // Emptied so that a file that vanished after it was resolved ends in the same error branch
        // as one that never resolved.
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
        // writeFresh leaves its file behind on failure; it is deleted here and forgotten, so the
        // destructor does not try again.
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
    real_ = resolved(target);
    removal_ = true;
    struct stat old;
    // A target that is missing or cannot be examined passes; put then finds nothing to do or
    // reports the failing unlink.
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
    // The rename or removal is an entry in the folder, so the folder has to be flushed for it to
    // outlast a crash. The target has already changed by now, so the flush does not affect the
    // result.
    if (!real_.empty())
        syncFolder(directoryOf(real_));
    return true;
}

bool Replacement::put(std::string& error) {
    if (!prepared_) {
        error = writeFailed(target_);
        return false;
    }
    // Cleared before the attempt: after a failure the caller must prepare again, and a second put
    // is refused.
    prepared_ = false;
    if (removal_) {
        // A file that someone else removed in the meantime is as good as removed here.
        if (!real_.empty() && ::unlink(real_.c_str()) != 0 && errno != ENOENT) {
            error = withReason("Remove " + target_ + " failed.", errno);
            return false;
        }
        return true;
    }
    if (::rename(fresh_.c_str(), real_.c_str()) != 0) {
        error = writeFailed(target_, errno);
        return false;
    }
    // The fresh name no longer exists, so the destructor must not unlink it.
    fresh_.clear();
    return true;
}

Append::~Append() {
    // Prepared and never committed: only a file that prepare made is there to take back.
    if (fd_.valid() && !committed_ && !before_.exists)
        takeBackAppend(path_, landed_, before_, &bytes_);
}

bool Append::prepare(const std::string& path, const std::string& text, std::string& error) {
    path_ = path;
    struct stat st;
    // Asked before the open, since O_CREAT makes the file and afterwards it would exist in any
    // case.
    bool existed = ::stat(path.c_str(), &st) == 0;
    // O_APPEND puts the write at the file's end, and O_RDWR is needed to read its last byte below.
    // Apart from making a missing file, prepare changes nothing on the disk.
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
    // Starting from a newline means an empty file gets no separator. A file "a" and the text "b\n"
    // give bytes_ "\nb\n", so the text starts on its own line.
    char last = '\n';
    if (st.st_size > 0 && pread(fd_.get(), &last, 1, st.st_size - 1) != 1)
        last = '\n';
    bytes_ = last != '\n' ? "\n" + text : text;
    landed_ = FileState::of(st);
    // The size to expect after the write: 1 byte there and 3 to come make 4. The time cannot be
    // foretold, so it is marked unknown until commit replaces the whole state.
    landed_.size = st.st_size + static_cast<off_t>(bytes_.size());
    landed_.modified = FileState::kUnknownTime;
    return true;
}

bool Append::wouldTake(const std::string& path, std::string& error) {
    // Opened as prepare does but without O_CREAT, so the question leaves no new file behind.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    int why = fd.valid() ? 0 : errno;
    // prepare makes a missing file, which takes a folder that lets it.
    if (why == ENOENT) {
        std::string folder = directoryOf(path);
        // Making a file needs the right to write to the folder and to search it.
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
    // Refuses a commit without a successful prepare, and a second one, which would append the text
    // twice.
    if (!fd_.valid() || committed_) {
        error = writeFailed(path_);
        return false;
    }
    bool ok = writeAllFd(fd_.get(), bytes_.data(), bytes_.size()) && fsync(fd_.get()) == 0;
    int why = ok ? 0 : errno;
    // The close is checked as well: it can carry a late write error, and false must mean the file is
    // as it was, so the file is cut back through a descriptor of its own then.
    if (ok) {
        // The duplicate refers to the same open file, so the file can still be cut back after a
        // failed close has used up fd_.
        UniqueFd kept(dup(fd_.get()));
        // Replaces the foretold state by the real one, now with the modification time.
        landed_ = stateOf(fd_.get());
        ok = kept.valid() && fd_.close();
        why = ok ? 0 : errno;
        if (!ok && kept.valid())
            fd_ = std::move(kept);
    }
    if (!ok) {
        // fd_ is still open on this path, so the file is cut back, or unlinked if prepare made it.
        takeBack();
        error = writeFailed(path_, why);
        return false;
    }
    committed_ = true;
    return true;
}

// While the descriptor is open the file is surely the right one and is cut directly. After a
// successful commit it is closed, and takeBackAppend has to find the file by name and check it.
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
    // What cannot be opened or is not a regular file becomes the absent state, which the next
    // check refuses.
    FileState now = fd.valid() && isRegular(fd.get()) ? stateOf(fd.get()) : FileState();
    // The file the append went to, holding no more than the append left (a kill may have cut it short).
    if (!now.exists || now.device != landed.device || now.inode != landed.inode || now.size > landed.size)
        return false;
    // A file now smaller than before has lost old content, and ftruncate would only pad it with
    // zero bytes.
    if (before.exists && (now.device != before.device || now.inode != before.inode || now.size < before.size))
        return false;
    if (before.exists && now.size == before.size && now.modified == before.modified)
        return true; // it never began
    // Inode and size alone do not show who wrote the bytes, so the content is checked before
    // anything is cut off.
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
    // Set before the commit, so the caller has the old size even when the commit fails.
    sizeBefore = append.before().size;
    return append.commit(error);
}

bool sameBytes(const std::string& a, const std::string& b) {
    // A file that cannot be opened as a regular file makes the answer false, as does a difference
    // in size, before any content is read.
    UniqueFd fa = openForReading(a), fb = openForReading(b);
    struct stat sa, sb;
    if (!fa.valid() || !fb.valid() || fstat(fa.get(), &sa) != 0 || fstat(fb.get(), &sb) != 0 ||
        sa.st_size != sb.st_size)
        return false;
    constexpr std::streamsize blockSize = 64 * 1024;
    std::unique_ptr<char[]> ba(new char[blockSize]), bb(new char[blockSize]);
    FdReadBuf ra(fa.get(), 16), rb(fb.get(), 16); // block reads go around the buffer
    // Equal files of 150 KiB take blocks of 64, 64 and 22 KiB, and the short one ends the loop. At
    // 128 KiB a third read of 0 bytes does.
    for (;;) {
        std::streamsize got = ra.sgetn(ba.get(), blockSize);
        if (rb.sgetn(bb.get(), blockSize) != got ||
            std::memcmp(ba.get(), bb.get(), static_cast<std::size_t>(got)) != 0)
            return false;
        // A read error also gives a short block, so both buffers are asked before the files count
        // as equal.
        if (got < blockSize)
            return !ra.failed() && !rb.failed();
    }
}

bool copyToNew(const std::string& from, const std::string& to) {
    // openForReading can refuse a device without any call having failed. Clearing errno first
    // makes that case show as 0, which is turned into EINVAL.
    errno = 0;
    UniqueFd in = openForReading(from);
    if (!in.valid()) {
        if (errno == 0)
            errno = EINVAL; // there, but no regular file
        return false;
    }
    return makeNew(to, [&in](std::streambuf& out) {
        FdReadBuf source(in.get());
        bool copied = copyAll(source, out);
        // copyAll takes a read error for the end of the file. Without this check a copy cut short
        // would be kept as complete.
        if (source.failed()) {
            errno = EIO;
            return false;
        }
        return copied;
    });
}

bool writeNew(const std::string& path, const std::string& text) {
    return makeNew(path, [&text](std::streambuf& out) {
        // A short count makes makeNew remove the file again.
        return out.sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
               static_cast<std::streamsize>(text.size());
    });
}

bool linkNew(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool moveOver(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two say that the flag is not supported, by the kernel or by the file system. Any
    // other error is the answer itself, such as EEXIST for a taken name.
    if (errno != ENOSYS && errno != EINVAL)
        return false;
    struct stat st;
    // lstat also sees a link that leads nowhere, which stat would report as missing.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // A folder with content at to gives ENOTEMPTY here; callers get the same EEXIST as from
    // renameat2.
    if (errno == ENOTEMPTY)
        errno = EEXIST;
    return false;
}

bool makeFolders(const std::string& dir) {
    // For "/a/b/c" this makes /a and /a/b, and the last line makes /a/b/c. The search starts at 1
    // to skip the root's slash. Failures here are passed over, since a missing parent makes the
    // last mkdir fail.
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        ::mkdir(dir.substr(0, slash).c_str(), 0755);
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

void syncFolder(const std::string& dir) {
    // Flushing a folder needs just a read-only descriptor. Failures are not reported, as the
    // function returns nothing.
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        fsync(fd.get());
}

namespace {

// The names in an open listing but "." and "..", the listing closed.
void takeNames(DIR* listing, std::vector<std::string>& names) {
    while (struct dirent* entry = readdir(listing)) {
        // Copied at once, because the next readdir may overwrite the entry.
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
}

} // namespace

// On false names is as it was; otherwise the names are added to what it already held, in the order
// the system lists them.
bool listNames(const std::string& dir, std::vector<std::string>& names) {
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return false;
    takeNames(listing, names);
    return true;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just like an empty one; listNames tells
    // the two apart.
    listNames(dir, names);
    return names;
}

std::vector<std::string> namesIn(int dirFd) {
    std::vector<std::string> names;
    // Opening "." gives a descriptor with a read position of its own, so the listing starts at the
    // top and closing it leaves dirFd open.
    int listed = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        // fdopendir takes over the descriptor only when it succeeds; otherwise it has to be closed
        // here.
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    takeNames(listing, names);
    return names;
}

UniqueFd openFolder(const std::string& path) {
    // A path whose last name is a link is refused, and so is anything that is not a folder.
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool realLocation(const std::string& path, std::string& dir, std::string& base) {
    std::string real = resolved(path);
    if (real.empty()) {
        // Only the last name may be missing. When the folder does not resolve either, errno comes
        // from this second try, and Replacement::prepare reports it.
        real = resolved(directoryOf(path));
        if (real.empty())
            return false;
        // In the root this gives "//x", which directoryOf and baseOf still split into "/" and "x".
        real += "/" + baseOf(path);
    }
    dir = directoryOf(real);
    base = baseOf(real);
    return true;
}

std::string realPath(const std::string& path) {
    std::string dir, base;
    return realLocation(path, dir, base) ? dir + "/" + base : std::string();
}

void syncFoldersOf(const std::vector<std::string>& paths) {
    // A set, so several files in one folder cost one flush, also when they were reached through
    // different links.
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        std::string dir, base;
        // A path just removed still resolves through its parent, so its folder is flushed too; one
        // whose parent is gone is skipped.
        if (realLocation(path, dir, base))
            folders.insert(dir);
    }
    for (const std::string& dir : folders)
        syncFolder(dir);
}

} // namespace safefile
