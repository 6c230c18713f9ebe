// The least any program must do to replace a file so that a crash leaves the old or the new one:
//   bench_durablecopy SOURCE TARGET...
// For each target in turn: copies SOURCE to a fresh file beside the target, flushes it to the disk,
// renames it over the target and flushes the target's folder. One target is the floor of one durable
// change; two are the floor of a change that also keeps a copy of the file as it was.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool copyInto(int from, int to) {
    std::vector<char> block(1 << 20);
    for (;;) {
        ssize_t got = read(from, block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, block.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0)
                return false;
            done += put;
        }
    }
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool durableCopy(const std::string& source, const std::string& target) {
    std::string fresh = target + ".new";
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    int to = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = from >= 0 && to >= 0 && copyInto(from, to) && fsync(to) == 0;
    if (from >= 0)
        close(from);
    if (to >= 0 && close(to) != 0)
        ok = false;
    ok = ok && rename(fresh.c_str(), target.c_str()) == 0;
    int folder = ok ? open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ok = folder >= 0 && fsync(folder) == 0;
    if (folder >= 0)
        close(folder);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_durablecopy SOURCE TARGET...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        if (!durableCopy(argv[1], argv[i])) {
            std::perror(("bench_durablecopy: " + std::string(argv[i])).c_str());
            return 1;
        }
    }
    return 0;
}
