/*
 * Runs the pingbox entry point in-process, with a DialogAnswerer playing the user, and checks what
 * the notice was built with, how it closes, and what the tool prints and returns. Each test goes
 * through runAnswered, which sets up the answerer, makes the blocking call and then gathers the
 * outcome: the callback copies the notice's properties into a NoticeView while it is open, and
 * only then presses the keys. The assertions work on that copy, since the notice itself is
 * expected to be gone by the time the tool returns.
 */
#include "dialoganswerer.h"
#include "testsuites.h"
#include "toolrun.h"

#include "pingbox.h"
#include "znoticedlg.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the notice was built with.
struct NoticeView {
    QString title;
    QString text;
    QString context;
    // No data row expects -1, so a view that was never filled in fails the type check.
    int type = -1;
    unsigned int dismissMs = 0;
    bool icon = false;
    int width = 0;
    QString objectName;
};

struct PingboxRun {
    ToolRun run;
    bool shown = false;
    bool stuck = false;
    NoticeView view;
};

NoticeView look(ZNoticeDlg* dialog) {
    NoticeView view;
    view.title = dialog->title();
    view.text = dialog->text();
    view.context = dialog->context();
    view.type = dialog->noticeType();
    view.dismissMs = dialog->dismissTime();
    view.icon = !dialog->titleIcon().isNull();
    view.width = dialog->width();
    view.objectName = dialog->objectName();
    return view;
}

// The answerer must exist before runCaptured, which returns only when the tool is done. The
// callback writes into result by reference while that call is still running.
PingboxRun runAnswered(const QStringList& args, const QString& keys) {
    PingboxRun result;
    DialogAnswerer answerer([&](QWidget* widget) {
        // The view is taken before the keys, which may destroy the dialog. A popup of another
        // class leaves the view at its defaults but still gets the keys, so that the run can end.
        if (auto* dialog = qobject_cast<ZNoticeDlg*>(widget)) {
            result.view = look(dialog);
        }
        DialogAnswerer::pressKeys(widget, keys);
    });
    result.run = runCaptured(runPingbox, "pingbox", args);
    result.shown = answerer.answered();
    result.stuck = answerer.stuck();
    return result;
}

} // namespace

class PingboxTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after each test function, and for data-driven ones after each row, so a
    // leftover is reported against the row that caused it.
    void cleanup();
    void commandLine_data();
    void commandLine();
    void closingKeys_data();
    void closingKeys();
    void dismissTimer();
    void help_data();
    void help();
    void icon();
};

void PingboxTest::cleanup() {
    // topLevelWidgets also lists hidden widgets, so a notice that was merely hidden and not
    // deleted fails here.
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a notice was left behind");
}

void PingboxTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("context");
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned int>("dismissMs");

    QTest::newRow("all switches") << QStringList{"-t", "Hi", "-c", "Done", "-p", "1", "-s", "3"} << "Hi"
                                  << ""
                                  << "Done" << 1 << 3000u;
    QTest::newRow("title only: defaults") << QStringList{"-t", "Hi"} << "Hi"
                                          << ""
                                          << "" << 0 << 7000u;
    // Without switches the arguments are text, context and type in that order; the title stays
    // empty.
    QTest::newRow("positional") << QStringList{"Hello", "World", "2"} << ""
                                << "Hello"
                                << "World" << 2 << 7000u;
    QTest::newRow("positional, fourth ignored") << QStringList{"Hello", "World", "2", "extra"} << ""
                                                << "Hello"
                                                << "World" << 2 << 7000u;
    QTest::newRow("positional, one argument") << QStringList{"Hello"} << ""
                                              << "Hello"
                                              << "" << 0 << 7000u;
    QTest::newRow("no arguments") << QStringList{} << ""
                                  << ""
                                  << "" << 0 << 7000u;
    // Reading stops at the point: "2.5" gives 2 seconds, so 2000 ms and not 2500.
    QTest::newRow("seconds read as a whole number") << QStringList{"-s", "2.5"} << ""
                                                    << ""
                                                    << "" << 0 << 2000u;
    // A -s without a value counts as 0 seconds, unlike a missing -s, which keeps the default of
    // 7000 ms.
    QTest::newRow("-s last: no timer") << QStringList{"-t", "T", "-s"} << "T"
                                       << ""
                                       << "" << 0 << 0u;
    QTest::newRow("-p last: type 0") << QStringList{"-t", "T", "-p"} << "T"
                                     << ""
                                     << "" << 0 << 7000u;
    QTest::newRow("values that are not numbers") << QStringList{"-p", "x", "-s", "y"} << ""
                                                 << ""
                                                 << "" << 0 << 0u;
    QTest::newRow("type outside 0 to 2 passed on") << QStringList{"-p", "5"} << ""
                                                   << ""
                                                   << "" << 5 << 7000u;
    // -1 second is -1000 ms, which as a 32-bit unsigned value is 4294967296 - 1000 = 4294966296.
    QTest::newRow("negative seconds wrap as unsigned") << QStringList{"-s", "-1"} << ""
                                                       << ""
                                                       << "" << 0 << 4294966296u;
    // A switch takes the next argument as its value whatever it looks like, so this is a title and
    // no request for the usage text.
    QTest::newRow("--help as the title") << QStringList{"-t", "--help"} << "--help"
                                         << ""
                                         << "" << 0 << 7000u;
    QTest::newRow("--version as the context") << QStringList{"-c", "--version"} << ""
                                              << ""
                                              << "--version" << 0 << 7000u;
    // One switch is enough to leave the positional form, so "Hello" and "World" are dropped and do
    // not become text and context.
    QTest::newRow("switch later on the line disables the positional form")
        << QStringList{"Hello", "World", "-c", "Ctx"} << ""
        << ""
        << "Ctx" << 0 << 7000u;
    QTest::newRow("UTF-8") << QStringList{"-t", "Atención", "-c", "Señal débil"} << "Atención"
                           << ""
                           << "Señal débil" << 0 << 7000u;
}

