#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

// The text of an outline being written, written out to a stream a block at a time: a million lines
// are put together in place, each without a string's checks for every piece of it. Once a first block
// is full, the blocks are written on a thread of their own while the next one fills (here, where no
// thread may start).
class ExportBuffer {
public:
    // The room room() gives; a longer piece goes through +=.
    static constexpr std::size_t kMostRoom = 4096;
    // The bytes past the room asked for that a writer may scribble on (a fixed run of blanks copied
    // whole and then counted short), which the next piece writes over.
    static constexpr std::size_t kSlack = 64;
    // Writes to out (not owned) as the text fills; out is not to be used elsewhere until finish().
    explicit ExportBuffer(std::ostream& out);
    ~ExportBuffer();
    ExportBuffer(const ExportBuffer&) = delete;
    ExportBuffer& operator=(const ExportBuffer&) = delete;

    ExportBuffer& operator+=(std::string_view bytes);
    ExportBuffer& operator+=(char byte) { return *this += std::string_view(&byte, 1); }
    void blanks(std::size_t count);

    // Where the next bytes go: kMostRoom of them, with kSlack more behind them (what is held is
    // handed out first once it is a block). wrote(size) then adds the size bytes written there.
    char* room() {
        if (size_ >= kBlock)
            handOut();
        return buffer_.get() + size_;
    }
    void wrote(std::size_t size) { size_ += size; }

    // Writes out what is held, and returns once all of it is written.
    void finish();

private:
    class BlockWriter;
    // What is written out at once: as much as a file's writer buffers (FdWriteBuf), which then
    // writes it straight to the file rather than copying it into its buffer first.
    static constexpr std::size_t kBlock = 1024 * 1024;
    static constexpr std::size_t kBuffer = kBlock + kMostRoom + kSlack;

    // Hands what is held to the writer, and takes a block to fill from it.
    void handOut();

    std::ostream& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::unique_ptr<BlockWriter> writer_; // from the first block handed out
    bool alone_ = false;                  // no writer's thread could start
};
