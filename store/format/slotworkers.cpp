/*
 * Runs a job on slot numbers that a fixed set of threads takes from a queue. start queues a slot
 * and wakes a worker, work runs the job and records its end and any exception by slot, and waitFor
 * blocks for that end and rethrows. The threads share the queue, the results and the closing flag
 * under mutex_, while the job itself runs outside it.
 */
#include "slotworkers.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

SlotWorkers::SlotWorkers(std::size_t threads, std::size_t slots, std::function<void(std::size_t)> job)
    : job_(std::move(job)), done_(slots, 0), failed_(slots) {
    threads_.reserve(threads);
    for (std::size_t k = 0; k < threads; ++k) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads may start (a limit on them): those started do the jobs, or with none
            // the caller does.
            break;
        }
    }
}

SlotWorkers::~SlotWorkers() {
    {
        // The flag is set under the mutex, so a worker between its check and its sleep cannot miss
        // the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        waiting_.clear();
    }
    started_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void SlotWorkers::start(std::size_t slot) {
    if (threads_.empty()) {
        done_[slot] = 1;
        try {
            job_(slot);
        } catch (...) {
            failed_[slot] = std::current_exception();
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_[slot] = 0;
        waiting_.push_back(slot);
    }
    started_.notify_one();
}

void SlotWorkers::waitFor(std::size_t slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [&] { return done_[slot] != 0; });
    if (failed_[slot]) {
        std::exception_ptr failure = failed_[slot];
        // Cleared so that a later round on this slot does not rethrow an old failure.
        failed_[slot] = nullptr;
        std::rethrow_exception(failure);
    }
}

void SlotWorkers::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (closing_)
            return;
        const std::size_t slot = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            job_(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Both are set under one lock, so a waiter that sees done_ also sees the failure.
        failed_[slot] = failure;
        done_[slot] = 1;
        ended_.notify_all();
    }
}

std::size_t SlotWorkers::spareThreads(std::size_t most) {
    // The cores this process may run on, which a cpuset or taskset may make fewer than the machine's.
    std::size_t cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = static_cast<std::size_t>(CPU_COUNT(&allowed));
    // One core is left for the caller: with most 4, 8 cores give 4 and 3 give 2; an unknown count,
    // 0, gives none.
    return cores <= 1 ? 0 : std::min(cores - 1, most);
}
