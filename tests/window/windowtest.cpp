/*
 * Drives a MyMenu from a test without waiting for its timer: ticks are handed in directly, a
 * choice in a list is followed by one tick, and results are read back from the widgets. Other
 * helpers run code in a forked child or look for windows left open.
 */
#include "windowtest.h"

#include "menustore.h"
#include "phonepaths.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zmessagedlg.h"
#include "zsoftkey.h"

#include <QApplication>
#include <QTest>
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
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        body();
        // 99 tells the caller that body returned without ending the process. _exit skips the exit
        // handlers copied from the parent.
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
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

void checkRefusedAsChanged(MyMenu& menu, const PhoneFixture& phone, const std::string& tree) {
    // The file is compared first, before closing the notice could touch anything.
    QCOMPARE(phone.read(kMenuTreePath), tree);
    QList<ZMessageDlg*> notices = dialogsNamed(menu, "notice");
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->text().endsWith("changed since it was shown, nothing changed."));
    notices.first()->close();
    // The question is gone with what it asked about; the lists show the folder as it is now.
    QCOMPARE(menu.mode, int(MyMenu::Browsing));
    QCOMPARE(menu.modified, 0);
    QCOMPARE(menu.softKey->optMenu(ZSoftKey::LEFT), menu.optionsMenu);
    QCOMPARE(menu.gotoLabel->text(), QString("Go to:"));
    QCOMPARE(menu.applistBox->count(), int(phone.items(menu.store->currentFolder).size()));
}
