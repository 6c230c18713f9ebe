// Preloaded into a velmora-cli by the benchmarks to see, from outside, how long it holds the writers'
// lock: when VELMORA_BENCH_LOCK_LOG names a file, the process appends one line to it as it ends,
// "held SECONDS" from the flock() that took a folder's lock to the close() that let it go (or to the
// end, when it never closed it), or "not taken" when it never took one.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int lockedFd = -1;
Clock::time_point takenAt;
double heldSeconds = -1;

void release() {
    heldSeconds = std::chrono::duration<double>(Clock::now() - takenAt).count();
    lockedFd = -1;
}

__attribute__((destructor)) void report() {
    const char* log = std::getenv("VELMORA_BENCH_LOCK_LOG");
    if (!log || !*log)
        return;
    if (lockedFd >= 0)
        release();
    if (std::FILE* file = std::fopen(log, "a")) {
        if (heldSeconds < 0)
            std::fprintf(file, "not taken\n");
        else
            std::fprintf(file, "held %.6f\n", heldSeconds);
        std::fclose(file);
    }
}

} // namespace

extern "C" int flock(int fd, int operation) {
    static auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    int result = real(fd, operation);
    int saved = errno;
    struct stat st;
    if (result == 0 && (operation & LOCK_EX) && lockedFd < 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        lockedFd = fd;
        takenAt = Clock::now();
    }
    errno = saved;
    return result;
}

extern "C" int close(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    if (fd == lockedFd)
        release();
    return real(fd);
}
