/*
 * Starts Velmora, runs its event loop and cleans up afterwards.
 */
#include "mymenu.h"
#include "velmorastart.h"
#include "zapplication.h"

int main(int argc, char** argv) {
    VelmoraStart start = startVelmora(argc, argv);
    if (!start.app) {
        return start.status;
    }
    showVelmora(start);
    int result = start.app->exec();
    // Widgets must be gone before the application object.
    delete start.window;
    delete start.app;
    return result;
}
