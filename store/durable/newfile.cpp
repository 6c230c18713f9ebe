#include "newfile.h"

#include "fdreadbuf.h"
#include "fdwritebuf.h"
#include "filebytes.h"
#include "openforreading.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace safefile {

namespace {

// Makes path exclusively (never following or truncating what is there), fills it through fill and
// flushes it; removes it again when anything failed, errno kept.
bool makeNew(const std::string& path, const std::function<bool(std::streambuf&)>& fill) {
    UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return false;
    FdWriteBuf target(out.get());
    bool ok = fill(target) && target.pubsync() == 0 && !target.failed();
    int why = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && fsync(out.get()) != 0)
        ok = false, why = errno;
    if (!out.close() && ok)
        ok = false, why = errno;
    if (!ok) {
        ::unlink(path.c_str());
        errno = why;
    }
    return ok;
}

} // namespace

bool copyToNew(const std::string& from, const std::string& to) {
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
        if (source.failed()) {
            errno = EIO;
            return false;
        }
        return copied;
    });
}

bool writeNew(const std::string& path, const std::string& text) {
    return makeNew(path, [&text](std::streambuf& out) {
        return out.sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
               static_cast<std::streamsize>(text.size());
    });
}

} // namespace safefile
