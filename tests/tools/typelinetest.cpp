/*
 * Drives the typeline tool through its real entry function and checks both the dialog it shows and
 * what it prints and returns. runAnswered starts the tool under output capture while a
 * DialogAnswerer callback reads the dialog, types into it and presses a key. The callback fills
 * the same result that later receives the captured output, so one value describes the whole run.
 * The data tables then compare that value row by row: accepted text comes back with a newline and
 * status 1, a rejected dialog gives "Cancel!" without a newline and status 0.
 */
#include "dialoganswerer.h"
#include "testsuites.h"
#include "toolrun.h"

#include "typeline.h"
#include "zsinglelineeditdlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// The dialog's properties keep their defaults when no ZSingleLineEditDlg turned up, so shown has
// to be checked before they mean anything.
struct TypelineRun {
    ToolRun run;
    bool shown = false;
    bool stuck = false;
    QString title;
    QString startText;
    bool hidden = false;
    int width = 0;
};

// The callback runs while runCaptured is still inside the tool's entry. It captures result by
// reference, which holds because result is declared before answerer and therefore outlives it.
TypelineRun runAnswered(const QStringList& args, const QString& typed, const QString& keys) {
    TypelineRun result;
    DialogAnswerer answerer([&](QWidget* widget) {
        if (auto* dialog = qobject_cast<ZSingleLineEditDlg*>(widget)) {
            // The properties are read before any typing, because typing replaces the starting text
            // that startText is meant to record.
            result.title = dialog->title();
            result.startText = dialog->text();
            result.hidden = dialog->getLineEdit()->echoMode() == QLineEdit::Password;
            result.width = dialog->width();
        }
        DialogAnswerer::typeText(widget, typed);
        DialogAnswerer::pressKeys(widget, keys);
    });
    result.run = runCaptured(runTypeline, "typeline", args);
    // answered() and stuck() are asked after the tool has returned, when the dialog's fate is
    // settled.
    result.shown = answerer.answered();
    result.stuck = answerer.stuck();
    return result;
}

// A command line shared by several rows: a title, an empty starting text and visible characters.
// The "hidden characters" row differs in passing 1 after -p.
const QStringList velmoraLine{"-t", "Folder name:", "-c", "", "-p", "0"};

} // namespace

class TypelineTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void answers_data();
    void answers();
    void help_data();
    void help();
};

// QTest calls this after every data row, so a leftover dialog is charged to the row that left it
// and not to a later one.
void TypelineTest::cleanup() {
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a dialog was left behind");
}

// typed goes in first and keys after it, so an empty typed means the key meets the dialog in its
// starting state. The out column is compared as bytes, which makes the trailing newline and the
// UTF-8 encoding part of the check.
void TypelineTest::answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");

    QTest::newRow("velmora's line, accepted") << velmoraLine << "Games"
                                              << "Return"
                                              << "Folder name:"
                                              << "" << false << QByteArray("Games\n") << 1;
    QTest::newRow("non-ASCII typed, printed as UTF-8") << velmoraLine << "Música €"
                                                       << "Return"
                                                       << "Folder name:"
                                                       << "" << false << QString("Música €\n").toUtf8() << 1;
    QTest::newRow("left soft key accepts") << velmoraLine << "My apps"
                                           << "F1"
                                           << "Folder name:"
                                           << "" << false << QByteArray("My apps\n") << 1;
    // Accepting nothing still prints a newline and returns 1, which keeps an empty answer distinct
    // from a rejection.
    QTest::newRow("accepted empty") << velmoraLine << ""
                                    << "Return"
                                    << "Folder name:"
                                    << "" << false << QByteArray("\n") << 1;
    // The missing newline matters: the word Cancel! typed and accepted would end in one, and its
    // status would be 1 instead of 0.
    QTest::newRow("Escape rejects") << velmoraLine << "Games"
                                    << "Escape"
                                    << "Folder name:"
                                    << "" << false << QByteArray("Cancel!") << 0;
    QTest::newRow("right soft key rejects") << velmoraLine << "Games"
                                            << "F2"
                                            << "Folder name:"
                                            << "" << false << QByteArray("Cancel!") << 0;
    QTest::newRow("starting text accepted as it is") << QStringList{"-t", "Name", "-c", "Café"} << ""
                                                     << "Return"
                                                     << "Name"
                                                     << "Café" << false << QString("Café\n").toUtf8() << 1;
    // The first typed character replaces the whole starting text: Café followed by typing Bar
    // gives Bar, not CaféBar.
    QTest::newRow("typing replaces the starting text") << QStringList{"-t", "Name", "-c", "Café"} << "Bar"
                                                       << "Return"
                                                       << "Name"
                                                       << "Café" << false << QByteArray("Bar\n") << 1;
    QTest::newRow("hidden characters") << QStringList{"-t", "PIN", "-c", "", "-p", "1"} << "1234"
                                       << "Return"
                                       << "PIN"
                                       << "" << true << QByteArray("1234\n") << 1;
    // After -t the next argument is taken as the title whatever it looks like. The help() rows
    // cover the opposite case, where --help stands where a switch is expected.
    QTest::newRow("--help as the title") << QStringList{"-t", "--help"} << "x"
                                         << "Return"
                                         << "--help"
                                         << "" << false << QByteArray("x\n") << 1;
    QTest::newRow("--version as the starting text") << QStringList{"-t", "Name", "-c", "--version"} << ""
                                                    << "Return"
                                                    << "Name"
                                                    << "--version" << false << QByteArray("--version\n") << 1;
}

// QTEST compares with the current row's column of the given name, so the expected values need no
// QFETCH.
void TypelineTest::answers() {
    QFETCH(QStringList, args);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    const TypelineRun result = runAnswered(args, typed, keys);
    QVERIFY(result.shown);
    // Checked ahead of the values, since a dialog that hung says more than the mismatches it would
    // cause.
    QVERIFY(!result.stuck);
    QTEST(result.title, "title");
    QTEST(result.startText, "startText");
    QTEST(result.hidden, "hidden");
    // The width is not a column, because it must be the same whatever the title, text or mode.
    QCOMPARE(result.width, 240);
    QTEST(result.run.out, "out");
    QTEST(result.run.status, "status");
}

void TypelineTest::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList{"--help"};
    QTest::newRow("after switches") << QStringList{"-t", "Folder name:", "--help"};
}

// A Return is still supplied, so if a dialog did open by mistake it would be answered and show up
// as a failed check on shown.
void TypelineTest::help() {
    QFETCH(QStringList, args);
    const TypelineRun result = runAnswered(args, QString(), "Return");
    QVERIFY(!result.shown);
    QCOMPARE(result.run.status, 0);
    QVERIFY(result.run.out.startsWith("typeline\n"));
}

int runTypelineTest(int argc, char** argv) {
    TypelineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "typelinetest.moc"
