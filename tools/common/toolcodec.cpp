#include "toolcodec.h"

#include "textcodec.h"

#include <QFile>

const TextCodec* utf8Codec = TextCodec::codecForName("UTF-8", 0);

QString fromUtf8Arg(const char* arg) {
    if (!arg) {
        return QString();
    }
    return utf8Codec ? utf8Codec->toUnicode(arg) : QString::fromLatin1(arg);
}

QString fromPathArg(const char* arg) {
    return arg ? QFile::decodeName(arg) : QString();
}
