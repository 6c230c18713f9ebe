#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

// The text of an outline being written, written out to a stream a block at a time: a million lines
// are put together in place, each without a string's checks for every piece of it.
class OutlineText {
public:
    // The most room() gives at once; a longer piece goes through +=.
    static constexpr std::size_t kMostRoom = 4096;
    // The bytes past the room asked for that a writer may scribble on (a fixed run of blanks copied
    // whole and then counted short), which the next piece writes over.
    static constexpr std::size_t kSlack = 64;

    // Writes to out (not owned) as the text fills.
    explicit OutlineText(std::ostream& out);

    OutlineText& operator+=(std::string_view bytes);
    OutlineText& operator+=(char byte) { return *this += std::string_view(&byte, 1); }
    void blanks(std::size_t count);

    // Where the next size bytes (at most kMostRoom) go, with kSlack bytes more behind them; what is
    // held is written out first when there is no such room. wrote(size) then adds those size bytes.
    char* room(std::size_t size) {
        if (kBuffer - size_ < size + kSlack)
            finish();
        return buffer_.get() + size_;
    }
    void wrote(std::size_t size) { size_ += size; }

    // Writes out what is held.
    void finish();

private:
    // A block's worth and room for the longest piece room() gives beyond it.
    static constexpr std::size_t kBuffer = 128 * 1024 + kMostRoom + kSlack;

    std::ostream& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};
