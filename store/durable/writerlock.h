#pragma once

#include "uniquefd.h"

#include <chrono>
#include <functional>
#include <string>

// The lock that every writer of one phone's menu files holds from the read that decides its change to
// the last rename: an flock on the folder that really holds the menu tree (links followed), where the
// phone keeps UserRegistry too. A rename inside a folder never replaces the folder, so the lock holds
// across it; the system drops the lock when its holder dies, whatever killed it; and nothing is added
// to the phone's own folder, which the phone's programs may list. Readers need no lock: every file is
// replaced by one atomic rename.
class WriterLock {
public:
    enum class Result {
        Held,     // this writer holds the lock now
        NoFolder, // the tree's folder does not exist: there is nothing to change, so nothing to lock
        Busy,     // another writer kept it for the whole wait
        Failed,   // the folder could not be locked at all
    };

    // What the wait reads the time from and pauses with: the steady clock and a real sleep, unless a
    // test hands its own.
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
    };
    // How long a writer waits before it says that it waits.
    static constexpr std::chrono::milliseconds noticeAfter{1000};

    WriterLock();
    explicit WriterLock(Clock clock);

    // Takes the lock for the menu tree at treePath, waiting at most wait for a writer that holds it.
    // longWait, when given, is called once if the lock is still taken after noticeAfter, and the wait
    // goes on.
    Result acquire(const std::string& treePath, std::chrono::milliseconds wait,
                   const std::function<void()>& longWait = {});

    // The folder whose lock was asked for, for messages.
    const std::string& folder() const { return folder_; }

    // How long writers wait: a few seconds, or VELMORA_LOCK_WAIT seconds (fractions allowed, at most an
    // hour) when it is set and not empty. False, with error naming the value, when it is no such number:
    // a wait the user did not ask for is no safe guess.
    static bool defaultWait(std::chrono::milliseconds& wait, std::string& error);

private:
    Clock clock_;
    UniqueFd fd_; // the lock goes with the descriptor
    std::string folder_;
};
