#include "writerlock.h"

#include "safefile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kWait{5000};
constexpr int kLongestWait = 3600; // seconds

} // namespace

bool WriterLock::defaultWait(std::chrono::milliseconds& wait, std::string& error) {
    wait = kWait;
    const char* text = std::getenv("VELMORA_LOCK_WAIT");
    if (!text || !*text)
        return true;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (*end != '\0' || !(seconds >= 0) || seconds > kLongestWait) {
        error = "VELMORA_LOCK_WAIT is \"" + std::string(text) + "\", not a number of seconds from 0 to " +
                std::to_string(kLongestWait);
        return false;
    }
    wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

WriterLock::Result WriterLock::acquire(const std::string& treePath, std::chrono::milliseconds wait) {
    std::string base;
    if (!safefile::realLocation(treePath, folder_, base))
        return Result::NoFolder;
    fd_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_.valid())
        return errno == ENOENT ? Result::NoFolder : Result::Failed;
    // Polled rather than blocking, so the wait has an end; the pauses grow from a millisecond, so a
    // lock that is free again soon is taken soon.
    auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0)
            return Result::Held;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            fd_.reset();
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fd_.reset();
            return Result::Busy;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
}
