/*
 * Checks what the main window shows and how it moves through the folder tree, on a prepared phone
 * and on an empty one. A typical test creates a PhoneFixture first, because the window reads its
 * files while opening, then acts on the window and compares list texts, labels and log lines.
 * Being declared in that order, the window is also destroyed before the files under it. Rows in
 * the "go to" box count from the bracketed current folder at 0, so the first subfolder is row 1.
 * Tests about logging call takeLog after opening to drop the startup lines.
 */
#include "windowtest.h"

#include "durable/storelog.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zmessagedlg.h"
#include "zoptionsmenu.h"
#include "zsoftkey.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

namespace {

// Texts are returned untrimmed, so the leading spaces in the expected lists are part of the check.
QStringList entryTexts(const ZOptionsMenu* menu) {
    QStringList all;
    for (QAction* entry : menu->actions()) {
        all << entry->text();
    }
    return all;
}

} // namespace

class BrowsingTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, by which time the function's own window has gone out of
    // scope.
    void cleanup() { QVERIFY(noWindowLeft()); }

    // A phone sold in China keeps Games as GBK bytes beside Música in UTF-8: the lists and the question
    // show both as they read, and the file keeps its bytes.
    void namesInGbkShowAsTheirCharacters() {
        PhoneFixture phone;
        // These bytes cannot pass for UTF-8: D3 would open a two-byte character, but CE is not a
        // continuation byte. That lets one registry mix both encodings.
        const std::string youxi = "\xd3\xce\xcf\xb7"; // 游戏 in GBK
        phone.write(kUserRegistryPath, registryRecord(PhoneFixture::games, youxi, 1) +
                                           registryRecord(PhoneFixture::puzzles, "Puzzles", 1) +
                                           registryRecord(PhoneFixture::musica, "Música", 1));
        // Taken before the window opens, so a rewrite at startup would be noticed as well as one
        // during the move.
        std::string before = phone.read(kUserRegistryPath);
        auto menu = openWindow();
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Main Menu]", "游戏", "Música", "Hidden"}));
        QVERIFY(texts(menu->applistBox).contains("游戏/"));
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(texts(menu->gotoBox).first(), QString("[游戏]"));
        menu->applistBox->setCurrentItem(0); // Snake
        // The move stays pending while the user walks to the target: back() climbs to the root,
        // and picking Música there brings up the question.
        menu->move();
        menu->back();
        // Row 2 counts from the root's list again: [Main Menu], 游戏, Música.
        pick(*menu, menu->gotoBox, 2); // to Música
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'Snake' from '游戏' to 'Música'?"));
        // The answer is no, so the test covers showing and asking without any move being carried
        // out.
        menu->no();
        QCOMPARE(phone.read(kUserRegistryPath), before);
    }

    // Pins the slot table of MyMenu by name, signature and order. Adding, renaming or moving a
    // slot changes the list and has to be matched here.
    void slotsAreInTheirTableOrder() {
        const QMetaObject* meta = &MyMenu::staticMetaObject;
        QCOMPARE(meta->className(), "MyMenu");
        QCOMPARE(meta->superClass()->className(), "ZKbMainWidget");
        QStringList names;
        // methodOffset() skips the inherited methods, so the loop sees what MyMenu itself
        // declares. A signal or a non-public slot among them would fail the checks inside.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            QMetaMethod method = meta->method(i);
            QCOMPARE(method.methodType(), QMetaMethod::Slot);
            QCOMPARE(method.access(), QMetaMethod::Public);
            names << QString::fromLatin1(method.methodSignature());
        }
        QCOMPARE(names, QStringList({"timerEvent(QTimerEvent*)", "move()", "remove()", "add()",
                                     "createFolder()", "multipleMove()", "multipleAddSystem()",
                                     "multipleAddPhone()", "multipleAddCard()", "multipleRemove()", "about()",
                                     "help()", "back()", "yes()", "no()", "exitapps()"}));
    }

    void startsAtTheRootWithBothListsFilled() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string log = phone.takeLog();
        // The dots follow the number of entries, two more than there are: three subfolders give
        // five dots here, and six root entries give eight in the next check.
        QVERIFY2(log.find("Inserting items to goto box.....ok\n") != std::string::npos, log.c_str());
        QVERIFY2(log.find("Inserting items to applist box........ok\n") != std::string::npos, log.c_str());
        // Both texts were found above, so comparing positions really proves the order: the folder
        // box is filled first.
        QVERIFY(log.find("goto box") < log.find("applist box"));
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Main Menu]", "Games", "Música", "Hidden"}));
        // A folder carries a trailing slash, and the identifier that no registry knows keeps its
        // place under a placeholder text, so rows still match the item line.
        QCOMPARE(texts(menu->applistBox),
                 QStringList({"Clock", "Games/", "Camera", "<<< No data >>>", "Música/", "Hidden/"}));
        QCOMPARE(menu->gotoBox->currentItem(), 0);
        QCOMPARE(menu->applistBox->currentItem(), 0);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        QCOMPARE(menu->applistLabel->text(), QString("Apps list:"));
        QCOMPARE(menu->questionLabel->text(), QString());
        QCOMPARE(menu->mainWidgetTitle(), QString("Velmora"));
        QCOMPARE(menu->softKey->text(ZSoftKey::LEFT), QString("Options"));
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Exit"));
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->optionsMenu);
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->modified, 0);
        QCOMPARE(menu->depth, 0);
        // Three and not four: the bracketed current folder is a row of the box but not an entry of
        // folders.
        QCOMPARE(menu->folders.size(), size_t(3));
        QCOMPARE(menu->folderItems.size(), size_t(6));
        // The window has to work on the scratch root, not on the fixed path of a real phone.
        QCOMPARE(menu->store->menuTreePath, phone.path(kMenuTreePath));
        QVERIFY(!menu->trickDialog->isVisible());
        QCOMPARE(menu->trickDialog->objectName(), QString("trick"));
    }

    void menusHoldTheirEntries() {
        PhoneFixture phone;
        auto menu = openWindow();
        QCOMPARE(entryTexts(menu->optionsMenu),
                 QStringList({"   Move", "   Add", "   Create Folder", "   Remove", "   Multiple Action",
                              "   Help", "   About", "   Exit"}));
        QCOMPARE(entryTexts(menu->multipleMenu), QStringList({"Move", "Add", "Remove"}));
        QCOMPARE(entryTexts(menu->addSourceMenu), QStringList({"System Apps", "Phone Apps", "Card Apps"}));
        QCOMPARE(entryTexts(menu->confirmMenu), QStringList({"   Yes", "  No"}));
        // Entry 4 of the options is "Multiple Action" and entry 1 of its menu is "Add". Each opens
        // the next menu, so the three are chained by position.
        QCOMPARE(menu->optionsMenu->item(4)->menu(), menu->multipleMenu);
        QCOMPARE(menu->multipleMenu->item(1)->menu(), menu->addSourceMenu);
    }

    // Opens one window with a folder that does not exist and one with the real images, and
    // compares the same entries in both.
    void iconsComeFromTheImagesFolderAndMayBeMissing() {
        PhoneFixture phone;
        auto bare = openWindow("/nonexistent/");
        QVERIFY(bare->optionsMenu->item(0)->icon().isNull());
        std::string images = std::string(VELMORA_IMAGES_DIR) + "/";
        auto drawn = openWindow(images);
        // Ids 0 to 7 cover all eight entries of the options menu.
        for (int id = 0; id < 8; ++id) {
            QVERIFY2(!drawn->optionsMenu->item(id)->icon().isNull(),
                     qPrintable(drawn->optionsMenu->item(id)->text()));
        }
        QVERIFY(!drawn->confirmMenu->item(1)->icon().isNull());
        // Without icons every entry still acts.
        bare->optionsMenu->item(0)->trigger();
        QCOMPARE(bare->mode, MyMenu::MoveMode);
    }

    void entersSubFoldersAndClimbsBack() {
        PhoneFixture phone;
        auto menu = openWindow();
        // Drops the startup lines, which contain the same "Inserting items" texts and would
        // satisfy the searches below.
        phone.takeLog();
        pick(*menu, menu->gotoBox, 1);
        std::string log = phone.takeLog();
        QVERIFY2(log.find("Change folder to " + PhoneFixture::games + "\n") != std::string::npos,
                 log.c_str());
        // One subfolder gives three dots and two applications entries give four, the same two-more
        // rule as at startup.
        QVERIFY(log.find("Inserting items to goto box...ok\n") != std::string::npos);
        QVERIFY(log.find("Inserting items to applist box....ok\n") != std::string::npos);
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Games]", "Puzzles"}));
        QCOMPARE(texts(menu->applistBox), QStringList({"Snake", "Puzzles/"}));
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Back"));
        QCOMPARE(menu->depth, 1);

        // Row 1 now means Puzzles, because the box was refilled with the contents of Games.
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Puzzles]"}));
        QCOMPARE(texts(menu->applistBox), QStringList());
        QCOMPARE(menu->depth, 2);

        // The right key now climbs.
        menu->softKey->click(ZSoftKey::RIGHT);
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Games]", "Puzzles"}));
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Back"));
        // The second click undoes the first step down. At depth 0 the key's text turns back to
        // Exit, and the history has to be empty again.
        menu->softKey->click(ZSoftKey::RIGHT);
        QCOMPARE(texts(menu->gotoBox).first(), QString("[Main Menu]"));
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Exit"));
        QCOMPARE(menu->depth, 0);
        QVERIFY(menu->store->history.empty());
        QCOMPARE(menu->store->currentFolder, PhoneFixture::root);
    }

    // Row 0 is the folder already open. An empty log proves that the lists were not even refilled,
    // since refilling writes lines.
    void pickingTheCurrentFolderDoesNothing() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.takeLog();
        pick(*menu, menu->gotoBox, 0);
        tick(*menu);
        QCOMPARE(phone.takeLog(), std::string());
        QCOMPARE(menu->depth, 0);
    }

    void folderNamesShowAsUtf8AlsoInBrackets() {
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 2);
        QCOMPARE(menu->gotoBox->text(0), QString::fromUtf8("[Música]"));
        QCOMPARE(texts(menu->applistBox), QStringList({"Tetris"}));
    }

    // Hidden shows its name in the root's list, yet its own heading is empty: the name is recorded
    // in InstalledDB, while the heading does not take it from there. The folder's contents are
    // listed as usual.
    void aFolderNoRegistryNamesIsEnteredWithAnEmptyName() {
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 3);
        QCOMPARE(texts(menu->gotoBox), QStringList({"[]"}));
        QCOMPARE(texts(menu->applistBox), QStringList({"HiddenApp"}));
    }

    // Sets up the root by hand, because PhoneFixture would create the very files that have to be
    // absent. Each command is tried with nothing selected and must neither ask a question nor
    // leave browsing mode.
    void comesUpOnAnEmptyPhone() {
        QTemporaryDir empty;
        qputenv("VELMORA_ROOT", empty.path().toUtf8());
        std::ostringstream log;
        // The log is a local stream, so it is handed back to std::cout below, after the inner
        // block has destroyed the window.
        setStoreLog(&log);
        {
            MyMenu menu("/nonexistent/");
            QCOMPARE(texts(menu.gotoBox), QStringList({"[Main Menu]"}));
            QCOMPARE(texts(menu.applistBox), QStringList());
            menu.move();
            QCOMPARE(menu.mode, MyMenu::Browsing);
            menu.remove();
            tick(menu);
            QCOMPARE(menu.questionLabel->text(), QString());
            // No question is open here, so yes() must do nothing. The same is tried again after
            // add().
            menu.yes();
            menu.add();
            tick(menu);
            QCOMPARE(texts(menu.applistBox), QStringList());
            QCOMPARE(menu.questionLabel->text(), QString());
            menu.yes();
            QCOMPARE(menu.mode, MyMenu::Browsing);
            // Even after the attempts to remove and add, no menu tree file may have been created
            // on the empty phone.
            QVERIFY(!QFileInfo::exists(empty.path() + kMenuTreePath));
        }
        setStoreLog(&std::cout);
        qunsetenv("VELMORA_ROOT");
        // The absent files must still be reported in the log, although the window came up.
        QVERIFY2(log.str().find("failed.") != std::string::npos, log.str().c_str());
    }
};

QTEST_MAIN(BrowsingTest)

#include "tst_browsing.moc"
