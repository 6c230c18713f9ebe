#include "blockoutput.h"

#include <ostream>

BlockOutput::BlockOutput(std::ostream& out, std::size_t pieceSize)
    : out_(out), buffer_(pieceSize), used_(buffer_.data()), end_(buffer_.data() + buffer_.size()) {}

void BlockOutput::flush() {
    const char* begin = buffer_.data();
    if (used_ != begin)
        out_.write(begin, static_cast<std::streamsize>(used_ - begin));
    used_ = buffer_.data();
}

void BlockOutput::makeRoom(std::size_t count) {
    flush();
    // A line longer than a piece has the buffer to itself.
    if (count > buffer_.size())
        buffer_.resize(count);
    used_ = buffer_.data();
    end_ = buffer_.data() + buffer_.size();
}
