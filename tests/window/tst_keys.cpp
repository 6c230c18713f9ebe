/*
 * Drives a shown window with simulated key presses and checks which menu, list or dialog reacts
 * and what mode the window ends in. Each test builds a PhoneFixture and then the window through
 * shown(), so the window is destroyed before the fixture. The key helper looks up its target anew
 * at every press, which lets a test walk from a box into a menu and back without naming widgets.
 */
#include "windowtest.h"

#include "zcombobox.h"
#include "zmessagedlg.h"
#include "zoptionsmenu.h"
#include "zsoftkey.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace {

QMenu* openMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QString highlighted() {
    QMenu* menu = openMenu();
    // The placeholder makes a comparison fail with a readable text where there is no menu or no
    // active entry to ask.
    return menu && menu->activeAction() ? menu->activeAction()->text() : QString("<none>");
}

// QTest delivers a press straight to the widget it is given, so an open popup has to be preferred
// here over the focus widget.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) {
        target = QApplication::focusWidget();
    }
    QVERIFY(target);
    QTest::keyClick(target, k, modifiers);
}

} // namespace

class KeyTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // Closing a submenu can leave its parent as the active popup, hence a loop.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QVERIFY(noWindowLeft());
    }

    void theLeftKeyOpensTheMenuWithItsFirstEntryHighlighted() {
        PhoneFixture phone;
        auto menu = shown();
        key(Qt::Key_F1);
        QCOMPARE(openMenu(), menu->optionsMenu);
        QCOMPARE(highlighted(), QString("   Move"));
        key(Qt::Key_Down);
        QCOMPARE(highlighted(), QString("   Add"));
        key(Qt::Key_Escape);
        QVERIFY(!menu->optionsMenu->isVisible());
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void aSubmenuOpensOnReturnTheSameWay() {
        PhoneFixture phone;
        auto menu = shown();
        // The answer must be in place before Return on the submenu's "Move", since that entry runs
        // ticklist.
        phone.answer("ticklist", "001\n");
        key(Qt::Key_F1);
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_Down);
        }
        QCOMPARE(highlighted(), QString("   Multiple Action"));
        key(Qt::Key_Return);
        QCOMPARE(openMenu(), menu->multipleMenu);
        QCOMPARE(highlighted(), QString("Move"));
        key(Qt::Key_Return);
        QTRY_COMPARE(menu->mode, MyMenu::MultipleMoveMode);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void aSingleMoveIsDoneByKeysAlone() {
        PhoneFixture phone;
        auto menu = shown();
        QCOMPARE(QApplication::focusWidget(), menu->gotoBox);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu->applistBox);
        key(Qt::Key_Down);
        QCOMPARE(menu->applistBox->currentItem(), 1);
        // Going back up to entry 0 makes Clock the item that the move picks up.
        key(Qt::Key_Up);
        key(Qt::Key_F1);
        key(Qt::Key_Return); // "   Move"
        QTRY_COMPARE(menu->mode, MyMenu::MoveMode);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), menu->gotoBox);
        key(Qt::Key_Down);
        tick(*menu);
        QCOMPARE(menu->gotoBox->text(0), QString("[Games]"));
        key(Qt::Key_F1);
        QCOMPARE(openMenu(), menu->confirmMenu);
        QCOMPARE(highlighted(), QString("   Yes"));
        key(Qt::Key_Return);
        QTRY_COMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(phone.items(PhoneFixture::games).back(), PhoneFixture::clock);
        key(Qt::Key_F2); // "Back" at depth 1
        QCOMPARE(menu->depth, 0);
    }

    void returnOpensAList() {
        PhoneFixture phone;
        auto menu = shown();
        key(Qt::Key_Return);
        QTRY_VERIFY(menu->gotoBox->view()->isVisible());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!menu->gotoBox->view()->isVisible());
    }

    void aDialogTakesTheKeysAndGivesThemBack() {
        PhoneFixture phone;
        auto menu = shown();
        menu->help();
        ZMessageDlg* dialog = dialogsNamed(*menu, "help").first();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), menu.get());
    }

    void aClickReachesOnlyTheSlotSetLast() {
        PhoneFixture phone;
        auto menu = shown();
        // The picks lead into Games and then Puzzles. If slots set on the way were still
        // connected, one press would go back more than once and depth would end below 1.
        pick(*menu, menu->gotoBox, 1);
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(menu->depth, 2);
        key(Qt::Key_F2);
        QCOMPARE(menu->depth, 1);
    }

private:
    std::unique_ptr<MyMenu> shown() {
        auto menu = openWindow();
        menu->show();
        // QVERIFY returns without a value, so it cannot stand in a function that returns one. An
        // inactive window is reported as a warning instead.
        if (!QTest::qWaitForWindowActive(menu.get())) {
            qWarning("window not active");
        }
        return menu;
    }
};

QTEST_MAIN(KeyTest)

#include "tst_keys.moc"
