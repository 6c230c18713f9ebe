// The floor for the start-up figure: a Qt program that shows one window of the phone's size and ends
// once it is exposed. With the argument "text" the window holds one line of text, so the floor also
// pays for starting the font system, as every window that shows a word does.
#include "firstexposeexit.h"
#include "phonescreen.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(kScreenWidth, kScreenHeight);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        new QLabel("Main Menu", &window);
    FirstExposeExit stop;
    window.show();
    return app.exec();
}
