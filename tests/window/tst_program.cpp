/*
 * Covers what surrounds the window: how the program finds its own directory, how it puts that
 * directory on PATH, and whether its log arrives while it is still running. The first two call the
 * functions directly and change this process's environment. The last starts the real program and
 * reads its output through a pipe.
 */
#include "windowtest.h"

#include "durable/storelog.h"
#include "programpath.h"

#include <QProcess>
#include <QTest>

#include <iostream>
#include <unistd.h>

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void theProgramDirectoryIsWhatDirnameGives_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dir");
        // A path without a slash gives the current directory, and one directly under the root
        // keeps its slash instead of becoming empty.
        QTest::newRow("from the search path") << "velmora"
                                              << ".";
        QTest::newRow("absolute") << "/opt/phone/bin/velmora"
                                  << "/opt/phone/bin";
        QTest::newRow("relative") << "build/bin/velmora"
                                  << "build/bin";
        QTest::newRow("at the top") << "/velmora"
                                    << "/";
    }

    void theProgramDirectoryIsWhatDirnameGives() {
        QFETCH(QString, path);
        QFETCH(QString, dir);
        QCOMPARE(QString::fromStdString(programDir(path.toStdString())), dir);
    }

    void theOwnDirectoryGoesLastOnPathAndIsAbsolute() {
        QByteArray saved = qgetenv("PATH");
        char self[4096] = {};
        // readlink does not terminate what it writes. The zeroed array, read with one byte to
        // spare, keeps the path a valid string.
        QVERIFY(readlink("/proc/self/exe", self, sizeof self - 1) > 0);
        QString own = QString::fromStdString(programDir(self));
        qputenv("PATH", "/first:/second");
        appendProgramDirToPath();
        QCOMPARE(qgetenv("PATH"), ("/first:/second:" + own).toUtf8());
        // Without a PATH a shell falls back on its default directories. Setting the own directory
        // alone would hide those, so something must stand before the colon.
        qunsetenv("PATH");
        appendProgramDirToPath();
        QVERIFY(qgetenv("PATH").endsWith(":" + own.toUtf8()));
        QVERIFY(qgetenv("PATH").contains("/bin"));
        // The environment belongs to the whole process and would carry over into later tests.
        qputenv("PATH", saved);
    }

    void theLogIsWholeThroughAPipeWhileTheProgramRuns() {
        PhoneFixture phone;
        setStoreLog(&std::cout);
        QProcess velmora;
        velmora.setProcessChannelMode(QProcess::SeparateChannels);
        velmora.start(QString::fromLatin1(VELMORA_PROGRAM), {});
        QVERIFY(velmora.waitForStarted());
        QByteArray out;
        // A log kept back in a buffer never comes while the program runs, so this wait needs a limit;
        // the filled lists come within a second or two on a busy machine, so only that fault reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += velmora.readAllStandardOutput()).contains("applist box") && out.endsWith("ok\n"), 60000);
        velmora.kill();
        velmora.waitForFinished();
        // A text ending in a line end gives an empty last row, so 11 rows stand for at least ten
        // lines.
        QList<QByteArray> rows = out.split('\n');
        QVERIFY2(rows.size() >= 11, out.constData());
        QVERIFY(rows[0].startsWith("Reading " + QByteArray::fromStdString(phone.dir()) +
                                   "/ezx_user/download/appwrite/am/InstalledDB"));
        QVERIFY(out.contains("Inserting items to goto box.....ok\n"));
        QVERIFY(out.contains("Inserting items to applist box........ok\n"));
    }
};

QTEST_MAIN(ProgramTest)

#include "tst_program.moc"
