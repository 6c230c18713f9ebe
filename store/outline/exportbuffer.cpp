#include "exportbuffer.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>

// Writes the blocks handed to it to the stream, one after the other, on a thread of its own. A block
// is its while it writes it: the one handed back to fill is the one written before.
class ExportBuffer::BlockWriter {
public:
    explicit BlockWriter(std::ostream& out) : out_(out), thread_([this] { work(); }) {}

    ~BlockWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Takes block, of size bytes, to write once the one before is written, and gives back a block to
    // fill: that one, or a new one the first time.
    std::unique_ptr<char[]> swap(std::unique_ptr<char[]> block, std::size_t size) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
        rethrow();
        pending_ = std::move(block);
        pendingSize_ = size;
        std::unique_ptr<char[]> spare = std::move(spare_);
        lock.unlock();
        changed_.notify_all();
        return spare ? std::move(spare) : std::unique_ptr<char[]>(new char[kBuffer]);
    }

    // Returns once every block handed over is written; the stream is the caller's again until the
    // next swap.
    void drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
        rethrow();
    }

private:
    void rethrow() {
        if (failed_)
            std::rethrow_exception(std::exchange(failed_, nullptr));
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return closing_ || pending_; });
            if (!pending_)
                return;
            lock.unlock();
            std::exception_ptr failure;
            try {
                out_.write(pending_.get(), static_cast<std::streamsize>(pendingSize_));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failed_ = failure;
            spare_ = std::move(pending_);
            changed_.notify_all();
        }
    }

    std::ostream& out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<char[]> pending_; // handed over, being written
    std::size_t pendingSize_ = 0;
    std::unique_ptr<char[]> spare_; // written, to be handed back
    std::exception_ptr failed_;
    bool closing_ = false;
    std::thread thread_; // last: it starts once the rest stands
};

ExportBuffer::ExportBuffer(std::ostream& out) : out_(out), buffer_(new char[kBuffer]) {}

ExportBuffer::~ExportBuffer() = default;

ExportBuffer& ExportBuffer::operator+=(std::string_view bytes) {
    if (bytes.size() > kMostRoom) {
        finish();
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return *this;
    }
    if (bytes.empty())
        return *this; // an empty name's view may point nowhere, which memcpy must not be given
    std::memcpy(room(), bytes.data(), bytes.size());
    wrote(bytes.size());
    return *this;
}

void ExportBuffer::blanks(std::size_t count) {
    for (std::size_t n; count > 0; count -= n) {
        n = std::min(count, kMostRoom);
        std::memset(room(), ' ', n);
        wrote(n);
    }
}

void ExportBuffer::handOut() {
    if (!writer_ && !alone_) {
        try {
            writer_ = std::make_unique<BlockWriter>(out_);
        } catch (const std::system_error&) {
            alone_ = true; // no thread may start: the blocks are written here
        }
    }
    if (writer_)
        buffer_ = writer_->swap(std::move(buffer_), size_);
    else
        out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
}

void ExportBuffer::finish() {
    if (writer_)
        writer_->drain();
    out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
}
