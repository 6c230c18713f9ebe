/*
 * Checks that three decoders, decodePhoneText, decodeUtf8 and fromUtf8Arg, turn the same bytes
 * into the same text. A table of byte strings with their expected text feeds one comparison test,
 * so a rule changed in just one decoder fails there. Separate tests cover the shared codec object
 * and null input.
 */
#include "decodeutf8.h"
#include "textcodec.h"
#include "toolcodec.h"
#include "utf8codec.h"

#include <QTest>

// The one UTF-8 decoding that the window's names and the tools' arguments share. This program links
// both, so it also shows that the codec is defined once.
class Utf8CodecTest : public QObject {
    Q_OBJECT
private slots:
    // The null check comes first, because a codec that is missing on both sides would still
    // compare equal.
    void theCodecIsThereBeforeMain() {
        QVERIFY(utf8Codec);
        QCOMPARE(utf8Codec, TextCodec::codecForName("UTF-8", 0));
    }

    // The row with a NUL passes its length of 5, or QByteArray itself would cut the bytes there.
    // D3 CE cannot be UTF-8, since CE is no continuation byte, so GBK is tried; an added FF fits
    // neither, and each of the three bytes becomes U+FFFD.
    void decodes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray("") << QString();
        QTest::newRow("ascii") << QByteArray("Main Menu") << QString("Main Menu");
        QTest::newRow("two-byte letters") << QByteArray("M\xc3\xbasica") << QString::fromUtf8("Música");
        QTest::newRow("three-byte letters")
            << QByteArray("\xe4\xb8\xad\xe6\x96\x87") << QStringLiteral("中文");
        QTest::newRow("four-byte character")
            << QByteArray("\xf0\x9f\x8e\xb5") << QStringLiteral("\U0001F3B5");
        QTest::newRow("invalid byte kept as a replacement")
            << QByteArray("a\xff-b") << QStringLiteral("a\uFFFD-b");
        QTest::newRow("cut-off sequence at the end") << QByteArray("ab\xc3") << QStringLiteral("ab\uFFFD");
        QTest::newRow("stops at the first NUL") << QByteArray("ab\0cd", 5) << QString("ab");
        QTest::newRow("GBK, when the name is no UTF-8")
            << QByteArray("\xd3\xce\xcf\xb7 2") << QStringLiteral("游戏 2");
        QTest::newRow("neither UTF-8 nor GBK")
            << QByteArray("\xd3\xce\xff") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    }

    // Only the pointer is handed over, so the decoders find the end by the NUL and not by the
    // array's size.
    void decodes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodePhoneText(bytes.constData()), text);
        QCOMPARE(decodeUtf8(bytes.constData()), text);
        QCOMPARE(fromUtf8Arg(bytes.constData()), text);
    }

    void nothingGivesAnEmptyString() {
        QVERIFY(decodePhoneText(nullptr).isEmpty());
        QVERIFY(decodeUtf8(nullptr).isEmpty());
        QVERIFY(fromUtf8Arg(nullptr).isEmpty());
    }
};

QTEST_APPLESS_MAIN(Utf8CodecTest)

#include "tst_utf8codec.moc"
