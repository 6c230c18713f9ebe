#include "utf8codec.h"

#include "textcodec.h"

const TextCodec* utf8Codec = TextCodec::codecForName("UTF-8", 0);

QString decodeUtf8Text(const char* text) {
    if (!text) {
        return QString();
    }
    // Text that is not valid UTF-8 is decoded as UTF-8 all the same, each bad sequence one U+FFFD:
    // this is the one place where another decoding of such names would go.
    // Without a codec (a static initialiser that runs before ours) the bytes are still UTF-8.
    return utf8Codec ? utf8Codec->toUnicode(text) : QString::fromUtf8(text);
}
