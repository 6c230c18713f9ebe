#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

// Whole lines of a stream in memory of their own, for a reader that looks at them on another thread
// while the next ones are read (BlockLineReader::nextChunk).
struct LineChunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;

    std::string_view text() const { return std::string_view(bytes.get(), size); }
};

// Splits what a stream buffer holds into lines, reading it in large blocks. Each line comes out as a
// view of the bytes in place, without its line feed (a carriage return before it stays, as do NUL
// bytes): no line is copied unless it spans the end of a block, and then only into a carry buffer
// that holds that one line. The lines are the ones std::getline gives: the last one also without a
// line feed, and nothing after a final line feed.
//
// Over FdReadBuf (what safefile::readFile reads through) each block is read straight from the
// descriptor into this reader's own memory. A read error ends the input like an end of file, as it
// does for the stream buffer.
class BlockLineReader {
public:
    // Large enough that the system calls cost nothing beside the scan, small enough that a block
    // just read is still in the processor's cache when it is scanned.
    static constexpr std::size_t kBlockSize = 256 * 1024;

    // Reads in (not owned) in blocks of blockSize bytes (at least 1).
    explicit BlockLineReader(std::streambuf& in, std::size_t blockSize = kBlockSize);

    // Sets line to the next line and returns true; false at the end of the input. The view holds until
    // the next call.
    bool next(std::string_view& line) {
        if (nextInBlock(line))
            return true;
        if (!nextAcrossBlocks())
            return false;
        line = joined_;
        return true;
    }

    // Sets line to the next line and returns true when it ends in the block read last; false, having
    // read nothing, when it does not (next() then reads on). The lines it gives, and the last one
    // next() gave, hold until next() reads another block, so a caller may gather the views of many
    // lines and look at them together.
    bool nextInBlock(std::string_view& line) {
        const void* feed = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
        if (!feed)
            return false;
        const char* lineEnd = static_cast<const char*>(feed);
        line = std::string_view(at_, static_cast<std::size_t>(lineEnd - at_));
        at_ = lineEnd + 1;
        return true;
    }

    // Passes over the lines that do not begin with prefix (not empty) without looking for their ends:
    // it looks only for prefix's first byte, with memchr, at the starts of lines. Stops at the start of
    // the first line that begins with prefix, or earlier at one too near the end of a block to tell;
    // next() gives that line. False when the input ends first.
    bool skipToLineStartingWith(std::string_view prefix);

    // Moves the next lines, whole, into chunk: what is left of the block, then more read straight into
    // chunk's memory, until a line feed in the last block read leaves size bytes at least before it (or
    // the input ends). The lines after that feed stay for the next call. False, with chunk empty,
    // at the end of the input; the last chunk may end without a line feed, as endedWithoutFeed() then
    // says. Mixed with next(), it carries on where next() stopped.
    bool nextChunk(LineChunk& chunk, std::size_t size);

    // Whether the input ended without a line feed after the last line that next() or nextChunk() gave;
    // false while lines end with one.
    bool endedWithoutFeed() const { return endedWithoutFeed_; }

private:
    // Sets joined_ to the line that starts with what is left of the block and ends in a later one (or
    // at the end of the input), joined in carry_. Not an argument: the caller's line then stays in
    // registers.
    bool nextAcrossBlocks();
    // Reads the next block; false at the end of the input.
    bool readBlock();

    std::streambuf& in_;
    std::size_t blockSize_;
    // Left uninitialised, as FdReadBuf's: a small file touches only the first pages.
    std::unique_ptr<char[]> block_;
    const char* at_;  // the first byte not handed out yet
    const char* end_; // one past the last byte read into the block
    std::string carry_;
    std::string_view joined_;
    bool endedWithoutFeed_ = false;
};
