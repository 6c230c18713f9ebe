#include "format/slotworkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// A job that may not end before another has: the caller still takes each slot in its own turn, and
// sees what its job wrote.
TEST(SlotWorkers, ASlotWhoseJobEndsLastIsTakenFirstWithItsWork) {
    std::vector<int> written(2, 0);
    std::atomic<bool> secondEnded{false};
    std::mutex mutex;
    std::condition_variable ended;
    SlotWorkers workers(2, 2, [&](std::size_t slot) {
        if (slot == 0) {
            std::unique_lock<std::mutex> lock(mutex);
            ended.wait(lock, [&] { return secondEnded.load(); });
            written[0] = 10;
            return;
        }
        written[1] = 11;
        {
            std::lock_guard<std::mutex> lock(mutex);
            secondEnded = true;
        }
        ended.notify_all();
    });
    workers.start(0);
    workers.start(1);
    workers.waitFor(0);
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(written[0], 10);
    workers.waitFor(1);
    EXPECT_EQ(written[1], 11);
}

// Slots used again and again, on threads and without any, each job's work seen in turn.
TEST(SlotWorkers, SlotsUsedAgainGiveEachJobsWorkInTurn) {
    for (std::size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<std::size_t> turnOf(3), doubled(3);
        SlotWorkers workers(threads, 3, [&](std::size_t slot) { doubled[slot] = turnOf[slot] * 2; });
        std::size_t started = 0;
        for (std::size_t taken = 0; taken < 100; ++taken) {
            for (; started < 100 && started - taken < 3; ++started) {
                turnOf[started % 3] = started;
                workers.start(started % 3);
            }
            workers.waitFor(taken % 3);
            ASSERT_EQ(doubled[taken % 3], taken * 2);
        }
    }
}

TEST(SlotWorkers, WhatAJobThrowsComesOutOfTheWaitForItsSlot) {
    for (std::size_t threads : {0u, 2u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        SlotWorkers workers(threads, 2, [](std::size_t slot) {
            if (slot == 1)
                throw std::runtime_error("no room");
        });
        workers.start(0);
        workers.start(1);
        EXPECT_NO_THROW(workers.waitFor(0));
        EXPECT_THROW(workers.waitFor(1), std::runtime_error);
        // The slot is good again once its failure is taken.
        workers.start(1);
        EXPECT_THROW(workers.waitFor(1), std::runtime_error);
    }
}

} // namespace
