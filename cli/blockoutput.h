#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string_view>

// An answer of many short lines gathered in one buffer and written to its stream in large pieces: a
// write per line would cost more than making the line, and appending to a string more than filling
// the bytes in place. Nothing reaches the stream before a piece is full or flush is called.
class BlockOutput {
public:
    explicit BlockOutput(std::ostream& out, std::size_t pieceSize = std::size_t(256) << 10);

    // The place of count more bytes at the end of the answer, for the caller to fill at once: valid
    // until the next call. Writes out what was gathered first when it has no room for them.
    char* room(std::size_t count) {
        if (count > static_cast<std::size_t>(end_ - used_))
            makeRoom(count);
        char* at = used_;
        used_ += count;
        return at;
    }
    // Appends bytes to the answer.
    void append(std::string_view bytes) {
        if (!bytes.empty())
            std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    }
    // Writes out everything gathered so far.
    void flush();

private:
    void makeRoom(std::size_t count);

    std::ostream& out_;
    std::size_t size_;
    // Left uninitialised: a short answer touches only its first pages.
    std::unique_ptr<char[]> buffer_;
    char* used_;
    char* end_;
};
