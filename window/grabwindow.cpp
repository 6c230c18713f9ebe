// Saves a picture of the main window, built on $VELMORA_ROOT, for the documentation:
//   window_grab OUT.png [menu | FOLDER]
// With "menu" the options menu is shown open over the window; with the uuid of a sub-folder of the
// root, the window shows that folder.
#include "mymenu.h"
#include "programpath.h"
#include "zapplication.h"
#include "zcombobox.h"
#include "zoptionsmenu.h"
#include "zsoftkey.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

#include <cstdio>
#include <cstring>

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

QPixmap grabWithMenu(MyMenu& window) {
    window.softKey->click(ZSoftKey::LEFT);
    settle();
    QPixmap picture = window.grab();
    ZOptionsMenu* menu = window.optionsMenu;
    if (menu->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(menu->pos() - window.mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_grab OUT.png [menu]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ZApplication app(argc, argv, ZApplication::GuiClient);
    MyMenu window(programDir(argv[0]) + "/images/");
    window.show();
    settle();
    QTimerEvent tick(0);
    window.timerEvent(&tick);
    settle();
    bool withMenu = argc > 2 && std::strcmp(argv[2], "menu") == 0;
    if (argc > 2 && !withMenu) {
        for (std::size_t k = 0; k < window.folders.size(); ++k) {
            if (window.folders[k].uuid == argv[2])
                window.gotoBox->setCurrentItem(int(k) + 1);
        }
        window.timerEvent(&tick);
        settle();
    }
    QPixmap picture = withMenu ? grabWithMenu(window) : window.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "window_grab: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
