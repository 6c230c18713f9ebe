/*
 * Checks the actions on one item: move, add, remove and creating a folder. Such an action, apart
 * from creating a folder, puts the window into a mode with a question, the user may go on walking
 * or selecting, and yes() or no() ends it. The tests follow that path by calling the window's
 * slots, then compare the labels, boxes and soft keys with the files the fixture holds. A change
 * of selection shows in the question after tick() or pick(), so a test that sets a box directly
 * ticks before reading it. Refusals are told apart from dropped actions by the notice they show
 * and the mode they keep.
 */
#include "windowtest.h"

#include "menustore.h"
#include "phonepaths.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zmessagedlg.h"
#include "zsoftkey.h"

#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using F = PhoneFixture;
using Ids = std::vector<std::string>;

class SingleActionTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(noWindowLeft()); }

    void moveAsksWhileTheUserWalksAndMovesOnYes() {
        PhoneFixture phone;
        auto menu = openWindow();
        // The item to move is the one selected when move() is called; the list is emptied right
        // after, so it has to be remembered in movingItem.
        menu->applistBox->setCurrentItem(0);
        menu->move();
        QCOMPARE(menu->mode, MyMenu::MoveMode);
        QCOMPARE(menu->gotoLabel->text(), QString("Move to:"));
        QCOMPARE(menu->applistLabel->text(), QString());
        QCOMPARE(menu->applistBox->count(), 0);
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->confirmMenu);
        QCOMPARE(menu->movingItem.uuid, F::clock);
        // The question takes the folder the user is in as the destination, which at this point is
        // still the source.
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'Clock' from 'Main Menu' to 'Main Menu'?"));
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(menu->applistBox->count(), 0);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'Clock' from 'Main Menu' to 'Games'?"));
        menu->yes();
        QCOMPARE(phone.items(F::games), Ids({F::snake, F::puzzles, F::clock}));
        // The other five items keep their order once Clock is gone.
        QCOMPARE(phone.items(F::root), Ids({F::games, F::camera, F::stray, F::musica, F::hidden}));
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        QCOMPARE(menu->applistLabel->text(), QString("Apps list:"));
        QCOMPARE(menu->questionLabel->text(), QString());
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->optionsMenu);
        // After the move the window stays in the destination and its list is filled again, with
        // the moved item last.
        QCOMPARE(texts(menu->applistBox), QStringList({"Snake", "Puzzles/", "Clock"}));
    }

    void moveDroppedChangesNothingButTheFolder() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        menu->move();
        pick(*menu, menu->gotoBox, 1);
        menu->no();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->modified, 0);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        QCOMPARE(menu->applistLabel->text(), QString("Apps list:"));
        // "No" ends the question but does not lead back: the user stays in the folder walked to.
        QCOMPARE(menu->store->currentFolder, F::games);
        QCOMPARE(texts(menu->applistBox), QStringList({"Snake", "Puzzles/"}));
    }

    void moveQuestionFollowsBack() {
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 1);
        menu->move();
        // Inside Games, entry 1 of the folder box is Puzzles, as entry 0 stands for the folder
        // itself.
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'Snake' from 'Games' to 'Puzzles'?"));
        // Two steps back lead from Puzzles over Games to the root. Only the destination in the
        // question may change on the way, the source stays Games.
        menu->back();
        menu->back();
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'Snake' from 'Games' to 'Main Menu'?"));
        // At depth 0 there is nowhere to go back to, so the right key offers to leave the program.
        // The item list stays empty because the move is still open.
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Exit"));
        QCOMPARE(menu->applistBox->count(), 0);
        menu->yes();
        QCOMPARE(phone.items(F::games), Ids({F::puzzles}));
        QCOMPARE(phone.items(F::root).back(), F::snake);
    }

    void moveTakesItsSourceFromTheFolderItStartedInEvenUnregistered() {
        PhoneFixture phone;
        auto menu = openWindow();
        // An earlier move leaves sourceFolder naming Games.
        pick(*menu, menu->gotoBox, 1);
        menu->move();
        menu->no();
        menu->back();
        pick(*menu, menu->gotoBox, 3); // Hidden, known to no registry that names folders
        menu->move();
        // The source is identified by its UUID, which is known even where no registry gives the
        // folder a name. The question then shows an empty name for it.
        QCOMPARE(menu->sourceFolder.uuid, F::hidden);
        menu->back();
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 'HiddenApp' from '' to 'Main Menu'?"));
        menu->yes();
        QCOMPARE(phone.items(F::hidden), Ids());
        // Games must be untouched: with the old source still in place, the first item there would
        // have been the one to go.
        QCOMPARE(phone.items(F::games), Ids({F::snake, F::puzzles}));
        QCOMPARE(phone.items(F::root).back(), F::hiddenApp);
    }

    void moveOfAFolderIntoItselfIsRefusedAndShown() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        menu->applistBox->setCurrentItem(1); // Games/
        menu->move();
        pick(*menu, menu->gotoBox, 1); // into Games
        // Being two levels down shows that the whole branch below the moved folder is ruled out as
        // a destination, not just the folder itself.
        pick(*menu, menu->gotoBox, 1); // and below it, Puzzles
        menu->yes();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QList<ZMessageDlg*> notices = dialogsNamed(*menu, "notice");
        QCOMPARE(notices.size(), 1);
        QVERIFY(!menu->store->lastError.empty());
        // The notice repeats the store's own error text, so the user reads the actual reason.
        QCOMPARE(notices.first()->text(), QString::fromStdString(menu->store->lastError));
        // The question stays open for another destination or "No".
        QCOMPARE(menu->mode, MyMenu::MoveMode);
        QCOMPARE(menu->modified, 0);
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->confirmMenu);
        notices.first()->close();
        // Back to the root, which is also the source. Moving an item within its own folder is
        // accepted and puts it at the end.
        menu->back();
        menu->back();
        menu->yes();
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(phone.items(F::root).back(), F::games);
    }

    // Another program takes Clock out of the root after the lists were filled: "Yes" must not act on
    // whatever now stands where the picked item stood.
    void yesOnAFolderChangedSinceItWasShownIsRefused_data() {
        QTest::addColumn<int>("mode");
        // The enum values are cast because the column holds plain integers.
        QTest::newRow("move") << int(MyMenu::MoveMode);
        QTest::newRow("remove") << int(MyMenu::RemoveMode);
    }

    void yesOnAFolderChangedSinceItWasShownIsRefused() {
        QFETCH(int, mode);
        PhoneFixture phone;
        auto menu = openWindow();
        // Camera stands at position 2. Once Clock is gone it stands at 1, and position 2 holds the
        // entry without data, which a change by position alone would hit.
        menu->applistBox->setCurrentItem(2); // Camera
        if (mode == MyMenu::MoveMode) {
            menu->move();
            pick(*menu, menu->gotoBox, 1); // to Games
        } else {
            menu->remove();
        }
        // The file is changed after the question was opened, so the window still goes by the old
        // contents when "Yes" comes.
        std::string tree = phone.read(kMenuTreePath);
        // Cuts out Clock's entry: the 36 characters of a written UUID and the semicolon behind it.
        tree.erase(tree.find(F::clock + ";"), 37);
        phone.write(kMenuTreePath, tree);
        menu->yes();
        checkRefusedAsChanged(*menu, phone, tree);
    }

    void yesWhileAnotherProgramChangesTheMenuKeepsTheQuestion() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        menu->remove();
        // A short wait keeps the test quick. It is set after the question was opened and still
        // counts, so the value is read when the change is made.
        qputenv("VELMORA_LOCK_WAIT", "0.1");
        // flock ties a lock to the open file description, so this separate open of the directory
        // shuts the window out just as another process would, although both run in one process.
        int other = open(phone.path("/ezx_user/download/appwrite/am").c_str(), O_RDONLY | O_DIRECTORY);
        QCOMPARE(flock(other, LOCK_EX), 0);
        menu->yes();
        // Closing the only descriptor of this open gives the lock up, and the second "Yes" below
        // can get it.
        close(other);
        qunsetenv("VELMORA_LOCK_WAIT");
        QCOMPARE(phone.read(kMenuTreePath), before);
        QList<ZMessageDlg*> notices = dialogsNamed(*menu, "notice");
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first()->text().startsWith("Another program is changing the menu"));
        QCOMPARE(menu->mode, int(MyMenu::RemoveMode));
        notices.first()->close();
        // The same question is answered again without calling remove() anew, which works because
        // the refusal kept both the mode and the selection.
        menu->yes();
        QCOMPARE(menu->mode, int(MyMenu::Browsing));
        QCOMPARE(phone.items(F::root).front(), F::games);
    }

    // A lock wait that is no number of seconds refuses like a busy lock: shown, the question kept.
    void yesWithALockWaitThatIsNoNumberKeepsTheQuestion() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        menu->remove();
        // This value is no number at all, and the window must say so instead of falling back on
        // some default wait.
        qputenv("VELMORA_LOCK_WAIT", "soon");
        menu->yes();
        qunsetenv("VELMORA_LOCK_WAIT");
        QCOMPARE(phone.read(kMenuTreePath), before);
        QList<ZMessageDlg*> notices = dialogsNamed(*menu, "notice");
        QCOMPARE(notices.size(), 1);
        QCOMPARE(
            notices.first()->text(),
            QString(
                "VELMORA_LOCK_WAIT is \"soon\", not a number of seconds from 0 to 3600, nothing changed."));
        QCOMPARE(menu->mode, int(MyMenu::RemoveMode));
        notices.first()->close();
        // With the variable gone the kept question can be answered, and the file does change this
        // time.
        menu->yes();
        QCOMPARE(menu->mode, int(MyMenu::Browsing));
        QVERIFY(phone.read(kMenuTreePath) != before);
    }

    // Every change is kept as a version of the files before it, the window's as a script's: three
    // changes, two from the window and one from another program (a store of its own, as velmora-cli
    // makes), then three undos give the files back to the byte.
    void changesFromTheWindowAndAScriptAreUndoneOneByOne() {
        PhoneFixture phone;
        // Both files are kept for the comparison at the end, so an undo that brought back only one
        // of them would fail.
        std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
        auto menu = openWindow();
        menu->remove();
        menu->yes();
        // The first system app is Clock, the item just removed. It comes back at the end of the
        // root, so the tree still differs from the first one.
        phone.answer("ticklist", "001\n");
        menu->multipleAddSystem();
        // This store is built after the window's two changes, so it starts from the tree they
        // left.
        MenuStore script(phonePath(kMenuTreePath));
        QVERIFY(script.newFolder("Travel"));
        // The window's store lists the change made by the other one too: the history is shared and
        // not kept in each object. The newest version comes first, so index 2 is the window's
        // removal.
        std::vector<MenuVersion> versions = menu->store->versions.list();
        QCOMPARE(versions.size(), size_t(3));
        QCOMPARE(versions[2].change, std::string("remove 1 item from Main Menu"));
        QCOMPARE(versions[1].change, std::string("add 1 item to Main Menu"));
        QCOMPARE(versions[0].change, std::string("create folder Travel in Main Menu"));
        // One store undoes all three changes, also the two it did not make itself, going from the
        // newest to the oldest.
        for (int k = 0; k < 3; ++k) {
            QVERIFY(script.undo());
        }
        QCOMPARE(phone.read(kMenuTreePath), tree);
        QCOMPARE(phone.read(kUserRegistryPath), registry);
    }

    void moveInAnEmptyFolderDoesNothing() {
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 1);
        pick(*menu, menu->gotoBox, 1); // Puzzles, empty
        // With no item selected there is nothing to ask about, so the window must not enter the
        // mode or swap its menus.
        menu->move();
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->optionsMenu);
    }

    void addOffersTheSourcesAndAddsToTheCurrentFolder() {
        PhoneFixture phone;
        auto menu = openWindow();
        menu->add();
        QCOMPARE(menu->mode, MyMenu::AddMode);
        // While adding, the folder box lists the sources and the item box shows what the chosen
        // source offers. The folder to add to stays the one the user was in.
        QCOMPARE(texts(menu->gotoBox), QStringList({"System Apps", "Phone Apps", "Card Apps"}));
        QCOMPARE(texts(menu->applistBox), QStringList({"Clock", "Camera"}));
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to add 'Clock' to 'Main Menu'?"));
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(texts(menu->applistBox), QStringList({"Snake", "Tetris", "Hidden", "HiddenApp"}));
        // Picking in this box now changes the source. Taken as a folder, entry 1 would have led
        // into Games and made the depth 1.
        QCOMPARE(menu->depth, 0);
        pick(*menu, menu->gotoBox, 2);
        QCOMPARE(menu->questionLabel->text(),
                 QString::fromUtf8("Do you want to add 'Música Player' to 'Main Menu'?"));
        menu->yes();
        QCOMPARE(phone.items(F::root).back(), F::cardApp);
        QCOMPARE(texts(menu->gotoBox).first(), QString("[Main Menu]"));
        // The root held six items, at positions 0 to 5, so the added one is found at 6.
        QCOMPARE(menu->applistBox->text(6), QString::fromUtf8("Música Player"));
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void addQuestionNeverNamesAnEntryTheListDoesNotShow() {
        PhoneFixture phone(false);
        auto menu = openWindow();
        menu->add();
        pick(*menu, menu->gotoBox, 1);
        // Entry 3 exists in the phone's list of four but not in the system's list of two, which is
        // chosen next.
        menu->applistBox->setCurrentItem(3);
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to add 'HiddenApp' to 'Main Menu'?"));
        // Switching to a shorter source within one tick: the question follows the new list.
        menu->gotoBox->setCurrentItem(0);
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to add 'Clock' to 'Main Menu'?"));
        // The card is missing: nothing to add, no question, and "Yes" adds nothing.
        pick(*menu, menu->gotoBox, 2);
        QCOMPARE(menu->applistBox->count(), 0);
        QCOMPARE(menu->questionLabel->text(), QString());
        std::string before = phone.read(kMenuTreePath);
        // "Yes" with an empty list is no error: it leaves the file alone and ends the mode.
        menu->yes();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void backInAddModeMovesOnlyTheTarget() {
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 1);
        menu->add();
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to add 'Clock' to 'Games'?"));
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Back"));
        // Clicking the key itself, not calling back(), also checks that the key is still tied to
        // that step in this mode.
        menu->softKey->click(ZSoftKey::RIGHT);
        tick(*menu);
        QCOMPARE(menu->depth, 0);
        QCOMPARE(menu->softKey->text(ZSoftKey::RIGHT), QString("Exit"));
        // The sources and their items stay as they were; going back changes the folder in the
        // question, from Games to the root.
        QCOMPARE(texts(menu->gotoBox), QStringList({"System Apps", "Phone Apps", "Card Apps"}));
        QCOMPARE(texts(menu->applistBox), QStringList({"Clock", "Camera"}));
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to add 'Clock' to 'Main Menu'?"));
        menu->applistBox->setCurrentItem(1);
        tick(*menu);
        menu->yes();
        // Games is unchanged although the question was opened there: the folder that counts is the
        // one current at "Yes".
        QCOMPARE(phone.items(F::games), Ids({F::snake, F::puzzles}));
        QCOMPARE(phone.items(F::root).back(), F::camera);
    }

    void removeAsksForTheCurrentItem() {
        PhoneFixture phone;
        auto menu = openWindow();
        menu->remove();
        QCOMPARE(menu->mode, MyMenu::RemoveMode);
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->confirmMenu);
        // Unlike a move, a removal keeps the list filled, because the user may still select a
        // different item for it.
        QCOMPARE(menu->applistBox->count(), 6);
        menu->applistBox->setCurrentItem(3);
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to remove '<<< No data >>>' from 'Main Menu'?"));
        menu->yes();
        // The entry without data can be removed like an item that has a name; the other five keep
        // their order.
        QCOMPARE(phone.items(F::root), Ids({F::clock, F::games, F::camera, F::musica, F::hidden}));
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void removeDroppedKeepsTheFile() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        menu->remove();
        tick(*menu);
        menu->no();
        // The file must match to the byte, so writing back equal contents in another form would
        // fail as well.
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->modified, 0);
        QCOMPARE(menu->questionLabel->text(), QString());
    }

    void removeFollowsAListMadeShorterInTheSameTick() {
        PhoneFixture phone;
        auto menu = openWindow();
        menu->remove();
        menu->applistBox->setCurrentItem(5); // Hidden/, past the end of Games' two items
        menu->gotoBox->setCurrentItem(1);
        tick(*menu);
        // Position 5 does not exist in Games, so the question turns to the first item there
        // instead of naming Hidden or nothing.
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to remove 'Snake' from 'Games'?"));
        pick(*menu, menu->gotoBox, 1); // Puzzles: empty
        QCOMPARE(menu->questionLabel->text(), QString());
        std::string before = phone.read(kMenuTreePath);
        // No question was shown, so "Yes" removes nothing and just returns to browsing.
        menu->yes();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void createFolderRunsTypelineAndCreatesTheAnsweredName() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.answer("typeline", "Photos\n");
        // Discards what opening the window has logged, so that the lines checked below can come
        // only from createFolder().
        phone.takeLog();
        menu->createFolder();
        QCOMPARE(phone.arguments("typeline"), Ids({"-t", "Folder name:", "-c", "", "-p", "0"}));
        std::string log = phone.takeLog();
        QVERIFY2(log.find("Creating folder Photos") != std::string::npos, log.c_str());
        // Both lists have to be filled again, since the new folder appears in the box of folders
        // and in the list of items.
        QVERIFY(log.find("Inserting items to goto box") != std::string::npos);
        QVERIFY(log.find("Inserting items to applist box") != std::string::npos);
        // The line end of the answer is not part of the name. The folder comes last in both lists,
        // with a slash in the item list alone.
        QCOMPARE(texts(menu->gotoBox).last(), QString("Photos"));
        QCOMPARE(texts(menu->applistBox).last(), QString("Photos/"));
        QCOMPARE(phone.items(F::root).back(), F::newFolderId);
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->mode, MyMenu::Browsing);
        // The new folder is entered like any other.
        pick(*menu, menu->gotoBox, menu->gotoBox->count() - 1);
        QCOMPARE(menu->gotoBox->text(0), QString("[Photos]"));
    }

    void createFolderWithoutANameCreatesNothing_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("toolThere");
        QTest::newRow("cancelled") << QByteArray("Cancel!") << true;
        QTest::newRow("cancelled with a line end") << QByteArray("Cancel!\n") << true;
        QTest::newRow("printed nothing") << QByteArray() << true;
        QTest::newRow("an empty line") << QByteArray("\n") << true;
        // Without the tool the answer is as empty as in the row that prints nothing; the flag
        // tells the two apart when the test checks whether typeline ran.
        QTest::newRow("not found by the shell") << QByteArray() << false;
    }

    void createFolderWithoutANameCreatesNothing() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, toolThere);
        PhoneFixture phone;
        auto menu = openWindow();
        std::string tree = phone.read(kMenuTreePath);
        std::string users = phone.read(kUserRegistryPath);
        phone.answer("typeline", answer.toStdString());
        if (!toolThere) {
            phone.removeTool("typeline");
        }
        // The log is emptied here so that it can be compared with an empty string after the call.
        phone.takeLog();
        menu->createFolder();
        QCOMPARE(phone.ran("typeline"), toolThere);
        QCOMPARE(phone.read(kMenuTreePath), tree);
        QCOMPARE(phone.read(kUserRegistryPath), users);
        // No identifier is drawn before there is a name to give it to.
        QVERIFY(!phone.ran("uuidgen"));
        // An empty log also means that the lists were not filled again.
        QCOMPARE(phone.takeLog(), std::string());
        QCOMPARE(menu->modified, 1);
    }

    void createFolderTakesOtherTextAsTheName() {
        PhoneFixture phone;
        auto menu = openWindow();
        // The blanks around it make this a name and not the cancel word, so the answer is compared
        // untrimmed. The name keeps both blanks and ends at the first line end.
        phone.answer("typeline", " Cancel! \nsecond line\n");
        menu->createFolder();
        QCOMPARE(texts(menu->gotoBox).last(), QString(" Cancel! "));
    }
};

QTEST_MAIN(SingleActionTest)

#include "tst_singleactions.moc"
