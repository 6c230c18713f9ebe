#pragma once

#include "blocklinereader.h"
#include "slotworkers.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <streambuf>
#include <string_view>
#include <vector>

// How a reader of a whole large file takes its lines: on threads beside the caller's, chunk after
// chunk of about chunkBytes, or with no threads on the caller's alone.
struct ChunkedReading {
    std::size_t threads = 0;
    // A reader's block, about: what a chunk's lines come to once cut stays in the cache until it is
    // taken, and the chunks ahead of the caller cost a few mebibytes of fresh memory, not tens.
    std::size_t chunkBytes = std::size_t{256} << 10;

    // For what is left to read of in, as it tells (in_avail), on this machine: threads only when that
    // is large enough for them to pay, and the process has the cores.
    static ChunkedReading forRestOf(std::streambuf& in);
};

// The reads of a file, one thread at a time in the order of their turns (0, 1, 2 ...): a thread reads
// its chunk while the others cut theirs.
class ReadingTurns {
public:
    ReadingTurns(BlockLineReader& lines, std::size_t chunkBytes) : lines_(lines), chunkBytes_(chunkBytes) {}

    // Waits for turn, reads the next chunk into chunk, and passes the turn on. False once the input has
    // ended; what the read throws comes out of it, and ends the input for the turns after it.
    bool read(std::size_t turn, LineChunk& chunk);

private:
    void passOn(std::unique_lock<std::mutex>& lock, bool read);

    BlockLineReader& lines_;
    std::size_t chunkBytes_;
    std::mutex mutex_;
    std::condition_variable next_;
    std::size_t turn_ = 0;
    bool ended_ = false;
};

// Calls each(line) for every line of text, a chunk's whole lines (the last perhaps without a line feed),
// in order, each without its line feed.
template <typename Each> void eachLineOf(std::string_view text, Each&& each) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at != end) {
        const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        each(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        at = feed ? lineEnd + 1 : end;
    }
}

// Reads the rest of lines in chunks on how.threads threads (with none, on the caller's): each chunk is read
// in turn, then cut(its text, a Cut) runs on its thread while the next chunks are read and cut, and take(that
// Cut) runs on the caller's thread, chunk after chunk in the file's order. A chunk is whole lines, but
// the last may end without a line feed; its text holds until take returns. A Cut is used again for a
// later chunk: cut starts by emptying it.
template <typename Cut, typename CutLines, typename TakeCut>
void readInChunks(BlockLineReader& lines, const ChunkedReading& how, CutLines cut, TakeCut take) {
    // Chunks ahead of the caller, for each thread: enough that none waits for the next, few enough
    // that they stay a few mebibytes.
    constexpr std::size_t kAheadPerThread = 2;
    struct Slot {
        std::size_t turn = 0;
        bool read = false;
        LineChunk chunk;
        Cut cut;
    };
    std::vector<Slot> slots(how.threads * kAheadPerThread + 1);
    ReadingTurns turns(lines, how.chunkBytes);
    // Declared after the slots and the turns: it joins its threads before they go.
    SlotWorkers workers(how.threads, slots.size(), [&slots, &turns, &cut](std::size_t k) {
        Slot& slot = slots[k];
        slot.read = turns.read(slot.turn, slot.chunk);
        if (slot.read)
            cut(slot.chunk.text(), slot.cut);
    });
    std::size_t started = 0;
    std::size_t taken = 0;
    bool ended = false;
    for (;;) {
        for (; !ended && started - taken < slots.size(); ++started) {
            slots[started % slots.size()].turn = started;
            workers.start(started % slots.size());
        }
        if (taken == started)
            break;
        const std::size_t k = taken++ % slots.size();
        workers.waitFor(k);
        // The chunks started after the end find it too, and are only waited for.
        if (!slots[k].read) {
            ended = true;
            continue;
        }
        take(slots[k].cut);
    }
}
