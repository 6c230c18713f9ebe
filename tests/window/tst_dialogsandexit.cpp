#include "windowtest.h"

#include "zcombobox.h"
#include "zmessagedlg.h"
#include "zoptionsmenu.h"
#include "zsoftkey.h"

#include <QLabel>
#include <QTest>

class DialogAndExitTest : public QObject {
    Q_OBJECT
private slots:
    // An open dialog left by one test would fail it here, which is why the tests close what they
    // opened.
    void cleanup() { QVERIFY(noWindowLeft()); }

    void helpOpensANewDialogEachTime() {
        PhoneFixture phone;
        auto menu = openWindow();
        // Entry 5 of the options menu is Help. The direct call after it must add a second dialog
        // and not reuse the first.
        menu->optionsMenu->item(5)->trigger();
        menu->help();
        QList<ZMessageDlg*> shown = dialogsNamed(*menu, "help");
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first()->title(), QString("Help"));
        QVERIFY(shown.first()->isModal());
        QCOMPARE(
            shown.first()->text(),
            QString(
                "Velmora is an application for organize your main menu easier. This application will help "
                "to:\n"
                "> Move applications/games from main menu/folder to folder or vice versa.\n"
                "> Add applications/games that are gone from your menu but not uninstalled.\n"
                "> Remove applications/games that are show double on your menu but only one installed."));
        // Reading the help is no change to the menu, so neither the mode nor the modified flag may
        // move.
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->modified, 0);
        for (ZMessageDlg* dialog : shown) {
            dialog->close();
        }
    }

    void aboutNamesTheProgramAndItsVersion() {
        PhoneFixture phone;
        auto menu = openWindow();
        menu->optionsMenu->item(6)->trigger();
        QList<ZMessageDlg*> shown = dialogsNamed(*menu, "about");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->title(), QString("About"));
        QStringList rows = shown.first()->text().split('\n');
        // Four rows: the program with its version, a line that must not be empty, a blank one and
        // the thanks. The second is checked for presence only, so its wording may change freely.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QString("Velmora 1.0"));
        QVERIFY(!rows[1].isEmpty());
        QCOMPARE(rows[2], QString());
        QVERIFY(rows[3].contains("Thanks"));
        shown.first()->close();
    }

    // shownAsGiven is false where a word is too wide for the dialog and has to be given break
    // points, as with a 36-character identifier. Ordinary words must be left untouched.
    void aMessageKeepsEveryWordInsideTheDialog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shownAsGiven");
        QTest::newRow("a refusal naming an identifier")
            << "Folder 11111111-0000-4000-8000-000000000001 would end up inside itself, nothing changed."
            << false;
        QTest::newRow("ordinary words")
            << "Folder Games would end up inside itself, nothing changed." << true;
        QTest::newRow("one long word of accented letters")
            << QString::fromUtf8("ÜnïcødéÜnïcødéÜnïcødéÜnïcødéÜnïcødéÜnïcødéÜnïcødé") << false;
    }

    void aMessageKeepsEveryWordInsideTheDialog() {
        QFETCH(QString, text);
        QFETCH(bool, shownAsGiven);
        ZMessageDlg dialog("Not done", text, 2, 0, nullptr, "notice", true, {});
        dialog.show();
        // text() still returns the message as it was passed in. Break points belong to the label
        // alone.
        QCOMPARE(dialog.text(), text);
        QLabel* body = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // A word wider than its label would be cut off at the dialog's edge.
            QVERIFY2(label->minimumSizeHint().width() <= label->width(), qPrintable(label->text()));
            // U+200B is the zero-width space, a break point that cannot be seen. With those
            // removed, the label that holds the message matches the given text and can be told
            // from the title and other labels.
            if (QString(label->text()).remove(QChar(0x200B)) == text) {
                body = label;
            }
        }
        QVERIFY(body);
        // This works in both directions: a long word must have received break points, and a text
        // that fits must not have.
        QCOMPARE(body->text() == text, shownAsGiven);
    }

    // Counts Show events on the trick dialog instead of looking at it, because it is hidden again
    // by the time a command returns.
    void theTrickDialogFlashesBeforeEveryOutsideTool() {
        PhoneFixture phone;
        auto menu = openWindow();
        int shows = 0;
        struct Counter : QObject {
            int* shows;
            bool eventFilter(QObject*, QEvent* e) override {
                *shows += e->type() == QEvent::Show;
                // False lets the event go on to the dialog, so counting does not change how it
                // behaves.
                return false;
            }
        } counter;
        counter.shows = &shows;
        menu->trickDialog->installEventFilter(&counter);
        // Both tools cancel, so the commands end right after the tool and no question stays open
        // between them.
        phone.answer("ticklist", "Cancel!");
        phone.answer("typeline", "Cancel!");
        menu->multipleRemove();
        menu->multipleMove();
        menu->multipleAddCard();
        menu->createFolder();
        // Four commands, one flash each. A command that skipped the flash or showed it twice would
        // change the sum.
        QCOMPARE(shows, 4);
        QVERIFY(!menu->trickDialog->isVisible());
    }

    // Status 1 means touched, and the rows fix when that begins. Single moves, removals and
    // additions count once confirmed with yes, as does a multiple move. A multiple remove or add
    // counts as soon as something was picked, without a question. Creating a folder counts even
    // when the name is cancelled, whereas a cancelled multiple remove does not.
    void exitStatusSaysWhetherTheMenuWasTouched_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("status");
        QTest::newRow("right after start") << "" << 0;
        QTest::newRow("move confirmed") << "move yes" << 1;
        QTest::newRow("move dropped") << "move no" << 0;
        QTest::newRow("remove confirmed") << "remove yes" << 1;
        QTest::newRow("add confirmed") << "add yes" << 1;
        QTest::newRow("folder name asked and cancelled") << "create" << 1;
        QTest::newRow("multiple remove with a pick") << "pick multipleRemove" << 1;
        QTest::newRow("multiple remove cancelled") << "multipleRemove" << 0;
        QTest::newRow("multiple add with a pick") << "pick multipleAddSystem" << 1;
        QTest::newRow("multiple move confirmed") << "pick multipleMove yes" << 1;
        QTest::newRow("multiple move dropped") << "pick multipleMove no" << 0;
        // The pick has been made but yes was never given, so leaving now still counts as
        // untouched.
        QTest::newRow("ending with a question open") << "pick multipleMove" << 0;
        QTest::newRow("help and about") << "help about" << 0;
    }

    void exitStatusSaysWhetherTheMenuWasTouched() {
        QFETCH(QString, steps);
        QFETCH(int, status);
        PhoneFixture phone;
        auto menu = openWindow();
        // Cancelling is the default for both tools. A "pick" step replaces the ticklist answer for
        // the steps after it, so it has to stand before the command it is meant for.
        phone.answer("ticklist", "Cancel!");
        phone.answer("typeline", "Cancel!");
        // Skipping empty parts makes the empty string of the first row mean no steps, not one step
        // without a name.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "pick") {
                phone.answer("ticklist", "001\n");
            } else if (step == "create") {
                // The short word needs its own branch because the slot is called createFolder.
                menu->createFolder();
            } else {
                // Other words are slot names and are called through the meta-object. A misspelt
                // one makes invokeMethod return false and fails the row instead of passing
                // unnoticed.
                QVERIFY2(QMetaObject::invokeMethod(menu.get(), qPrintable(step)), qPrintable(step));
            }
        }
        // Both ways out: the right key at the top, and the options entry.
        QCOMPARE(exitStatusOf([&] { menu->softKey->click(ZSoftKey::RIGHT); }), status);
        // Asked a second time on the same window: the first way out must not have altered the
        // status.
        QCOMPARE(exitStatusOf([&] { menu->optionsMenu->item(7)->trigger(); }), status);
        // The help and about steps leave dialogs open, and they are closed here whatever the row
        // was.
        for (ZMessageDlg* dialog : menu->findChildren<ZMessageDlg*>()) {
            dialog->close();
        }
    }

    void exitFromTheOptionsMenuWorksBelowTheTop() {
        PhoneFixture phone;
        auto menu = openWindow();
        // One level down, in Games, the right key has changed from Exit to Back, so the options
        // entry is the way out to test. Walking into a folder does not count as a change, hence
        // status 0.
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Back"));
        QCOMPARE(exitStatusOf([&] { menu->optionsMenu->item(7)->trigger(); }), 0);
        // The right key climbs instead of ending the program.
        QCOMPARE(exitStatusOf([&] { menu->softKey->click(ZSoftKey::RIGHT); }), 99);
    }
};

QTEST_MAIN(DialogAndExitTest)

#include "tst_dialogsandexit.moc"
