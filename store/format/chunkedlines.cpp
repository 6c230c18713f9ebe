#include "chunkedlines.h"

namespace {

// Below this a file is read on the caller's thread alone: a phone's menu of a few hundred lines is
// read before a thread would have started.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{8} << 20;
// Threads beside the caller's, which read, cut and look up while the caller takes what they cut: the
// caller's share is about what three of them do.
constexpr std::size_t kMostThreads = 3;

} // namespace

ChunkedReading ChunkedReading::forRestOf(std::streambuf& in) {
    ChunkedReading how;
    if (in.in_avail() >= static_cast<std::streamsize>(kThreadedFrom))
        how.threads = SlotWorkers::spareThreads(kMostThreads);
    return how;
}

bool ReadingTurns::read(std::size_t turn, LineChunk& chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    next_.wait(lock, [&] { return turn_ == turn; });
    bool read = false;
    try {
        read = !ended_ && lines_.nextChunk(chunk, chunkBytes_);
    } catch (...) {
        // The turn passes on all the same, the input ended: the turns after it would wait for ever,
        // and the threads that wait in them could not be joined.
        passOn(lock, false);
        throw;
    }
    passOn(lock, read);
    return read;
}

void ReadingTurns::passOn(std::unique_lock<std::mutex>& lock, bool read) {
    ended_ = !read;
    ++turn_;
    lock.unlock();
    next_.notify_all();
}
