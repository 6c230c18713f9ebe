/*
 * Takes an exclusive flock on the folder that holds a menu tree, by trying, pausing and trying
 * again until a deadline. defaultWait works out how long that may last, and acquire does the
 * waiting through clock_. On Held the descriptor stays in fd_, and the lock lasts as long as it
 * does; Busy and Failed leave fd_ empty.
 */
#include "writerlock.h"

#include "reallocation.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kWait{5000};
constexpr int kLongestWait = 3600; // seconds

WriterLock::Clock systemClock() {
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

} // namespace

WriterLock::WriterLock() : clock_(systemClock()) {}

WriterLock::WriterLock(Clock clock) : clock_(std::move(clock)) {}

bool WriterLock::defaultWait(std::chrono::milliseconds& wait, std::string& error) {
    wait = kWait;
    const char* text = std::getenv("VELMORA_LOCK_WAIT");
    if (!text || !*text)
        return true;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // strtod stops at the first character it cannot use, so "5s" fails on *end; !(seconds >= 0)
    // also catches NaN, which a plain seconds < 0 would let through.
    if (*end != '\0' || !(seconds >= 0) || seconds > kLongestWait) {
        error = "VELMORA_LOCK_WAIT is \"" + std::string(text) + "\", not a number of seconds from 0 to " +
                std::to_string(kLongestWait);
        return false;
    }
    wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

WriterLock::Result WriterLock::acquire(const std::string& treePath, std::chrono::milliseconds wait,
                                       const std::function<void()>& longWait) {
    std::string base;
    if (!safefile::realLocation(treePath, folder_, base))
        return Result::NoFolder;
    // O_CLOEXEC keeps the descriptor from programs started by exec, which could otherwise go on
    // holding the lock.
    fd_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_.valid())
        return errno == ENOENT ? Result::NoFolder : Result::Failed;
    // Polled rather than blocking, so the wait has an end; the pauses grow from a millisecond, so a
    // lock that is free again soon is taken soon.
    const auto started = clock_.now();
    const auto deadline = started + wait;
    // Without a callback the notice counts as given, so the empty function is not called.
    bool noticed = !longWait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0)
            return Result::Held;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            fd_.reset();
            return Result::Failed;
        }
        const auto now = clock_.now();
        // Looked at only after a try, so a wait of 0 still makes one attempt.
        if (now >= deadline) {
            fd_.reset();
            return Result::Busy;
        }
        if (!noticed && now - started >= noticeAfter) {
            noticed = true;
            longWait();
        }
        clock_.sleep(pause);
        // The pauses run 1, 2, 4, 8, 16, then 20 milliseconds from there on.
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
}
