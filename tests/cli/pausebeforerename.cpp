// Preloaded into velmora-cli by the concurrency tests. When VELMORA_PAUSE_BEFORE_RENAME names a folder,
// the first rename() of the process makes the file "reached" there and then waits until a file "go"
// appears beside it: the test holds a writer between the reads that decided its change and the rename
// that makes it, and lets another writer run in between.
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static bool paused = false;
    const char* dir = std::getenv("VELMORA_PAUSE_BEFORE_RENAME");
    if (dir && !paused) {
        paused = true;
        std::string base(dir);
        close(open((base + "/reached").c_str(), O_CREAT | O_WRONLY, 0600));
        while (access((base + "/go").c_str(), F_OK) != 0)
            usleep(1000);
    }
    return real(from, to);
}
