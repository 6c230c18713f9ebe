/*
 * Checks the actions that let the user tick several items at once in the external ticklist tool.
 * The fixture supplies the tool's answer and records its arguments, so a test can compare both
 * what was offered and what the window made of the reply. Remove and add act as soon as the tool
 * has answered, while a move stores the ticked positions and waits in its own mode until yes() or
 * no(). The answer therefore has to be set before the action is called, and the files, mode,
 * positions and modified count are compared afterwards.
 */
#include "windowtest.h"

#include "menustore.h"
#include "phonepaths.h"
#include "shellcommand.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zmessagedlg.h"
#include "zsoftkey.h"

#include <QFileInfo>
#include <QTest>

#include <fstream>

using F = PhoneFixture;
using Ids = std::vector<std::string>;
using Numbers = std::vector<int>;
// Test data columns are identified by metatype, so addColumn and QFETCH need this type declared as
// one.
Q_DECLARE_METATYPE(Numbers)

class MultipleActionTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(noWindowLeft()); }

    void namesReachTicklistAsSingleArgumentsAndRunNothing() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string marker = phone.dir() + "/ran";
        // Each name holds something a shell would split, expand or run if it were not quoted:
        // blanks, both kinds of quotes, substitutions, a variable. The lone quote and the empty
        // name must also arrive as one argument each.
        Ids names = {"two words",
                     "it's",
                     "\"quoted\"",
                     "a; touch " + marker + "1",
                     "$(touch " + marker + "2)",
                     "`touch " + marker + "3`",
                     "$HOME",
                     "'",
                     ""};
        menu->chooseItems("Select", "", names);
        Ids expected = {"-t", "Select", "-c", ""};
        for (const std::string& name : names) {
            // Every name is followed by a "0" of its own, so a name that was split or lost would
            // shift all the later pairs.
            expected.push_back(name);
            expected.push_back("0");
        }
        QCOMPARE(phone.arguments("ticklist"), expected);
        // Had the shell run one of the three touch commands, its numbered marker file would now
        // exist.
        for (char n : {'1', '2', '3'}) {
            QVERIFY(!QFileInfo::exists(QString::fromStdString(marker + n)));
        }
    }

    void aNameLikeASwitchGetsTheSwitchesEnded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ended");
        QTest::newRow("--help") << "--help" << true;
        QTest::newRow("--version") << "--version" << true;
        QTest::newRow("-t") << "-t" << true;
        QTest::newRow("-c") << "-c" << true;
        QTest::newRow("-i") << "-i" << true;
        QTest::newRow("--") << "--" << true;
        // Only a name that equals a switch as a whole calls for the "--"; another dash word, or a
        // switch with more letters after it, is passed as it is.
        QTest::newRow("-x") << "-x" << false;
        QTest::newRow("-t with more") << "-tx" << false;
        QTest::newRow("plain") << "Clock" << false;
    }

    void aNameLikeASwitchGetsTheSwitchesEnded() {
        QFETCH(QString, name);
        QFETCH(bool, ended);
        PhoneFixture phone;
        auto menu = openWindow();
        // The name under test comes second, yet the "--" is expected before "Clock": all names
        // have to be looked at before the first one is written.
        menu->chooseItems("Select", "", {"Clock", name.toStdString()});
        Ids expected = {"-t", "Select", "-c", ""};
        if (ended) {
            expected.push_back("--");
        }
        for (const std::string& value : Ids{"Clock", name.toStdString()}) {
            expected.push_back(value);
            expected.push_back("0");
        }
        QCOMPARE(phone.arguments("ticklist"), expected);
        // The command line quotes the title, the text and the names, even an empty one, but leaves
        // the number bare.
        QCOMPARE(ticklistCommand("T", "", {"a"}), std::string("ticklist -t 'T' -c '' 'a' 0"));
    }

    void answersAreReadAsDistinctNumbersOfOfferedNames_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Numbers>("expected");
        QTest::newRow("checked") << QByteArray("001\n003\n") << Numbers{1, 3};
        QTest::newRow("without line end") << QByteArray("002") << Numbers{2};
        QTest::newRow("cancelled") << QByteArray("Cancel!") << Numbers{};
        QTest::newRow("nothing") << QByteArray() << Numbers{};
        // Three names are offered, so 1 to 3 is the valid range. 0, 4, -1 and 999 are skipped
        // without ending the reading, and 2 between them is still found.
        QTest::newRow("out of range") << QByteArray("000\n004\n-1\n002\n999\n") << Numbers{2};
        // Numbers keep the order of their first appearance, so 2, 2, 1 gives 2, 1 and not a sorted
        // list.
        QTest::newRow("twice") << QByteArray("002\n002\n001\n") << Numbers{2, 1};
        QTest::newRow("stops at text") << QByteArray("001\nabc\n003\n") << Numbers{1};
        // A number too large for the type ends the reading just as text does, so the valid 001
        // after it is not reached.
        QTest::newRow("too large to read") << QByteArray("99999999999999999999\n001\n") << Numbers{};
    }

    void answersAreReadAsDistinctNumbersOfOfferedNames() {
        QFETCH(QByteArray, answer);
        QFETCH(Numbers, expected);
        PhoneFixture phone;
        auto menu = openWindow();
        phone.answer("ticklist", answer.toStdString());
        QCOMPARE(menu->chooseItems("Select", "", {"a", "b", "c"}), expected);
    }

    void ticklistMissingGivesNoAnswer() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.removeTool("ticklist");
        QCOMPARE(menu->chooseItems("Select", "", {"a"}), Numbers{});
        std::string before = phone.read(kMenuTreePath);
        // No answer counts as nothing checked: the tree file is not rewritten and the window does
        // not count a change.
        menu->multipleRemove();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->modified, 0);
    }

    void multipleRemoveOffersPlainNamesAndRemovesTheChecked() {
        PhoneFixture phone;
        auto menu = openWindow();
        // Answers count from 1 in the offered order, so these are Clock and the entry without
        // data. Both numbers refer to the list as it was offered: taking Clock out first must not
        // turn the fourth entry into Música.
        phone.answer("ticklist", "001\n004\n");
        menu->multipleRemove();
        Ids args = phone.arguments("ticklist");
        // The first four arguments are the title and text with their switches. Folders are offered
        // without the slash that the window's own list puts behind them.
        QCOMPARE(Ids(args.begin() + 4, args.end()),
                 Ids({"Clock", "0", "Games", "0", "Camera", "0", "<<< No data >>>", "0", "Música", "0",
                      "Hidden", "0"}));
        QCOMPARE(phone.items(F::root), Ids({F::games, F::camera, F::musica, F::hidden}));
        QCOMPARE(texts(menu->applistBox),
                 QStringList({"Games/", "Camera", QString::fromUtf8("Música/"), "Hidden/"}));
        // Two items went in one action, which counts as one change.
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->mode, MyMenu::Browsing);
    }

    void multipleRemoveCancelledChangesNothing() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.answer("ticklist", "Cancel!");
        std::string before = phone.read(kMenuTreePath);
        menu->multipleRemove();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(menu->modified, 0);
    }

    void multipleAddOffersTheWholeSourceAndAppends_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<Ids>("offered");
        QTest::addColumn<Ids>("added");
        // The answer given below is 002 before 001, so the second offered entry comes first: the
        // items are appended in the order of the answer, not of the source.
        QTest::newRow("system") << 1 << Ids{"Clock", "Camera"} << Ids{F::camera, F::clock};
        QTest::newRow("phone") << 2 << Ids{"Snake", "Tetris", "Hidden", "HiddenApp"}
                               << Ids{F::tetris, F::snake};
        QTest::newRow("card") << 3 << Ids{"Música Player"} << Ids{F::cardApp};
    }

    void multipleAddOffersTheWholeSourceAndAppends() {
        QFETCH(int, source);
        QFETCH(Ids, offered);
        QFETCH(Ids, added);
        PhoneFixture phone;
        auto menu = openWindow();
        pick(*menu, menu->gotoBox, 1); // into Games
        // The card offers a single entry, so a 002 would be out of range there.
        phone.answer("ticklist", source == 3 ? "001\n" : "002\n001\n");
        // The slot of each source, as the menu entries call them.
        if (source == 1) {
            menu->multipleAddSystem();
        } else if (source == 2) {
            menu->multipleAddPhone();
        } else {
            menu->multipleAddCard();
        }
        Ids args = phone.arguments("ticklist");
        Ids names;
        // After the four leading arguments names and zeros alternate, so every second one is a
        // name.
        for (size_t i = 4; i < args.size(); i += 2) {
            names.push_back(args[i]);
        }
        QCOMPARE(names, offered);
        // The old contents stay in front. In the phone row Snake is already in Games and is
        // appended a second time, giving four items.
        Ids expected = {F::snake, F::puzzles};
        expected.insert(expected.end(), added.begin(), added.end());
        QCOMPARE(phone.items(F::games), expected);
        QCOMPARE(menu->applistBox->count(), int(expected.size()));
        QCOMPARE(menu->modified, 1);
    }

    void multipleMoveAsksWhileWalkingAndMovesOnYes() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.answer("ticklist", "001\n003\n");
        menu->multipleMove();
        QCOMPARE(menu->mode, MyMenu::MultipleMoveMode);
        // The tool's numbers 1 and 3 are stored as positions 0 and 2, counted from zero.
        QCOMPARE(menu->positions, Numbers({0, 2}));
        QCOMPARE(menu->gotoLabel->text(), QString("Move to:"));
        QCOMPARE(menu->applistLabel->text(), QString());
        QCOMPARE(menu->applistBox->count(), 0);
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->confirmMenu);
        // The question names the current folder as the destination, so before the user walks
        // anywhere source and destination are the same.
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 2 items from 'Main Menu' to 'Main Menu'?"));
        pick(*menu, menu->gotoBox, 1);
        QCOMPARE(menu->applistBox->count(), 0);
        QCOMPARE(menu->questionLabel->text(),
                 QString("Do you want to move 2 items from 'Main Menu' to 'Games'?"));
        menu->yes();
        // The checked items keep their order and go behind what Games already holds.
        QCOMPARE(phone.items(F::games), Ids({F::snake, F::puzzles, F::clock, F::camera}));
        QCOMPARE(phone.items(F::root), Ids({F::games, F::stray, F::musica, F::hidden}));
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->positions, Numbers());
        QCOMPARE(menu->modified, 1);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
        QCOMPARE(menu->applistLabel->text(), QString("Apps list:"));
    }

    void multipleMoveDroppedStaysWhereTheUserWalked() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        phone.answer("ticklist", "002\n");
        menu->multipleMove();
        pick(*menu, menu->gotoBox, 2); // Música
        menu->no();
        QCOMPARE(phone.read(kMenuTreePath), before);
        // Dropping the move does not lead back to the folder where it began.
        QCOMPARE(menu->store->currentFolder, F::musica);
        QCOMPARE(texts(menu->applistBox), QStringList({"Tetris"}));
        QCOMPARE(menu->positions, Numbers());
        QCOMPARE(menu->modified, 0);
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->gotoLabel->text(), QString("Go to:"));
    }

    void multipleMoveWithNothingCheckedStaysBrowsing() {
        PhoneFixture phone;
        auto menu = openWindow();
        phone.answer("ticklist", "Cancel!");
        menu->multipleMove();
        QCOMPARE(menu->mode, MyMenu::Browsing);
        QCOMPARE(menu->applistBox->count(), 6);
        QCOMPARE(menu->softKey->optMenu(ZSoftKey::LEFT), menu->optionsMenu);
    }

    void multipleMoveSourceIsTheFolderItStartedIn() {
        PhoneFixture phone;
        auto menu = openWindow();
        menu->move(); // leaves sourceFolder naming the root
        menu->no();
        pick(*menu, menu->gotoBox, 3); // Hidden, unknown to the folder registries
        // Here 001 means HiddenApp, the first item of Hidden.
        phone.answer("ticklist", "001\n");
        menu->multipleMove();
        QCOMPARE(menu->sourceFolder.uuid, F::hidden);
        menu->back();
        tick(*menu);
        QCOMPARE(menu->questionLabel->text(), QString("Do you want to move 1 items from '' to 'Main Menu'?"));
        menu->yes();
        QCOMPARE(phone.items(F::hidden), Ids());
        QCOMPARE(phone.items(F::root).back(), F::hiddenApp);
        // Clock still stands first in the root. With the root left over as source, position 0
        // would have meant Clock.
        QCOMPARE(phone.items(F::root).front(), F::clock);
    }

    // The checklist is up while another program takes Clock out of the root: the positions the user
    // checked no longer hold what was offered, so nothing is removed or moved.
    void multipleActionOnAFolderChangedWhileChoosingIsRefused_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("remove") << false;
        QTest::newRow("move") << true;
    }

    void multipleActionOnAFolderChangedWhileChoosingIsRefused() {
        QFETCH(bool, move);
        PhoneFixture phone;
        auto menu = openWindow();
        std::string tree = phone.read(kMenuTreePath);
        // The search finds Clock's identifier with its separator. A UUID written out has 36
        // characters, and the semicolon makes it 37.
        tree.erase(tree.find(F::clock + ";"), 37);
        phone.write("/changed", tree);
        // A ticklist that answers "Camera" while the tree changes behind it.
        std::string tool = phone.dir() + "/bin/ticklist";
        // The script sets its own PATH so that cp is found whatever the test's environment holds.
        // The stream is a temporary and is closed at the end of the statement, before the window
        // starts the tool. 003 is Camera in the list offered, but the entry without data in the
        // changed tree.
        std::ofstream(tool) << "#!/bin/sh\nPATH=/usr/bin:/bin\ncp '" << phone.path("/changed") << "' '"
                            << phone.path(kMenuTreePath) << "'\necho 003\n";
        if (move) {
            menu->multipleMove();
            // For a move the tree has already changed by the time ticklist returns, and the
            // refusal is due at yes().
            pick(*menu, menu->gotoBox, 1); // to Games
            menu->yes();
        } else {
            menu->multipleRemove();
        }
        checkRefusedAsChanged(*menu, phone, tree);
    }

    void multipleMoveOfAFolderBelowItselfIsRefusedAndShown() {
        PhoneFixture phone;
        auto menu = openWindow();
        std::string before = phone.read(kMenuTreePath);
        phone.answer("ticklist", "002\n");
        menu->multipleMove();
        pick(*menu, menu->gotoBox, 1); // into Games, which is being moved
        menu->yes();
        QCOMPARE(phone.read(kMenuTreePath), before);
        QCOMPARE(dialogsNamed(*menu, "notice").size(), 1);
        QCOMPARE(menu->mode, MyMenu::MultipleMoveMode);
        QCOMPARE(menu->modified, 0);
        // The stored position survives the refusal, so the user can still choose another
        // destination.
        QCOMPARE(menu->positions, Numbers({1}));
        for (ZMessageDlg* notice : dialogsNamed(*menu, "notice")) {
            notice->close();
        }
    }
};

QTEST_MAIN(MultipleActionTest)

#include "tst_multipleactions.moc"
