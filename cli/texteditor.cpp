#include "texteditor.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace texteditor {

std::string chosen() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "vi";
}

std::string shellQuoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int run(const std::string& editor, const std::string& path) {
    std::fflush(nullptr);
    // system() runs the shell and ignores SIGINT and SIGQUIT here until it ends, as an editor wants.
    int status = std::system((editor + " " + shellQuoted(path)).c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace texteditor
