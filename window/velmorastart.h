#pragma once

class MyMenu;
class ZApplication;

// velmora as its main starts it, up to its event loop.
struct VelmoraStart {
    ZApplication* app;
    MyMenu* window; // the application's main widget, not shown yet
};

// Makes the log line-buffered, puts the program's own folder at the end of PATH, and creates the
// application object and the window with its icons from images/ beside the program.
VelmoraStart startVelmora(int& argc, char** argv);
