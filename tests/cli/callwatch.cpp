// Preloaded into velmora-cli by the tests of the change protocol, to see and steer the calls that make a
// change durable. Each setting is read from the environment:
//
//   VELMORA_CALL_LOG=FILE          appends a line to FILE for each fsync, fdatasync, rename, renameat2
//                                  and link: "fsync PATH", "rename FROM TO" (a descriptor's path read
//                                  from /proc/self/fd).
//   VELMORA_KILL_AT=WHEN-CALL:GLOB  kills the process (SIGKILL) before or after (WHEN) the first call of
//                                  CALL (rename, fsync, unlink) whose path matches GLOB (fnmatch, "*"
//                                  crossing "/"): for a rename the path it renames to, for an unlinkat
//                                  the name's path in its folder. After means after the call succeeded.
//   VELMORA_FAIL_AT=CALL:GLOB      makes each such call fail with EIO: a rename without renaming, a
//                                  close after closing (as a late write error would); a read gives
//                                  the first half of the file, then fails (a file cut short).
//                                  With CALL pthread_create (and GLOB "*"), no thread starts: each
//                                  start fails with EAGAIN, as where a process may start no more.
//   VELMORA_PAUSE_AT=WHEN-CALL:GLOB with VELMORA_PAUSE_DIR=DIR   at that moment makes the file
//                                  "reached" in DIR, then waits until a file "go" appears beside it.
//
// So a test stops a writer at the moment it names ("after-rename:*/UserRegistry"), not at a moment
// left to chance.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// WHEN-CALL:GLOB or CALL:GLOB, split.
struct Moment {
    std::string when;
    std::string call;
    std::string glob;
};

bool momentFrom(const char* variable, Moment& moment) {
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return false;
    std::string value = text;
    std::size_t colon = value.find(':');
    if (colon == std::string::npos)
        return false;
    std::string head = value.substr(0, colon);
    moment.glob = value.substr(colon + 1);
    std::size_t dash = head.find('-');
    moment.when = dash == std::string::npos ? "" : head.substr(0, dash);
    moment.call = dash == std::string::npos ? head : head.substr(dash + 1);
    return true;
}

std::string pathOf(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t size = readlink(link, target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

void logCall(const std::string& line) {
    const char* file = std::getenv("VELMORA_CALL_LOG");
    if (!file || !*file)
        return;
    int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text = line + "\n";
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    syscall(SYS_close, fd);
}

bool matches(const Moment& moment, const std::string& call, const std::string& path) {
    return moment.call == call && fnmatch(moment.glob.c_str(), path.c_str(), 0) == 0;
}

bool at(const char* variable, const char* when, const std::string& call, const std::string& path) {
    Moment moment;
    return momentFrom(variable, moment) && moment.when == when && matches(moment, call, path);
}

// Kills the process, or holds it, when a setting names this call at this moment; a pause is made once.
void killIfAt(const char* when, const std::string& call, const std::string& path) {
    if (at("VELMORA_KILL_AT", when, call, path))
        kill(getpid(), SIGKILL);
    static bool paused = false;
    const char* dir = std::getenv("VELMORA_PAUSE_DIR");
    if (!paused && dir && at("VELMORA_PAUSE_AT", when, call, path)) {
        paused = true;
        std::string base(dir);
        syscall(SYS_close, open((base + "/reached").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        while (access((base + "/go").c_str(), F_OK) != 0)
            usleep(1000);
    }
}

bool failsHere(const std::string& call, const std::string& path) {
    Moment moment;
    return momentFrom("VELMORA_FAIL_AT", moment) && moment.when.empty() && matches(moment, call, path);
}

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int syncing(const char* name, int (*sync)(int), int fd) {
    std::string path = pathOf(fd);
    killIfAt("before", "fsync", path);
    int result = sync(fd);
    int saved = errno;
    logCall(std::string(name) + " " + path);
    if (result == 0)
        killIfAt("after", "fsync", path);
    errno = saved;
    return result;
}

template <typename Call> int renaming(const char* name, const char* from, const char* to, Call call) {
    killIfAt("before", "rename", to);
    if (failsHere("rename", to)) {
        errno = EIO;
        return -1;
    }
    int result = call();
    int saved = errno;
    if (result == 0) {
        logCall(std::string(name) + " " + from + " " + to);
        killIfAt("after", "rename", to);
    }
    errno = saved;
    return result;
}

} // namespace

extern "C" int fsync(int fd) {
    static auto sync = real<int (*)(int)>("fsync");
    return syncing("fsync", sync, fd);
}

extern "C" int fdatasync(int fd) {
    static auto sync = real<int (*)(int)>("fdatasync");
    return syncing("fdatasync", sync, fd);
}

extern "C" int rename(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return renaming("rename", from, to, [&] { return next(from, to); });
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return renaming("renameat2", from, to, [&] { return next(fromDir, from, toDir, to, flags); });
}

extern "C" int link(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("link");
    int result = next(from, to);
    int saved = errno;
    if (result == 0)
        logCall(std::string("link ") + from + " " + to);
    errno = saved;
    return result;
}

extern "C" int unlink(const char* path) {
    static auto next = real<int (*)(const char*)>("unlink");
    killIfAt("before", "unlink", path);
    int result = next(path);
    int saved = errno;
    if (result == 0)
        killIfAt("after", "unlink", path);
    errno = saved;
    return result;
}

// Counts as an unlink of the path the name has in its folder.
extern "C" int unlinkat(int dirFd, const char* name, int flags) {
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    std::string path = dirFd == AT_FDCWD || name[0] == '/' ? std::string(name) : pathOf(dirFd) + "/" + name;
    killIfAt("before", "unlink", path.c_str());
    int result = next(dirFd, name, flags);
    int saved = errno;
    if (result == 0)
        killIfAt("after", "unlink", path.c_str());
    errno = saved;
    return result;
}

extern "C" int close(int fd) {
    static auto next = real<int (*)(int)>("close");
    Moment moment;
    if (!momentFrom("VELMORA_FAIL_AT", moment) || moment.call != "close")
        return next(fd);
    std::string path = pathOf(fd);
    int result = next(fd);
    if (result == 0 && failsHere("close", path)) {
        errno = EIO;
        return -1;
    }
    return result;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    Moment moment;
    if (!momentFrom("VELMORA_FAIL_AT", moment) || moment.call != "read" || !failsHere("read", pathOf(fd)))
        return next(fd, buffer, count);
    struct stat st;
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (fstat(fd, &st) != 0 || at < 0)
        return next(fd, buffer, count);
    off_t half = st.st_size / 2;
    if (at >= half) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, std::min(count, static_cast<size_t>(half - at)));
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    static auto next =
        real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
    if (failsHere("pthread_create", "")) {
        logCall("pthread_create refused");
        return EAGAIN;
    }
    return next(thread, attributes, start, argument);
}
