/*
 * Turns command-line bytes into QString, with separate decoders for texts and paths.
 */
#include "toolcodec.h"

#include "utf8codec.h"

#include <QFile>

QString fromUtf8Arg(const char* arg) {
    return decodePhoneText(arg);
}

QString fromPathArg(const char* arg) {
    return arg ? QFile::decodeName(arg) : QString();
}
