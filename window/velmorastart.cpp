#include "velmorastart.h"

#include "mymenu.h"
#include "programpath.h"
#include "zapplication.h"

#include <cstdio>
#include <string>

VelmoraStart startVelmora(int& argc, char** argv) {
    // The log must be whole up to its last line even when read through a pipe and killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    appendProgramDirToPath();
    auto* app = new ZApplication(argc, argv, ZApplication::GuiClient);
    std::string imagesDir = programDir(argc > 0 ? argv[0] : "") + "/images/";
    auto* window = new MyMenu(imagesDir);
    app->setMainWidget(window);
    return {app, window};
}
