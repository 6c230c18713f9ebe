#include "toolcodec.h"

#include "utf8codec.h"

#include <QFile>

QString fromUtf8Arg(const char* arg) {
    return decodeUtf8Text(arg);
}

QString fromPathArg(const char* arg) {
    return arg ? QFile::decodeName(arg) : QString();
}
