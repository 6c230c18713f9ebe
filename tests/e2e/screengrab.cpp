// Saves the X screen, or its top-left WIDTH x HEIGHT, as a PNG: the end-to-end suite's camera.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: screengrab FILE.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : -1;
    const int height = argc == 4 ? std::atoi(argv[3]) : -1;
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0, 0, 0, width, height).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screengrab: could not grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
