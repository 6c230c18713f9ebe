// Preloaded into velmora-cli by the concurrency tests. When VELMORA_NOTE_LOCK_WAIT names a folder, the
// first flock() of the process that finds a folder locked by another makes the file "waiting" there:
// the test knows the writer has come to the lock and found it taken, without guessing how long that
// takes.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    static bool noted = false;
    int result = real(fd, operation);
    int saved = errno;
    struct stat st;
    const char* dir = std::getenv("VELMORA_NOTE_LOCK_WAIT");
    if (dir && !noted && result != 0 && saved == EWOULDBLOCK && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        noted = true;
        close(open((std::string(dir) + "/waiting").c_str(), O_CREAT | O_WRONLY, 0600));
    }
    errno = saved;
    return result;
}
