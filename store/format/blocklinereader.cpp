#include "blocklinereader.h"

#include <algorithm>

namespace {

// Whether the bytes at at begin with prefix, compared from prefix's end: lines that begin alike but
// for a few bytes (headers of generated identifiers, which share their beginnings) differ near it, and
// random identifiers anywhere.
bool beginsWith(const char* at, std::string_view prefix) {
    for (std::size_t k = prefix.size(); k-- > 0;) {
        if (at[k] != prefix[k])
            return false;
    }
    return true;
}

} // namespace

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
            endedWithoutFeed_ = true;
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

bool BlockLineReader::nextChunk(LineChunk& chunk, std::size_t size) {
    const auto left = static_cast<std::size_t>(end_ - at_);
    // Room for size bytes and a last block: no line feed ends a block's worth beyond size, when lines
    // are short, without the memory growing.
    const std::size_t wanted = std::max(size, left) + blockSize_;
    if (chunk.capacity < wanted) {
        chunk.bytes.reset(new char[wanted]);
        chunk.capacity = wanted;
    }
    std::memcpy(chunk.bytes.get(), at_, left);
    at_ = end_ = block_.get();
    std::size_t filled = left;
    for (;;) {
        if (chunk.capacity - filled < blockSize_) {
            // One line longer than all the room: the chunk grows to hold it.
            std::unique_ptr<char[]> larger(new char[chunk.capacity * 2]);
            std::memcpy(larger.get(), chunk.bytes.get(), filled);
            chunk.bytes = std::move(larger);
            chunk.capacity *= 2;
        }
        char* read = chunk.bytes.get() + filled;
        // At most a block at a time, so that what follows the last line feed fits the block.
        const std::streamsize got = in_.sgetn(read, static_cast<std::streamsize>(blockSize_));
        if (got <= 0) {
            chunk.size = filled;
            if (filled != 0 && chunk.bytes[filled - 1] != '\n')
                endedWithoutFeed_ = true;
            return filled != 0;
        }
        filled += static_cast<std::size_t>(got);
        if (filled < size)
            continue;
        // The chunk ends at the last line feed of this block that leaves it size bytes at least.
        const char* from = std::max<const char*>(read, chunk.bytes.get() + size - 1);
        const void* feed = memrchr(from, '\n', static_cast<std::size_t>(chunk.bytes.get() + filled - from));
        if (!feed)
            continue;
        const char* cut = static_cast<const char*>(feed) + 1;
        chunk.size = static_cast<std::size_t>(cut - chunk.bytes.get());
        const auto after = static_cast<std::size_t>(chunk.bytes.get() + filled - cut);
        std::memcpy(block_.get(), cut, after);
        end_ = block_.get() + after;
        return true;
    }
}

bool BlockLineReader::skipToLineStartingWith(std::string_view prefix) {
    const char first = prefix.front();
    // next() leaves at_ where a line starts.
    const char* at = at_;
    bool lineStart = true;
    for (;;) {
        if (at == end_) {
            // lineStart now tells whether the next block starts a line.
            if (!readBlock())
                return false;
            at = at_;
            continue;
        }
        if (lineStart && *at == first &&
            (static_cast<std::size_t>(end_ - at) < prefix.size() || beginsWith(at, prefix))) {
            at_ = at;
            return true;
        }
        const void* found = std::memchr(at + 1, first, static_cast<std::size_t>(end_ - at - 1));
        if (found) {
            at = static_cast<const char*>(found);
            lineStart = at[-1] == '\n';
        } else {
            lineStart = end_[-1] == '\n';
            at = end_;
        }
    }
}
