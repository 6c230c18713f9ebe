#include "openforreading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace safefile {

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
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        fd.reset();
    }
    // O_NONBLOCK only kept a FIFO from blocking the open; regular files ignore it, but clear it anyway.
    if (fd.valid())
        fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

} // namespace safefile
