#pragma once

#include "readprogress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

// A stream buffer that reads a file descriptor through one large buffer. A read error ends the input
// like an end of file; failed() tells the two apart.
class FdReadBuf : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    // Reads fd (not owned) with a buffer of bufferSize bytes; its progress is reported as phase.
    explicit FdReadBuf(int fd, std::size_t bufferSize = kBufferSize,
                       readprogress::Phase phase = readprogress::kReading);

    // True once a read returned an error.
    bool failed() const { return failed_; }
    // The system's reason (an errno value) for the failed read; 0 while none failed.
    int error() const { return error_; }

protected:
    // The bytes of a regular file not read yet, as its size was when it was opened (a file that
    // changes meanwhile gives more or fewer); 0, for "cannot tell", for anything else.
    std::streamsize showmanyc() override;
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    // Skips forward from where reading stands (std::ios_base::cur, off >= 0 only), by seeking the
    // descriptor past what is not buffered; -1 where the descriptor cannot seek (a pipe).
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;

private:
    // One read() into dest, retried on interruption; 0 at end of file or on error.
    std::size_t readSome(char* dest, std::size_t size);

    int fd_;
    std::uint64_t size_ = 0; // of the file, for readprogress; 0 when not a regular file
    std::uint64_t read_ = 0; // bytes read so far
    readprogress::Phase phase_;
    // Left uninitialised: most files are far smaller than the buffer, and pages never written to
    // cost nothing.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_;
    bool failed_ = false;
    int error_ = 0;
};
