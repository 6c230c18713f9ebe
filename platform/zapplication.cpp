#include "zapplication.h"

#include "statetrace.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Runs before QApplication's constructor, which would abort with several lines about plugins.
int& requireDisplay(int& argc) {
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "No display to show a window on: set DISPLAY, or run under a virtual one "
                             "(xvfb-run -a COMMAND), or set QT_QPA_PLATFORM=offscreen.\n");
        std::exit(2);
    }
    return argc;
}

// Without XDG_RUNTIME_DIR (a root shell, a launcher script) Qt picks /tmp/runtime-<user> itself but
// says so on standard error, which the dialog tools keep for nothing but real trouble. Use the same
// folder, made private, and say nothing.
void provideRuntimeDir() {
    if (isSet("XDG_RUNTIME_DIR")) {
        return;
    }
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    struct stat info {};
    if (mkdir(dir.c_str(), 0700) != 0 &&
        (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())) {
        return; // someone else's folder: leave the choice, and the warning, to Qt
    }
    chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

int& prepareStart(int& argc) {
    provideRuntimeDir();
    return requireDisplay(argc);
}

} // namespace

ZApplication::ZApplication(int& argc, char** argv, Type) : QApplication(prepareStart(argc), argv) {
    StateTrace::watchFocus(this);
}

void ZApplication::setMainWidget(QWidget* widget) {
    mainWidget_ = widget;
    if (widget) {
        widget->setAttribute(Qt::WA_QuitOnClose, true);
    }
}
