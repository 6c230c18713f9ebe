#include "utf8codec.h"

#include "namedecoding.h"
#include "textcodec.h"

#include <string>

const TextCodec* utf8Codec = TextCodec::codecForName("UTF-8", 0);

QString decodePhoneText(const char* text) {
    if (!text) {
        return QString();
    }
    // Names that are no UTF-8 but GBK, as phones sold in China keep them, become UTF-8 first; the
    // same decoding gives velmora-cli's JSON its names.
    std::string utf8 = namedecoding::toUtf8(text);
    // Without a codec (a static initialiser that runs before ours) the bytes are still UTF-8.
    return utf8Codec ? utf8Codec->toUnicode(utf8.c_str()) : QString::fromUtf8(utf8.c_str());
}
