#include "blocklinereader.h"

#include <algorithm>

BlockLineReader::BlockLineReader(std::streambuf& in, std::size_t blockSize)
    : in_(in), blockSize_(std::max<std::size_t>(blockSize, 1)), block_(new char[blockSize_]),
      at_(block_.get()), end_(block_.get()) {}

bool BlockLineReader::readBlock() {
    std::streamsize got = in_.sgetn(block_.get(), static_cast<std::streamsize>(blockSize_));
    at_ = block_.get();
    end_ = at_ + std::max<std::streamsize>(got, 0);
    return end_ != at_;
}

bool BlockLineReader::nextAcrossBlocks() {
    carry_.assign(at_, end_);
    for (;;) {
        if (!readBlock()) {
            // The last line has no line feed; after a final line feed there is no line.
            if (carry_.empty())
                return false;
            joined_ = carry_;
            return true;
        }
        const void* feed = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
        if (!feed) {
            carry_.append(at_, end_);
            continue;
        }
        const char* lineEnd = static_cast<const char*>(feed);
        if (carry_.empty()) {
            // The block began with this line: it needs no joining.
            joined_ = std::string_view(at_, static_cast<std::size_t>(lineEnd - at_));
        } else {
            carry_.append(at_, lineEnd);
            joined_ = carry_;
        }
        at_ = lineEnd + 1;
        return true;
    }
}
