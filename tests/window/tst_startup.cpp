/*
 * Tests how velmora starts, at two levels. Some cases run the built program as a child process and
 * judge its exit status, output and log; the others call the option parser, the icon lookup and
 * the notice functions inside the test process. The window cases keep one order: build the phone
 * fixture, change its files, open the window, ask for the notices from the window's store, and
 * show everything last.
 */
#include "windowtest.h"

#include "cataloguenotice.h"
#include "menustore.h"
#include "menutreenotice.h"
#include "phonepaths.h"
#include "programpath.h"
#include "velmoraoptions.h"
#include "velmorastart.h"
#include "zcombobox.h"
#include "zmessagedlg.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// The status is -1 when the program crashed or did not end in time. The rows expect 0 or 2, so
// such a run fails its test.
struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built velmora to its end, without any display to show a window on.
ProgramRun runWithoutDisplay(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: an offscreen setting inherited from the test's own environment
    // would let a window open, and the run would no longer show that none is needed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    QProcess velmora;
    velmora.setProcessEnvironment(env);
    velmora.start(QString::fromLatin1(VELMORA_PROGRAM), args);
    ProgramRun run;
    // After twenty seconds the program is killed and waited for, so the QProcess is not destroyed
    // while its child still runs. The run returned then has status -1 and no output.
    if (!velmora.waitForFinished(20000)) {
        velmora.kill();
        velmora.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit, so a crash is mapped to -1.
    run.status = velmora.exitStatus() == QProcess::NormalExit ? velmora.exitCode() : -1;
    run.out = velmora.readAllStandardOutput();
    run.err = velmora.readAllStandardError();
    return run;
}

// The log of the built velmora (offscreen) up to its filled lists, or all of it when the program ends
// before; the program is killed then. Whichever root it reads, it comes to fill its lists, so there
// is no time limit to guess: a program that hangs meets the test's own limit.
QByteArray logUntilListed(const QStringList& args, const QProcessEnvironment& env) {
    QProcess velmora;
    velmora.setProcessEnvironment(env);
    velmora.start(QString::fromLatin1(VELMORA_PROGRAM), args);
    // An empty log holds none of the lines the callers look for, so a program that cannot start
    // fails their checks.
    if (!velmora.waitForStarted()) {
        return QByteArray();
    }
    QByteArray out;
    // The marker is looked for in all the output so far, so it is found even when two reads split
    // it. waitForReadyRead(-1) waits without limit but returns false once the program has ended,
    // which ends the loop too.
    while (!out.contains("applist box") && velmora.waitForReadyRead(-1)) {
        out += velmora.readAllStandardOutput();
    }
    velmora.kill();
    velmora.waitForFinished();
    // The last read picks up what was written between the loop's last read and the end of the
    // process, such as the rest of the line with the marker.
    return out + velmora.readAllStandardOutput();
}

// A command line as main gets it; the strings stay alive with the object.
class Args {
public:
    explicit Args(const QStringList& args) {
        storage_.push_back("velmora");
        for (const QString& arg : args) {
            storage_.push_back(arg.toUtf8());
        }
        // The pointers are taken in a second pass, when storage_ has its final size, so no later
        // push_back can move the arrays they come from.
        for (QByteArray& arg : storage_) {
            pointers_.push_back(arg.data());
        }
        // The list ends in a null pointer as main's does: for "--root" and "/tmp" argc is 3, and
        // argv[3] is null.
        pointers_.push_back(nullptr);
        argc = int(storage_.size());
    }
    char** argv() { return pointers_.data(); }
    // Reads through pointers_ and the current argc, not through storage_, so it shows what is left
    // after the parser has changed both.
    QStringList rest() const {
        QStringList left;
        for (int i = 1; i < argc; ++i) {
            left << QString::fromUtf8(pointers_[size_t(i)]);
        }
        return left;
    }
    int argc = 0;

private:
    std::vector<QByteArray> storage_;
    std::vector<char*> pointers_;
};

} // namespace

