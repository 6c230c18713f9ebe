// velmora's start-up as its main does it, ending once the main window is exposed: the start-up figure.
#include "firstexposeexit.h"
#include "mymenu.h"
#include "velmorastart.h"
#include "zapplication.h"

int main(int argc, char** argv) {
    VelmoraStart start = startVelmora(argc, argv);
    FirstExposeExit stop;
    start.window->show();
    return start.app->exec();
}
