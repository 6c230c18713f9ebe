/*
 * Runs the ticklist entry point in-process and checks the way from command line to dialog and from
 * key presses to printed numbers and exit status. runAnswered is the common path: a DialogAnswerer
 * waits for the dialog, its callback records a ChecklistView and then plays the keys, and the
 * tool's output and status are collected once it returns. Checked items come out as three-digit
 * positions counted from 1, one per line, and the status is their number, capped at 255. A
 * rejected dialog prints "Cancel!" and returns 0.
 */
#include "dialoganswerer.h"
#include "testsuites.h"
#include "toolrun.h"

#include "ticklist.h"
#include "zlistbox.h"
#include "zmultiselectdlg.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the user saw when the dialog opened.
struct ChecklistView {
    QString title;
    QString context;
    QStringList items;
    QList<bool> checked;
    // An empty list reports -1 as its current row, so -2 marks a view that was never filled in.
    int current = -2;
    bool icon = false;
    int width = 0;
    QString objectName;
    bool modal = false;
};

ChecklistView look(ZMultiSelectDlg* dialog) {
    ChecklistView view;
    view.title = dialog->title();
    view.context = dialog->context();
    // items and checked are filled in step: entry i of both describes row i of the list.
    const ZListBox* list = dialog->getListBox();
    for (int i = 0; i < list->count(); ++i) {
        view.items << list->item(i)->text();
        view.checked << list->itemChecked(i);
    }
    view.current = list->currentRow();
    view.icon = !dialog->titleIcon().isNull();
    view.width = dialog->width();
    view.objectName = dialog->objectName();
    view.modal = dialog->isModal();
    return view;
}

struct TicklistRun {
    ToolRun run;
    bool shown = false;
    bool stuck = false;
    ChecklistView view;
};

// The answerer has to be in place before runCaptured blocks on the dialog. Its callback looks
// first and presses keys second, because Return or Escape may take the dialog away.
TicklistRun runAnswered(const QStringList& args, const QString& keys) {
    TicklistRun result;
    DialogAnswerer answerer([&](QWidget* widget) {
        if (auto* dialog = qobject_cast<ZMultiSelectDlg*>(widget)) {
            result.view = look(dialog);
        }
        DialogAnswerer::pressKeys(widget, keys);
    });
    result.run = runCaptured(runTicklist, "ticklist", args);
    result.shown = answerer.answered();
    result.stuck = answerer.stuck();
    return result;
}

// One flag per character, '1' meaning checked: "010" gives false, true, false, and an empty
// pattern gives an empty list, matching a dialog without items.
QList<bool> flags(const char* pattern) {
    QList<bool> result;
    for (const char* c = pattern; *c; ++c) {
        result << (*c == '1');
    }
    return result;
}

// Builds "-t Many" followed by name and value pairs numbered from 1. The switch matters: without
// one, the first pair would be read as title and context.
QStringList manyPairs(int pairs, const QList<int>& checkedNumbers) {
    QStringList args{"-t", "Many"};
    for (int n = 1; n <= pairs; ++n) {
        args << QString("item %1").arg(n) << (checkedNumbers.contains(n) ? "1" : "0");
    }
    return args;
}

} // namespace

// QTest runs the private slots in order, feeding each test from the _data slot of the same name.
// The class is declared in a .cpp file, so its moc output must be included at the end.
class TicklistTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void commandLine_data();
    void commandLine();
    void answers_data();
    void answers();
    void help_data();
    void help();
    void manyItems();
    void allOfManyChecked();
    void icon_data();
    void icon();
};

void TicklistTest::cleanup() {
    // Hidden widgets count too, so the tool has to delete its dialog and not just close it.
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a dialog was left behind");
}

