/*
 * Gathers output in one buffer and hands it to the stream in large writes; flush leaves the stream
 * itself unflushed.
 */
#include "blockoutput.h"

#include <ostream>

BlockOutput::BlockOutput(std::ostream& out, std::size_t pieceSize)
    : out_(out), size_(pieceSize), buffer_(new char[size_]), used_(buffer_.get()), end_(used_ + size_) {}

void BlockOutput::flush() {
    const char* begin = buffer_.get();
    if (used_ != begin)
        out_.write(begin, static_cast<std::streamsize>(used_ - begin));
    used_ = buffer_.get();
}

void BlockOutput::makeRoom(std::size_t count) {
    flush();
    // A line longer than a piece has the buffer to itself.
    if (count > size_) {
        // The larger size is kept for later lines; the old buffer can go because flush has emptied
        // it.
        size_ = count;
        buffer_.reset(new char[size_]);
    }
    used_ = buffer_.get();
    end_ = used_ + size_;
}
