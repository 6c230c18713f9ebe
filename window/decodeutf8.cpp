#include "decodeutf8.h"

#include "textcodec.h"

const TextCodec* utf8Codec = TextCodec::codecForName("UTF-8", 0);

QString decodeUtf8(const char* text) {
    if (!text) {
        return QString();
    }
    if (utf8Codec) {
        return utf8Codec->toUnicode(text);
    }
    return QString::fromUtf8(text);
}