// How the command line becomes the dialog; every dialog here is accepted as it opened.
void TicklistTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QByteArray>("out");

    // Only green, the second item, is checked, hence the single line "002".
    QTest::newRow("switches and pairs")
        << QStringList{"-t", "T", "red", "0", "green", "1", "blue", "0"} << "T"
        << "" << QStringList{"red", "green", "blue"} << flags("010") << QByteArray("002\n");
    // Without a switch the first two arguments are title and context even if they look like a
    // pair: "red" and "0" are used up, and green becomes item 1.
    QTest::newRow("two positional: title and context")
        << QStringList{"red", "0", "green", "1"} << "red"
        << "0" << QStringList{"green"} << flags("1") << QByteArray("001\n");
    QTest::newRow("one positional: context") << QStringList{"X"} << "Select: "
                                             << "X" << QStringList{} << flags("") << QByteArray();
    QTest::newRow("nothing at all") << QStringList{} << "Select: "
                                    << "" << QStringList{} << flags("") << QByteArray();
    QTest::newRow("context switch") << QStringList{"-c", "Pick some", "a", "1"} << "Select: "
                                    << "Pick some" << QStringList{"a"} << flags("1") << QByteArray("001\n");
    QTest::newRow("odd trailing argument ignored")
        << QStringList{"-t", "T", "a", "1", "b"} << "T"
        << "" << QStringList{"a"} << flags("1") << QByteArray("001\n");
    QTest::newRow("--help as the title") << QStringList{"-t", "--help", "a", "1"} << "--help"
                                         << "" << QStringList{"a"} << flags("1") << QByteArray("001\n");
    QTest::newRow("--version as the title") << QStringList{"-t", "--version", "a", "1"} << "--version"
                                            << "" << QStringList{"a"} << flags("1") << QByteArray("001\n");
    // One switch skips two arguments wherever it stands. Here that drops "a" and "1" and leaves a
    // lone "-t", which makes no pair.
    QTest::newRow("title switch last: empty title, no pairs")
        << QStringList{"a", "1", "-t"} << ""
        << "" << QStringList{} << flags("") << QByteArray();
    // The one switch again skips the first two arguments, "a" and "1". The pairs then start at "b"
    // "0", and "-c" "5" is read twice: as the context and as an item whose nonzero value checks
    // it.
    QTest::newRow("a switch after the pairs still moves them by two")
        << QStringList{"a", "1", "b", "0", "-c", "5"} << "Select: "
        << "5" << QStringList{"b", "-c"} << flags("01") << QByteArray("002\n");
    // A value checks its item when the number read from it is not zero. "-1", "7", "1x" (read as
    // 1), " 3" and the very large number do; "0", "x", "" and "+0" read as 0 and do not.
    QTest::newRow("selected values as strtol reads them")
        << QStringList{"-t", "T", "a", "-1", "b", "7",  "c", "1x", "d", "0",
                       "e",  "x", "f", "",   "g", " 3", "h", "+0", "i", "99999999999"}
        << "T"
        << "" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"} << flags("111000101")
        << QByteArray("001\n002\n003\n007\n009\n");
    QTest::newRow("names decoded as UTF-8")
        << QStringList{"-t", "Música", "-c", "Ünïcødé", "Año nuevo", "1"} << "Música"
        << "Ünïcødé" << QStringList{"Año nuevo"} << flags("1") << QByteArray("001\n");
    // Without the "--", the later -t and -c would be taken as switches and --help would print the
    // usage text.
    QTest::newRow("-- ends the switches: a name equal to -t")
        << QStringList{"-t", "Select", "-c", "", "--", "-t", "0", "-c", "1", "--help", "0"} << "Select"
        << "" << QStringList{"-t", "-c", "--help"} << flags("010") << QByteArray("002\n");
    QTest::newRow("-- ends the switches: a name equal to --version")
        << QStringList{"-t", "Select", "-c", "", "--", "--version", "1", "b", "0"} << "Select"
        << "" << QStringList{"--version", "b"} << flags("10") << QByteArray("001\n");
    // Compare the two positional rows above: there "a" and "1" would have become title and
    // context, here they are the first pair.
    QTest::newRow("-- alone means no positional form")
        << QStringList{"--", "a", "1", "b", "0"} << "Select: "
        << "" << QStringList{"a", "b"} << flags("10") << QByteArray("001\n");
    // As the value of -t the "--" is used up and does not end the switches.
    QTest::newRow("-- as the title is a title")
        << QStringList{"-t", "--", "a", "1"} << "--"
        << "" << QStringList{"a"} << flags("1") << QByteArray("001\n");
}

void TicklistTest::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const TicklistRun result = runAnswered(args, "Return");
    QVERIFY(result.shown);
    QVERIFY(!result.stuck);
    QTEST(result.view.title, "title");
    QTEST(result.view.context, "context");
    QTEST(result.view.items, "items");
    QTEST(result.view.checked, "checked");
    // A list with items opens on its first row; an empty one has no current row, which is -1.
    QCOMPARE(result.view.current, result.view.items.isEmpty() ? -1 : 0);
    QCOMPARE(result.view.width, 240);
    QCOMPARE(result.view.objectName, QString("ZMultiSelectDlg"));
    QVERIFY(result.view.modal);
    QCOMPARE(result.run.out, out);
    // The status is the number of checked items, and each prints one line, so the expected value
    // follows from out and needs no column.
    QCOMPARE(result.run.status, int(out.count('\n')));
}

