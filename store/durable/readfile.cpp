/*
 * Opens a regular file, wraps its descriptor in a stream and passes that to the caller's function,
 * then turns the buffer's error state into a ReadResult. The readers by path and by folder differ
 * in how they open and share the helper that reads. The stream and its buffer are locals of that
 * helper, so the callback must not keep them.
 */
#include "readfile.h"

#include "fdreadbuf.h"
#include "fileproblems.h"
#include "openforreading.h"

#include <cerrno>
#include <fcntl.h>
#include <istream>

namespace safefile {

namespace {

// Hands read a stream over the open file fd, and says whether it could be read to its end.
ReadResult readOpen(int fd, const std::function<void(std::istream&)>& read) {
    FdReadBuf buffer(fd);
    std::istream in(&buffer);
    read(in);
    // An istream shows a read error as plain end of file, so the buffer is asked instead.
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
        // Nothing is open here, so the state has to come from the name.
        state = stateOf(path);
        return {ReadResult::Missing, error};
    }
    state = stateOf(fd.get());
    return readOpen(fd.get(), read);
}

std::string unreadReason(const ReadResult& read) {
    if (read == ReadResult::Read)
        return {};
    return std::string(read == ReadResult::Failed ? " to its end" : "") + ": " + reason(read.error);
}

ReadResult readFileAt(int dirFd, const std::string& name, const std::function<void(std::istream&)>& read) {
    UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return {ReadResult::Missing, errno};
    if (!isRegular(fd.get()))
        return {ReadResult::Missing, 0};
    fcntl(fd.get(), F_SETFL, 0);
    return readOpen(fd.get(), read);
}

} // namespace safefile