// Qt Test calls the private slots in turn. One with a partner ending in _data runs once for each
// row there, and QFETCH and QTEST look up the row's values by column name, so the names in both
// must agree.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each row, when the test's own unique_ptr has already destroyed its
    // window. One still found here was leaked or belongs to something else.
    void cleanup() { QVERIFY(noWindowLeft()); }

    // The column rest is what must remain for the platform. A root that is taken disappears from
    // it, while the rows that end in help, version or an error expect all their arguments to
    // remain.
    void ownOptionsAreTakenAndThePlatformsAreLeft_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("rest");
        const QStringList none;
        QTest::newRow("nothing") << none << false << false << ""
                                 << "" << none;
        QTest::newRow("--root DIR") << QStringList{"--root", "/tmp/phone"} << false << false << "/tmp/phone"
                                    << "" << none;
        QTest::newRow("--root=DIR") << QStringList{"--root=/tmp/phone"} << false << false << "/tmp/phone"
                                    << "" << none;
        // Both pairs are taken, so nothing is left over although only /b counts.
        QTest::newRow("the last --root wins")
            << QStringList{"--root", "/a", "--root", "/b"} << false << false << "/b"
            << "" << none;
        QTest::newRow("the platform's options stay, in order")
            << QStringList{"-platform", "offscreen", "--root", "/tmp/phone", "-reverse"} << false << false
            << "/tmp/phone"
            << "" << QStringList{"-platform", "offscreen", "-reverse"};
        QTest::newRow("--help") << QStringList{"-platform", "offscreen", "--help"} << true << false << ""
                                << "" << QStringList{"-platform", "offscreen", "--help"};
        QTest::newRow("-h") << QStringList{"-h"} << true << false << ""
                            << "" << QStringList{"-h"};
        // The first of the two decides: --version stands before --help, so help stays false.
        QTest::newRow("--version") << QStringList{"--version", "--help"} << false << true << ""
                                   << "" << QStringList{"--version", "--help"};
        // The word after --root is its value whatever it looks like, so help stays false here.
        QTest::newRow("--help as the root is a root")
            << QStringList{"--root", "--help"} << false << false << "--help"
            << "" << none;
        QTest::newRow("--root at the end") << QStringList{"-reverse", "--root"} << false << false << ""
                                           << "--root needs a directory" << QStringList{"-reverse", "--root"};
        // An empty value is the same error as no value at all, so it cannot pass for a root.
        QTest::newRow("--root= empty") << QStringList{"--root="} << false << false << ""
                                       << "--root needs a directory" << QStringList{"--root="};
    }

    void ownOptionsAreTakenAndThePlatformsAreLeft() {
        QFETCH(QStringList, args);
        Args line(args);
        // take works on this object's argc and pointer list in place, so line.rest() below shows
        // the result.
        const VelmoraOptions options = VelmoraOptions::take(line.argc, line.argv());
        QTEST(options.help, "help");
        QTEST(options.version, "version");
        QTEST(QString::fromStdString(options.root), "root");
        QTEST(QString::fromStdString(options.error), "error");
        QTEST(line.rest(), "rest");
        // The null pointer has to move up with the shortened list: after "--root DIR" argc falls
        // from 3 to 1, and argv[1] must be null.
        QCOMPARE(line.argv()[line.argc], nullptr);
    }

    void helpVersionAndUsageErrorsNeedNoDisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // The expected text comes from the same function in the test process, so a new wording of
        // the usage needs no change here.
        const QByteArray usage = velmoraUsage();
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << QByteArray("velmora " VELMORA_VERSION "\n") << QByteArray();
        // Help is answered before the root is checked: the same /nonexistent without --help ends
        // in status 2 in the last row.
        QTest::newRow("--help") << QStringList{"--root", "/nonexistent", "--help"} << 0 << usage
                                << QByteArray();
        QTest::newRow("--root without a directory")
            << QStringList{"--root"} << 2 << QByteArray()
            << QByteArray("velmora: --root needs a directory (velmora --help lists the options)\n");
        QTest::newRow("--root that is no directory")
            << QStringList{"--root", "/nonexistent"} << 2 << QByteArray()
            << QByteArray(
                   "velmora: --root /nonexistent is not a directory (velmora --help lists the options)\n");
    }

    void helpVersionAndUsageErrorsNeedNoDisplay() {
        QFETCH(QStringList, args);
        const ProgramRun run = runWithoutDisplay(args);
        QTEST(run.status, "status");
        QTEST(run.out, "out");
        QTEST(run.err, "err");
    }

    // What neither velmora nor the platform takes is refused once the platform has taken its own, on
    // one line and before any window or log; the platform's own options start the window as before.
    void argumentsNobodyTakesAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        const QByteArray tail = " (velmora --help lists the options)\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "velmora: unknown option --bogus" + tail;
        // /tmp is a directory, so the root passes its check and -x is the one argument left to
        // complain about.
        QTest::newRow("after the platform's and velmora's own")
            << QStringList{"-platform", "offscreen", "--root", "/tmp", "-x"}
            << "velmora: unknown option -x" + tail;
        // A word without a leading dash gets a message of its own, since it is no option.
        QTest::newRow("a word") << QStringList{"menu"} << "velmora: unexpected argument menu" + tail;
    }

    void argumentsNobodyTakesAreRefused() {
        QFETCH(QStringList, args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The refusal comes only after the platform has taken its options, so the platform must be
        // able to start, even on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess velmora;
        velmora.setProcessEnvironment(env);
        velmora.start(QString::fromLatin1(VELMORA_PROGRAM), args);
        // A window would wait for its keys: the test's own limit catches that.
        QVERIFY(velmora.waitForFinished(-1));
        QCOMPARE(velmora.exitCode(), 2);
        // The log goes to standard output, so an empty one shows that the program stopped before
        // it read the phone's files.
        QCOMPARE(velmora.readAllStandardOutput(), QByteArray());
        QTEST(velmora.readAllStandardError(), "err");
    }

    void thePlatformsOwnOptionsStartTheWindow() {
        PhoneFixture phone;
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both -platform and -reverse belong to the platform. Reaching the filled list shows that
        // they were not refused as unknown and that the root after them was still found.
        const QByteArray log = logUntilListed(
            {"-platform", "offscreen", "-reverse", "--root", QString::fromStdString(phone.dir())}, env);
        QVERIFY2(log.contains("Inserting items to applist box"), log.constData());
    }

    void rootWinsOverTheEnvironment() {
        PhoneFixture phone;
        // An empty directory that exists: if the environment won, the program would read from here
        // and the log would name this path.
        QTemporaryDir elsewhere;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // insert replaces a VELMORA_ROOT that the test's environment may already hold.
        env.insert("VELMORA_ROOT", elsewhere.path());
        const QByteArray dir = QByteArray::fromStdString(phone.dir());
        for (const QStringList& args :
             {QStringList{"--root", QString::fromUtf8(dir)}, QStringList{"--root=" + dir}}) {
            const QByteArray log = logUntilListed(args, env);
            // The log must begin with a path under the given root, so no other place was read
            // before it.
            QVERIFY2(log.startsWith("Reading " + dir + "/ezx_user/download/appwrite/am/InstalledDB"),
                     log.constData());
            QVERIFY2(log.contains("Inserting items to applist box........ok\n"), log.constData());
            QVERIFY(!log.contains(elsewhere.path().toUtf8()));
        }
    }

    void iconsBesideTheProgramFirstThenTheInstalledOnes_data() {
        QTest::addColumn<QString>("program"); // argv[0]; "@" stands for the scratch prefix
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("besideProgram"); // what @/bin/images holds: "icons", "other", "" (none)
        QTest::addColumn<bool>("installed");        // @/share/velmora/images exists
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone bundle: beside the program") << "@/bin/velmora"
                                                          << "@"
                                                          << "icons" << true << "@/bin/images/";
        QTest::newRow("installed: started by its path") << "@/bin/velmora"
                                                        << "@"
                                                        << "" << true << "@/share/velmora/images/";
        // Started by its bare name, the program has no directory in argv[0]. The installed icons
        // are then found from the program's directory, which the test passes separately.
        QTest::newRow("installed: started from the search path") << "velmora"
                                                                 << "@/bin/.."
                                                                 << "" << true << "@/share/velmora/images/";
        // A bare name makes "beside the program" the current directory, hence the relative
        // ./images/.
        QTest::newRow("from the search path, velmora's images/ in the current directory")
            << "velmora"
            << "@/bin"
            << "icons" << true << "./images/";
        // A directory called images is not enough: without velmora's own icon in it the search
        // goes on to the installed ones.
        QTest::newRow("from the search path, someone else's images/ in the current directory")
            << "velmora"
            << "@/bin"
            << "other" << true << "@/share/velmora/images/";
        // With nothing found the answer is still the place beside the program, even though the
        // images there are not velmora's.
        QTest::newRow("no icons anywhere: beside the program as always")
            << "@/bin/velmora"
            << "@"
            << "other" << false << "@/bin/images/";
    }

    void iconsBesideTheProgramFirstThenTheInstalledOnes() {
        QFETCH(QString, program);
        QFETCH(QString, cwd);
        QFETCH(QString, besideProgram);
        QFETCH(bool, installed);
        QTemporaryDir scratch;
        // The temporary path may lead through a symbolic link. Resolving it first gives all the
        // paths compared below one spelling.
        const QString prefix = QDir(scratch.path()).canonicalPath();
        QDir().mkpath(prefix + "/bin");
        if (!besideProgram.isEmpty()) {
            QDir().mkpath(prefix + "/bin/images");
            // move.png marks the directory as velmora's, and holiday.png stands for a stranger's
            // pictures. Opening for writing creates the file, and its being there is enough, so it
            // stays empty.
            QFile file(prefix +
                       (besideProgram == "icons" ? "/bin/images/move.png" : "/bin/images/holiday.png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (installed) {
            QDir().mkpath(prefix + "/share/velmora/images");
        }
        // The current directory belongs to the whole process. It is put back right after the call
        // and before the comparison, because a failing QCOMPARE leaves the function and later
        // tests would run in a scratch directory that is gone.
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString(cwd).replace("@", prefix)));
        // The last argument is relative to the program's directory: @/bin with
        // ../share/velmora/images must come out as @/share/velmora/images/, with the dots resolved
        // and a slash at the end.
        const std::string got = iconsDir(QString(program).replace("@", prefix).toStdString(),
                                         (prefix + "/bin").toStdString(), "../share/velmora/images");
        QDir::setCurrent(saved);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(got), expected.replace("@", prefix));
    }

    void noNoticeWhereTheMenuTreeIs() {
        PhoneFixture phone;
        auto menu = openWindow();
        // With the fixture's files in place both functions return null, and no hidden dialog may
        // be left among the window's children either.
        QCOMPARE(missingMenuTreeNotice(menu.get(), menu->store->layout), nullptr);
        QVERIFY(menu->findChildren<ZMessageDlg*>("nomenu").isEmpty());
        QCOMPARE(unreadableCataloguesNotice(menu.get(), *menu->store), nullptr);
    }

    void anUnreadableCatalogueIsSaidInANoticeAboveTheWindow_data() {
        QTest::addColumn<bool>("card");      // the phone has a memory card, and its CardRegistry
        QTest::addColumn<QString>("sys");    // what stands in SysRegistry's place: "file", "none", "dir"
        QTest::addColumn<QString>("reason"); // why it could not be read; empty for no notice
        QTest::newRow("no SysRegistry") << true << "none"
                                        << "No such file or directory";
        QTest::newRow("a directory in its place") << true << "dir"
                                                  << "not a regular file";
        // A phone without a card has no card catalogue to miss, so its absence must not count as a
        // failed read.
        QTest::newRow("no memory card: no card applications") << false << "file"
                                                              << "";
    }

    void anUnreadableCatalogueIsSaidInANoticeAboveTheWindow() {
        QFETCH(bool, card);
        QFETCH(QString, sys);
        QFETCH(QString, reason);
        PhoneFixture phone(card);
        const QString path = QString::fromStdString(phone.path(kSysRegistryPath));
        // The file goes in both failing rows, since mkpath could not make a directory where a file
        // still stands.
        if (sys != "file") {
            QVERIFY(QFile::remove(path));
        }
        if (sys == "dir") {
            QVERIFY(QDir().mkpath(path));
        }
        // The window opens only after the file has been changed, because the notice is made from
        // what the window's store found.
        auto menu = openWindow();
        VelmoraStart start;
        start.window = menu.get();
        start.notice = missingMenuTreeNotice(menu.get(), menu->store->layout);
        start.catalogueNotice = unreadableCataloguesNotice(menu.get(), *menu->store);
        // The menu tree is untouched, so the missing catalogue must not bring up the notice about
        // the tree as well.
        QCOMPARE(start.notice, nullptr);
        if (reason.isEmpty()) {
            QCOMPARE(start.catalogueNotice, nullptr);
            return;
        }
        QVERIFY(start.catalogueNotice);
        QCOMPARE(start.catalogueNotice->objectName(), QString("nocatalogue"));
        QCOMPARE(start.catalogueNotice->title(), QString("Catalogue not read"));
        QCOMPARE(start.catalogueNotice->text(),
                 "SysRegistry could not be read at " + path + " (" + reason +
                     "), so the entries only it names are shown as \"<<< No data >>>\". Copy it from the "
                     "phone's /usr/SYSqtapp/am/SysRegistry.");

        // Only now does the notice become visible: dialogsNamed skips hidden dialogs, so the list
        // compared below also proves that it is shown.
        showVelmora(start);
        QVERIFY(menu->isVisible());
        QCOMPARE(dialogsNamed(*menu, "nocatalogue"), QList<ZMessageDlg*>{start.catalogueNotice});
        QVERIFY(start.catalogueNotice->isModal());
        // Behind it the menu is there, Clock and Camera as the notice says.
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Main Menu]", "Games", "Música", "Hidden"}));
        // All six entries stay in the list. The first has its name only in SysRegistry, so it
        // shows the placeholder instead of being dropped.
        QCOMPARE(menu->applistBox->count(), 6);
        QCOMPARE(menu->applistBox->text(0), QString("<<< No data >>>"));
        start.catalogueNotice->close();
        // Showing and closing the notice must not count as a change to the menu.
        QCOMPARE(menu->modified, 0);
    }

    // A phone without /ezx_user (an E680, a MotoMAGX phone) keeps the same files on its local flash.
    void opensTheMenuWhereThePhoneKeepsIt() {
        PhoneFixture phone;
        // The files have to move before the window opens, since the window settles then which of
        // the two places it uses.
        moveFilesToTheLocalFlash(phone);
        auto menu = openWindow();
        QCOMPARE(menu->store->menuTreePath, phone.path(kLocalFlashAmDir) + "/UserMenuTree");
        QCOMPARE(missingMenuTreeNotice(menu.get(), menu->store->layout), nullptr);
        QCOMPARE(texts(menu->gotoBox), QStringList({"[Main Menu]", "Games", "Música", "Hidden"}));
        QCOMPARE(menu->applistBox->count(), 6);
        // Opening the window must not create /ezx_user on a phone that lacks it.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(phone.path("/ezx_user"))));
    }

    void noMenuTreeIsSaidInANoticeAboveTheWindow_data() {
        QTest::addColumn<bool>("directory");  // a directory stands where the tree was
        QTest::addColumn<bool>("localFlash"); // the phone keeps its files under /ezxlocal
        QTest::newRow("no file") << false << false;
        QTest::newRow("a directory in its place") << true << false;
        QTest::newRow("a phone without /ezx_user") << false << true;
    }

    void noMenuTreeIsSaidInANoticeAboveTheWindow() {
        QFETCH(bool, directory);
        QFETCH(bool, localFlash);
        PhoneFixture phone;
        if (localFlash) {
            moveFilesToTheLocalFlash(phone);
        }
        // The tree is taken away from the place this phone uses, so the other place is empty in
        // all rows.
        const std::string amDir = localFlash ? kLocalFlashAmDir : kUserFlashAmDir;
        const QString tree = QString::fromStdString(phone.path(amDir + "/UserMenuTree"));
        QVERIFY(QFile::remove(tree));
        if (directory) {
            // A directory under the tree's name exists but is no menu tree, so it must lead to the
            // same notice as no file.
            QVERIFY(QDir().mkpath(tree));
        }
        VelmoraStart start;
        auto menu = openWindow();
        start.window = menu.get();
        start.notice = missingMenuTreeNotice(menu.get(), menu->store->layout);
        QVERIFY(start.notice);
        // The notice is made hidden, and showVelmora is what brings it up together with the
        // window.
        QVERIFY(!start.notice->isVisible());
        // As a child of the window the notice is deleted with it, so the test does not delete it.
        QCOMPARE(start.notice->parentWidget(), menu.get());
        QCOMPARE(start.notice->objectName(), QString("nomenu"));
        QCOMPARE(start.notice->title(), QString("No menu found"));
        // Both places the models keep the tree in, whichever the phone has.
        const QString dir = QString::fromStdString(phone.dir());
        QCOMPARE(
            start.notice->text(),
            "There is no menu tree at " + dir + "/ezx_user/download/appwrite/am/UserMenuTree or at " + dir +
                "/ezxlocal/download/appwrite/am/UserMenuTree, so the menu is empty.\n\n"
                "To work on a copy of a phone's files, start velmora --root DIR (or set VELMORA_ROOT=DIR), "
                "where DIR holds the phone's folders with their paths kept, such as "
                "DIR/ezx_user/download/appwrite/am/UserMenuTree or "
                "DIR/ezxlocal/download/appwrite/am/UserMenuTree.");
        // Though the tree is gone, the store still points to the flash this phone has: under
        // /ezxlocal in the last row, under /ezx_user in the others.
        QCOMPARE(QString::fromStdString(menu->store->menuTreePath), tree);

        showVelmora(start);
        QVERIFY(menu->isVisible());
        QCOMPARE(dialogsNamed(*menu, "nomenu"), QList<ZMessageDlg*>{start.notice});
        QVERIFY(start.notice->isModal());
        // The window still works behind it, on an empty menu.
        QCOMPARE(texts(menu->gotoBox), QStringList{"[Main Menu]"});
        QCOMPARE(menu->applistBox->count(), 0);
        start.notice->close();
        QCOMPARE(menu->modified, 0);
        // The missing tree must not make the program create the other model's folder: in the local
        // flash row /ezx_user has to stay absent, in the others it is still there.
        QCOMPARE(QFileInfo::exists(QString::fromStdString(phone.path("/ezx_user"))), !localFlash);
    }

private:
    // Moves the fixture's menu tree and registries from the user flash to the local flash, as a phone
    // without /ezx_user keeps them.
    static void moveFilesToTheLocalFlash(const PhoneFixture& phone) {
        const QString local = QString::fromStdString(phone.path(kLocalFlashAmDir));
        // Only the parent is made: the rename creates the last folder itself and would fail if
        // that already stood there.
        QVERIFY(QDir().mkpath(QFileInfo(local).path()));
        QVERIFY(QDir().rename(QString::fromStdString(phone.path(kUserFlashAmDir)), local));
        // What is left of /ezx_user goes as well, because the tests need a phone on which that
        // folder does not exist at all.
        QVERIFY(QDir(QString::fromStdString(phone.path("/ezx_user"))).removeRecursively());
    }
};

// Supplies main with an application object made before the first test, which the windows opened in
// this process need.
QTEST_MAIN(StartupTest)

#include "tst_startup.moc"
