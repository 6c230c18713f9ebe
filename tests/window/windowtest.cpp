#include "windowtest.h"

#include "zcombobox.h"
#include "zmessagedlg.h"

#include <QApplication>
#include <QTimerEvent>

#include <sys/wait.h>
#include <unistd.h>

void tick(MyMenu& menu) {
    QTimerEvent event(0);
    menu.timerEvent(&event);
}

void pick(MyMenu& menu, ZComboBox* list, int index) {
    list->setCurrentItem(index);
    tick(menu);
}

QStringList texts(const ZComboBox* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) {
        all << list->text(i);
    }
    return all;
}

std::unique_ptr<MyMenu> openWindow(const std::string& imagesDir) {
    return std::make_unique<MyMenu>(imagesDir);
}

int exitStatusOf(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        body();
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QList<ZMessageDlg*> dialogsNamed(const MyMenu& menu, const char* name) {
    QList<ZMessageDlg*> found;
    for (ZMessageDlg* dialog : menu.findChildren<ZMessageDlg*>(QString::fromLatin1(name))) {
        if (dialog->isVisible()) {
            found << dialog;
        }
    }
    return found;
}

bool noWindowLeft() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MyMenu*>(widget)) {
            return false;
        }
    }
    return true;
}
