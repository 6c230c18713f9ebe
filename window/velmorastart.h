#pragma once

class MyMenu;
class ZApplication;
class ZMessageDlg;

// velmora as its main starts it, up to its event loop.
struct VelmoraStart {
    ZApplication* app = nullptr;   // null when the command line was answered without a window
    MyMenu* window = nullptr;      // the application's main widget, not shown yet
    ZMessageDlg* notice = nullptr; // why the menu is empty, not shown yet; null where the menu tree is
    // Which catalogues could not be read, not shown yet; null where each was, and where notice says
    // the whole menu is missing already.
    ZMessageDlg* catalogueNotice = nullptr;
    int status = 0; // the exit status when app is null
};

// Reads velmora's own options; --help, --version and a usage error are answered here without a
// window (app stays null). Otherwise makes the log line-buffered, takes --root as VELMORA_ROOT,
// puts the program's own folder at the end of PATH, and creates the application object; an
// argument that neither velmora nor the platform takes is a usage error then (app null again).
// Else it creates the window with its icons, and the notice when there is no menu tree to show or,
// when there is, one when a catalogue could not be read.
VelmoraStart startVelmora(int& argc, char** argv);

// Shows the window, and the notice above it when there is one.
void showVelmora(const VelmoraStart& start);