// What the user does with the keys and what comes back.
void TicklistTest::answers_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");

    // Starting on red, two Downs reach blue and Space checks it, two Ups return to red and Space
    // checks that. With green already checked all three are printed, in list order and not in the
    // order they were checked.
    QTest::newRow("check two more, accept")
        << "Down Down Space Up Up Space Return" << QByteArray("001\n002\n003\n") << 3;
    // Accepting with nothing checked returns 0, just as rejecting does; only the missing "Cancel!"
    // tells the two apart.
    QTest::newRow("uncheck the checked one") << "Down Space Return" << QByteArray() << 0;
    QTest::newRow("Space twice leaves it as it was") << "Space Space Return" << QByteArray("002\n") << 1;
    QTest::newRow("left soft key accepts") << "Down Down Space F1" << QByteArray("002\n003\n") << 2;
    QTest::newRow("Enter accepts") << "Enter" << QByteArray("002\n") << 1;
    // Four Downs on three items: stopping at the end leaves blue current and Space checks it. Had
    // the list wrapped round, green would be current and Space would uncheck it.
    QTest::newRow("Down stops at the last item")
        << "Down Down Down Down Space Return" << QByteArray("002\n003\n") << 2;
    // "Cancel!" comes without a line end, and the item checked before Escape is not printed.
    QTest::newRow("Escape rejects") << "Down Down Space Escape" << QByteArray("Cancel!") << 0;
    QTest::newRow("right soft key rejects") << "Space F2" << QByteArray("Cancel!") << 0;
}

void TicklistTest::answers() {
    QFETCH(QString, keys);
    const TicklistRun result = runAnswered({"-t", "T", "red", "0", "green", "1", "blue", "0"}, keys);
    QVERIFY(result.shown);
    QVERIFY(!result.stuck);
    QTEST(result.run.out, "out");
    QTEST(result.run.status, "status");
}

void TicklistTest::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList{"--help"};
    QTest::newRow("after the pairs") << QStringList{"-t", "T", "a", "0", "--help"};
    // The argument stands where an item name would, yet it still asks for the usage text because
    // no "--" came before it.
    QTest::newRow("as an item name without --") << QStringList{"a", "0", "--help", "1"};
    QTest::newRow("after a switch and its value") << QStringList{"-t", "T", "-c", "x", "--help"};
}

void TicklistTest::help() {
    QFETCH(QStringList, args);
    const TicklistRun result = runAnswered(args, "Return");
    QVERIFY(!result.shown);
    QCOMPARE(result.run.status, 0);
    QVERIFY(result.run.out.startsWith("ticklist\n"));
    QVERIFY(result.run.out.endsWith("(0 - Rejected, 1 - Accepted).\n"));
}

// 999 items at most; numbers keep three digits and the 999th is still reachable.
void TicklistTest::manyItems() {
    // Item 1000 is checked as well but lies beyond the limit, so it is neither listed, printed nor
    // counted: the status is 2, not 3.
    const TicklistRun result = runAnswered(manyPairs(1000, {10, 999, 1000}), "Return");
    QVERIFY(result.shown);
    QCOMPARE(result.view.items.size(), 999);
    QCOMPARE(result.view.items.last(), QString("item 999"));
    QCOMPARE(result.run.out, QByteArray("010\n999\n"));
    QCOMPARE(result.run.status, 2);
}

// An exit status holds 8 bits: a large count must not wrap round to "nothing checked".
void TicklistTest::allOfManyChecked() {
    QList<int> all;
    for (int n = 1; n <= 999; ++n) {
        all << n;
    }
    const TicklistRun result = runAnswered(manyPairs(999, all), "Return");
    QCOMPARE(result.run.out.count('\n'), 999);
    QVERIFY(result.run.out.startsWith("001\n002\n"));
    QVERIFY(result.run.out.endsWith("998\n999\n"));
    // Passed through uncapped, 999 would reach the shell as 999 - 3 * 256 = 231, and 256 checked
    // items as 0.
    QCOMPARE(result.run.status, 255);
}

void TicklistTest::icon_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("loadable");
    QTest::newRow("png") << "icon.png" << true;
    QTest::newRow("non-ASCII file name") << "ícono.png" << true;
    QTest::newRow("missing file") << "missing.png" << false;
    QTest::newRow("not an image") << "notes.txt" << false;
}

void TicklistTest::icon() {
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // Both pictures are written for each row, and the row's file name picks one. missing.png is
    // never created.
    QVERIFY(picture.save(dir.filePath("icon.png")));
    QVERIFY(picture.save(dir.filePath("ícono.png")));
    // A file that exists but holds no image tests decoding, where the missing file tests opening.
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture\n");
    // Closed before the run, so that the text is on disk when the tool reads the file.
    notes.close();

    const TicklistRun result = runAnswered({"-i", dir.filePath(fileName), "-t", "T", "a", "1"}, "Return");
    QVERIFY(result.shown);
    // The dialog has to work whether or not the icon loads, so the checks after this are the same
    // for each row.
    QTEST(result.view.icon, "loadable");
    QCOMPARE(result.view.title, QString("T"));
    QCOMPARE(result.run.out, QByteArray("001\n"));
}

int runTicklistTest(int argc, char** argv) {
    TicklistTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ticklisttest.moc"
