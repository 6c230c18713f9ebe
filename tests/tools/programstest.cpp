/*
 * Starts the built tools as separate processes and checks what only a real process can show: exit
 * status, complete standard output, and behaviour without a display or with arguments that look
 * like Qt's own. Each test calls runProgram, which waits for the process to end, and then examines
 * the ProgramRun it returns. The usage texts are kept as lists of lines and compared line by line.
 * The two dismiss-timer runs need a working display or platform plugin in the inherited
 * environment, the help and version runs do not.
 */
#include "testsuites.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// The exit fields mean something only when finished is true, so the tests check that first.
struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int status = -1;
    QByteArray out;
};

ProgramRun runProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    // Kept apart so that warnings on standard error do not end up in out, which is compared
    // exactly.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    ProgramRun run;
    // Also false when the program could not be started, for example because the path is wrong.
    run.finished = process.waitForFinished(30000);
    if (!run.finished) {
        process.kill();
        // kill() does not wait; this second wait lets the process end before the QProcess is
        // destroyed.
        process.waitForFinished();
    }
    run.exitStatus = process.exitStatus();
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}

// The usage text as lines; "*" stands for a credit line, whose wording is free but not empty.
const QStringList ticklistUsage{
    "ticklist",
    "*",
    "*",
    "*",
    "",
    "Usage: ticklist [-<switch> <value>] [(item) (selected)]...",
    "e.g. ticklist -t HelloWorld! item1 0 item2 0 item3 1",
    "",
    "Switches:",
    "t - Dialog title",
    "c - Dialog context",
    "i - Dialog icon",
    "",
    "Return:",
    "Prints the Id of the selected item followed by a newline.",
    "A \"Cancel!\" is printed if the dialog is rejected.",
    "The return code is the dialog return status (0 - Rejected, 1 - Accepted).",
};

const QStringList pingboxUsage{
    "pingbox",
    "*",
    "*",
    "",
    "Usage: pingbox [-<switch> <value>]",
    "e.g. pingbox -t HelloWorld! -c Hello!",
    "",
    "Switches:",
    "t - Dialog title",
    "c - Dialog context",
    "p - Dialog type(0-2)",
    "  0 - Okay",
    "  1 - Info",
    "  2 - No Icon",
    "i - Dialog icon",
    "s - Dialog dismiss timer(seconds)",
    "",
    "Return: Always 1",
};

// Only the opening lines are fixed here, so help_data pairs this list with whole = false.
const QStringList typelineUsageStart{"typeline", "*", "*", "", "Usage: typeline [-<switch> <value>]"};

} // namespace

class ProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void help_data();
    void help();
    void helpWithoutDisplay();
    void versionWithoutDisplay_data();
    void versionWithoutDisplay();
    void pingboxDismissTimer();
    void qtOptionsStayArguments();
};

void ProgramsTest::help_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("whole");
    QTest::newRow("ticklist") << TICKLIST_PATH << ticklistUsage << true;
    QTest::newRow("pingbox") << PINGBOX_PATH << pingboxUsage << true;
    QTest::newRow("typeline") << TYPELINE_PATH << typelineUsageStart << false;
}

void ProgramsTest::help() {
    QFETCH(QString, program);
    QFETCH(QStringList, lines);
    QFETCH(bool, whole);
    const ProgramRun run = runProgram(program, {"--help"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.endsWith('\n'), "the usage text must end with a line end");
    // The final line end is cut off first, since split would turn it into an extra empty entry:
    // "a\nb\n" would give three lines instead of two.
    const QStringList got = QString::fromUtf8(run.out.chopped(1)).split('\n');
    if (whole) {
        QCOMPARE(got.size(), lines.size());
    }
    // Needed for the lists that are only a beginning, and it keeps got[i] below within range.
    QVERIFY(got.size() >= lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        // Counted from 1, so that the failure message names the line as an editor would.
        const QByteArray where = QByteArray("line ") + QByteArray::number(i + 1);
        if (lines[i] == "*") {
            QVERIFY2(!got[i].trimmed().isEmpty(), where.constData());
        } else {
            QVERIFY2(got[i] == lines[i], (where + ": " + got[i].toUtf8()).constData());
        }
    }
}

// Usage needs no window, so it works where no display is.
void ProgramsTest::helpWithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no X11 or Wayland display and no platform plugin preset, a tool that set up its GUI
    // before looking for --help would fail to start.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    for (const char* program : {TICKLIST_PATH, PINGBOX_PATH, TYPELINE_PATH}) {
        const ProgramRun run = runProgram(program, {"-t", "T", "--help"}, env);
        QVERIFY2(run.finished && run.status == 0, program);
        // The status alone would also accept a program that printed nothing; more than ten lines
        // shows that the usage text came out.
        QVERIFY2(run.out.count('\n') > 10, program);
    }
}

void ProgramsTest::versionWithoutDisplay_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    // The neighbouring literals join into one string, so each row expects the tool's name, a
    // space, the version and a line end, and nothing else.
    const QByteArray version = " " VELMORA_VERSION "\n";
    QTest::newRow("ticklist alone") << TICKLIST_PATH << QStringList{"--version"} << "ticklist" + version;
    QTest::newRow("ticklist after a switch")
        << TICKLIST_PATH << QStringList{"-t", "T", "--version"} << "ticklist" + version;
    // Like --help: without "--" before the pairs an item of that name is the switch.
    QTest::newRow("ticklist among the pairs")
        << TICKLIST_PATH << QStringList{"a", "0", "--version", "1"} << "ticklist" + version;
    // Both switches are present and only the version line may appear; usage text after it would
    // break the exact comparison.
    QTest::newRow("ticklist: the first of --help and --version wins")
        << TICKLIST_PATH << QStringList{"--version", "--help"} << "ticklist" + version;
    QTest::newRow("pingbox in the positional form")
        << PINGBOX_PATH << QStringList{"Hello", "--version"} << "pingbox" + version;
    QTest::newRow("typeline after switches")
        << TYPELINE_PATH << QStringList{"-t", "Name:", "--version"} << "typeline" + version;
}

// The version needs no window either.
void ProgramsTest::versionWithoutDisplay() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const ProgramRun run = runProgram(program, args, env);
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 0);
    QTEST(run.out, "out");
}

void ProgramsTest::pingboxDismissTimer() {
    // Nobody presses a key here, so the process can end in time only through its 1 second timer,
    // far inside the 30 seconds runProgram allows.
    const ProgramRun run = runProgram(PINGBOX_PATH, {"-t", "Hi", "-c", "Going by itself", "-s", "1"});
    QVERIFY2(run.finished, "pingbox did not close by its timer");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
}

// Arguments that Qt would take for itself ("-platform NAME" would end the program at once) are
// the tool's, not Qt's.
void ProgramsTest::qtOptionsStayArguments() {
    // "-s 1" lets the notice close by itself. A normal exit with status 1 then shows that the
    // notice ran its course although the named platform does not exist.
    const ProgramRun run = runProgram(PINGBOX_PATH, {"-platform", "nonexistent", "-reverse", "-s", "1"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
}

int runProgramsTest(int argc, char** argv) {
    ProgramsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "programstest.moc"
