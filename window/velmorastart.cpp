#include "velmorastart.h"

#include "cataloguenotice.h"
#include "menustore.h"
#include "menutreenotice.h"
#include "mymenu.h"
#include "programpath.h"
#include "velmoraoptions.h"
#include "zapplication.h"
#include "zmessagedlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A usage error on one line: the usage itself is for --help.
void sayUsageError(const std::string& fault) {
    std::fprintf(stderr, "velmora: %s (velmora --help lists the options)\n", fault.c_str());
}

// What the platform left of the command line once it took its own options: none of velmora's or the
// platform's, so nothing velmora can act on.
std::string leftOver(int argc, char** argv) {
    if (argc < 2) {
        return {};
    }
    const std::string arg = argv[1];
    return (arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg;
}

// Prints what --help, --version or a usage error ask for; false when the window is to start.
bool answeredWithoutWindow(const VelmoraOptions& options, int& status) {
    if (options.help) {
        std::fputs(velmoraUsage(), stdout);
    } else if (options.version) {
        std::puts("velmora " VELMORA_VERSION);
    } else if (!options.error.empty()) {
        sayUsageError(options.error);
        status = 2;
    } else if (!options.root.empty() && !isDirectory(options.root)) {
        sayUsageError("--root " + options.root + " is not a directory");
        status = 2;
    } else {
        return false;
    }
    std::fflush(stdout);
    return true;
}

} // namespace

VelmoraStart startVelmora(int& argc, char** argv) {
    // The log must be whole up to its last line even when read through a pipe and killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    VelmoraStart start;
    const VelmoraOptions options = VelmoraOptions::take(argc, argv);
    if (answeredWithoutWindow(options, start.status)) {
        return start;
    }
    if (!options.root.empty()) {
        setenv("VELMORA_ROOT", options.root.c_str(), 1);
    }
    appendProgramDirToPath();
    start.app = new ZApplication(argc, argv, ZApplication::GuiClient);
    // Refused only now: which arguments are the platform's (-platform, -display, ...) only its
    // application object knows, and it has taken them out of argv.
    const std::string fault = leftOver(argc, argv);
    if (!fault.empty()) {
        sayUsageError(fault);
        delete start.app;
        start.app = nullptr;
        start.status = 2;
        return start;
    }
    start.window =
        new MyMenu(iconsDir(argc > 0 ? argv[0] : "", runningProgramDir(), VELMORA_INSTALLED_ICONS));
    start.app->setMainWidget(start.window);
    start.notice = missingMenuTreeNotice(start.window, start.window->store->layout);
    if (!start.notice) {
        start.catalogueNotice = unreadableCataloguesNotice(start.window, *start.window->store);
    }
    return start;
}

void showVelmora(const VelmoraStart& start) {
    start.window->show();
    if (start.notice) {
        start.notice->show();
    }
    if (start.catalogueNotice) {
        start.catalogueNotice->show();
    }
}
