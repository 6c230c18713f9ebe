#include "programpath.h"

#include <climits>
#include <cstdlib>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether dir (ending in "/") holds velmora's icons, judged by the first of its menu's.
bool holdsIcons(const std::string& dir) {
    struct stat st;
    return stat((dir + "move.png").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string programDir(const std::string& programPath) {
    // dirname may change its argument, so it gets a copy.
    std::vector<char> copy(programPath.begin(), programPath.end());
    copy.push_back('\0');
    return dirname(copy.data());
}

std::string runningProgramDir() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return std::string();
    }
    self[length] = '\0';
    std::string dir = programDir(self);
    return !dir.empty() && dir[0] == '/' ? dir : std::string();
}

void appendProgramDirToPath() {
    // A relative entry such as "." would let the current directory supply the tools.
    std::string dir = runningProgramDir();
    if (dir.empty()) {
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

std::string iconsDir(const std::string& programPath, const std::string& runningDir,
                     const std::string& installedIcons) {
    std::string beside = programDir(programPath) + "/images/";
    if (holdsIcons(beside) || runningDir.empty() || installedIcons.empty()) {
        return beside;
    }
    // Started from a desktop menu as plain "velmora", argv[0] names no directory, and images/ is
    // looked for in the current one, the home folder, where an images/ may hold anything: only
    // the running program's own file tells where the package put the icons.
    std::string installed = runningDir + "/" + installedIcons;
    char resolved[PATH_MAX];
    if (!isDirectory(installed) || !realpath(installed.c_str(), resolved)) {
        return beside;
    }
    return std::string(resolved) + "/";
}
