#include "programpath.h"

#include <climits>
#include <cstdlib>
#include <libgen.h>
#include <unistd.h>
#include <vector>

std::string programDir(const std::string& programPath) {
    // dirname may change its argument, so it gets a copy.
    std::vector<char> copy(programPath.begin(), programPath.end());
    copy.push_back('\0');
    return dirname(copy.data());
}

void appendProgramDirToPath() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return;
    }
    self[length] = '\0';
    // A relative entry such as "." would let the current directory supply the tools.
    std::string dir = programDir(self);
    if (dir.empty() || dir[0] != '/') {
        return;
    }
    const char* path = std::getenv("PATH");
    std::string value;
    if (path && *path) {
        value = path;
    } else {
        // An unset PATH means the system's default search path to the shell; keep it.
        std::vector<char> standard(confstr(_CS_PATH, nullptr, 0) + 1, '\0');
        confstr(_CS_PATH, standard.data(), standard.size());
        value = standard.data();
    }
    value += value.empty() ? dir : ":" + dir;
    setenv("PATH", value.c_str(), 1);
}
