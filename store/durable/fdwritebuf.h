#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

// A stream buffer that writes a file descriptor through one large buffer and checks every write.
// After the first failed write it drops everything and reports failure, so a half-written file is
// never mistaken for a complete one.
class FdWriteBuf : public std::streambuf {
public:
    // Writes fd (not owned) with a buffer of bufferSize bytes. Nothing is flushed on destruction:
    // a caller that wants the data written calls pubsync() and looks at its result.
    explicit FdWriteBuf(int fd, std::size_t bufferSize = 1024 * 1024);

    // True once a write failed.
    bool failed() const { return failed_; }
    // The system's reason (an errno value) for the failed write; 0 while none failed.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Writes all of data, retrying short and interrupted writes; false (and failed_) on an error.
    bool writeAll(const char* data, std::size_t size);
    bool flushBuffer();

    int fd_;
    // Left uninitialised: most files are far smaller than the buffer, and pages never written to
    // cost nothing.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_;
    bool failed_ = false;
    int error_ = 0;
};
