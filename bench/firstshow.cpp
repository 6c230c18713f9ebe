// velmora's start-up as its main does it, ending once the main window is exposed: the start-up figure.
#include "firstexposeexit.h"
#include "mymenu.h"
#include "programpath.h"
#include "zapplication.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    appendProgramDirToPath();
    auto* app = new ZApplication(argc, argv, ZApplication::GuiClient);
    std::string imagesDir = programDir(argc > 0 ? argv[0] : "") + "/images/";
    auto* window = new MyMenu(imagesDir);
    app->setMainWidget(window);
    FirstExposeExit stop;
    window->show();
    return app->exec();
}
