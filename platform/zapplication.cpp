#include "zapplication.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>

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

} // namespace

ZApplication::ZApplication(int& argc, char** argv, Type)
    : QApplication(requireDisplay(argc), argv) {}

void ZApplication::setMainWidget(QWidget* widget) {
    mainWidget_ = widget;
    if (widget) {
        widget->setAttribute(Qt::WA_QuitOnClose, true);
    }
}