void PingboxTest::commandLine() {
    QFETCH(QStringList, args);
    // Return closes the notice at once, so rows with a long dismiss time, or none, do not hold up
    // the run.
    const PingboxRun result = runAnswered(args, "Return");
    QVERIFY(result.shown);
    QVERIFY(!result.stuck);
    QTEST(result.view.title, "title");
    QTEST(result.view.text, "text");
    QTEST(result.view.context, "context");
    QTEST(result.view.type, "type");
    QTEST(result.view.dismissMs, "dismissMs");
    QCOMPARE(result.view.width, 240);
    QCOMPARE(result.view.objectName, QString("ZNoticeDlg"));
    QCOMPARE(result.run.out, QByteArray());
    QCOMPARE(result.run.status, 1);
}

void PingboxTest::closingKeys_data() {
    QTest::addColumn<QString>("keys");
    for (const char* key : {"Return", "Enter", "Escape", "F1", "F2"}) {
        QTest::newRow(key) << key;
    }
}

void PingboxTest::closingKeys() {
    QFETCH(QString, keys);
    // With 0 seconds no timer can close the notice, so only the key can. If the key is ignored,
    // the answerer's watchdog ends the run and sets stuck.
    const PingboxRun result = runAnswered({"-t", "Hi", "-c", "Done", "-s", "0"}, keys);
    QVERIFY(result.shown);
    QVERIFY2(!result.stuck, "the key did not close the notice");
    QCOMPARE(result.run.status, 1);
}

// Nobody answers: the notice must go by itself.
void PingboxTest::dismissTimer() {
    // The empty script presses nothing. The 1 second timer is due well before the 3 second
    // watchdog, so a run that is not stuck was ended by the timer.
    const PingboxRun result = runAnswered({"-t", "Hi", "-s", "1"}, QString());
    QVERIFY(result.shown);
    QVERIFY2(!result.stuck, "the notice stayed open past its dismiss time");
    QCOMPARE(result.view.dismissMs, 1000u);
    QCOMPARE(result.run.status, 1);
}

void PingboxTest::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList{"--help"};
    QTest::newRow("after switches") << QStringList{"-t", "Hi", "-c", "x", "--help"};
    QTest::newRow("in the positional form") << QStringList{"Hello", "--help"};
}

void PingboxTest::help() {
    QFETCH(QStringList, args);
    const PingboxRun result = runAnswered(args, "Return");
    // The usage text must come without a notice; had one opened, the answerer would have seen it
    // and set shown.
    QVERIFY(!result.shown);
    QCOMPARE(result.run.status, 0);
    QVERIFY(result.run.out.startsWith("pingbox\n"));
    QVERIFY(result.run.out.endsWith("\nReturn: Always 1\n"));
}

void PingboxTest::icon() {
    QTemporaryDir dir;
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.filePath("i.png")));
    PingboxRun result = runAnswered({"-i", dir.filePath("i.png"), "-t", "Hi"}, "Return");
    QVERIFY(result.view.icon);
    // A file that cannot be loaded costs only the icon: the notice still opens and the status is
    // the usual 1.
    result = runAnswered({"-i", dir.filePath("none.png"), "-t", "Hi"}, "Return");
    QVERIFY(result.shown);
    QVERIFY(!result.view.icon);
    QCOMPARE(result.run.status, 1);
}

int runPingboxTest(int argc, char** argv) {
    PingboxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "pingboxtest.moc"
