#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that run one job over numbered slots, for a caller that fills slots in turn, starts
// the job on each and takes them back in the same turn: what the job does to a slot is seen by the
// caller once waitFor(that slot) returns, and the caller does not touch a slot between start and
// waitFor. With no threads (or where none may start) the job runs in start, on the caller's thread.
class SlotWorkers {
public:
    SlotWorkers(std::size_t threads, std::size_t slots, std::function<void(std::size_t)> job);
    // Lets the jobs running end, drops the ones not started, and joins the threads.
    ~SlotWorkers();
    SlotWorkers(const SlotWorkers&) = delete;
    SlotWorkers& operator=(const SlotWorkers&) = delete;

    void start(std::size_t slot);
    // Returns once the job on slot has ended; rethrows what it threw.
    void waitFor(std::size_t slot);

    // Threads worth starting beside the caller's on the cores this process may use, at most most.
    static std::size_t spareThreads(std::size_t most);

private:
    void work();

    std::function<void(std::size_t)> job_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable ended_;
    std::deque<std::size_t> waiting_; // slots started and not taken by a thread yet
    std::vector<char> done_;          // by slot
    std::vector<std::exception_ptr> failed_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
