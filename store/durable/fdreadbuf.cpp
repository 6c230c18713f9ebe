/*
 * Serves a descriptor's bytes to stream users and counts them for progress reports. Single
 * characters come through underflow, which refills the buffer; blocks come through xsgetn, which
 * drains the buffer first. Both read with readSome, whose first error sets failed_ and makes later
 * calls return 0 without another read. The descriptor stands ahead of the stream by the bytes
 * still buffered, which seekoff has to allow for.
 */
#include "fdreadbuf.h"

#include "readprogress.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

FdReadBuf::FdReadBuf(int fd, std::size_t bufferSize, readprogress::Phase phase)
    : fd_(fd), phase_(phase), buffer_(new char[bufferSize]), bufferSize_(bufferSize) {
    setg(buffer_.get(), buffer_.get(), buffer_.get());
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        size_ = static_cast<std::uint64_t>(st.st_size);
}

std::size_t FdReadBuf::readSome(char* dest, std::size_t size) {
    if (failed_)
        return 0;
    for (;;) {
        ssize_t got = ::read(fd_, dest, size);
        if (got > 0) {
            read_ += static_cast<std::uint64_t>(got);
            readprogress::report(phase_, read_, size_);
        }
        // An end of file is not remembered as an error is: the next call asks the descriptor
        // again.
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            failed_ = true;
            error_ = errno;
            return 0;
        }
    }
}

std::streamsize FdReadBuf::showmanyc() {
    if (failed_ || size_ <= read_)
        return 0;
    return static_cast<std::streamsize>(size_ - read_);
}

FdReadBuf::int_type FdReadBuf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    std::size_t got = readSome(buffer_.get(), bufferSize_);
    setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
    if (got == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

std::streamsize FdReadBuf::xsgetn(char* s, std::streamsize n) {
    // Large block reads (the copy back) skip the buffer and go straight into the caller's memory.
    std::streamsize done = 0;
    std::streamsize buffered = egptr() - gptr();
    if (buffered > 0) {
        std::streamsize take = buffered < n ? buffered : n;
        std::memcpy(s, gptr(), static_cast<std::size_t>(take));
        gbump(static_cast<int>(take));
        done = take;
    }
    // One read may give less than asked, as on a pipe, so a count below n means the end or an
    // error.
    while (done < n) {
        std::size_t got = readSome(s + done, static_cast<std::size_t>(n - done));
        if (got == 0)
            break;
        done += static_cast<std::streamsize>(got);
    }
    return done;
}

FdReadBuf::pos_type FdReadBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                       std::ios_base::openmode which) {
    const pos_type refused(off_type(-1));
    if (dir != std::ios_base::cur || !(which & std::ios_base::in) || off < 0 || failed_)
        return refused;
    off_type buffered = egptr() - gptr();
    if (off <= buffered) {
        gbump(static_cast<int>(off));
    } else {
        // With 100 bytes buffered and off 300, the descriptor is already 100 ahead and moves only
        // 200 more.
        if (::lseek(fd_, off - buffered, SEEK_CUR) < 0)
            return refused;
        setg(buffer_.get(), buffer_.get(), buffer_.get());
    }
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0)
        return refused;
    // With the descriptor at 1000 and 100 bytes unread in the buffer, the stream stands at 900.
    return pos_type(at - (egptr() - gptr()));
}
