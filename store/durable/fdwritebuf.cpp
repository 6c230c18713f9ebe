#include "fdwritebuf.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

FdWriteBuf::FdWriteBuf(int fd, std::size_t bufferSize)
    : fd_(fd), buffer_(new char[bufferSize]), bufferSize_(bufferSize) {
    setp(buffer_.get(), buffer_.get() + bufferSize_);
}

bool FdWriteBuf::writeAll(const char* data, std::size_t size) {
    while (size > 0 && !failed_) {
        ssize_t put = ::write(fd_, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            failed_ = true;
            error_ = put < 0 ? errno : EIO; // a write of nothing sets no errno
        }
    }
    return !failed_;
}

bool FdWriteBuf::flushBuffer() {
    std::size_t used = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + bufferSize_);
    return writeAll(buffer_.get(), used);
}

FdWriteBuf::int_type FdWriteBuf::overflow(int_type c) {
    if (!flushBuffer())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdWriteBuf::xsputn(const char* s, std::streamsize n) {
    if (failed_)
        return 0;
    std::size_t size = static_cast<std::size_t>(n);
    std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    // Too big for what is left: empty the buffer, then write a block at least as large as the buffer
    // directly, or start the buffer again with a smaller one.
    if (!flushBuffer())
        return 0;
    if (size >= bufferSize_)
        return writeAll(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
}

int FdWriteBuf::sync() {
    return flushBuffer() ? 0 : -1;
}
