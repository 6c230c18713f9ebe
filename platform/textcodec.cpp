/*
 * Decodes bytes through QString::fromUtf8, behind a single shared codec that is found by name.
 */
#include "textcodec.h"

#include <QByteArrayView>

#include <cstring>
#include <strings.h>

const TextCodec* TextCodec::codecForName(const char* name, int) {
    static const TextCodec utf8;
    // Case does not matter, so "utf-8" and "Utf8" match; a null name finds nothing.
    if (name && (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0)) {
        return &utf8;
    }
    return nullptr;
}

QString TextCodec::toUnicode(const char* text) const {
    return text ? toUnicode(text, int(std::strlen(text))) : QString();
}

QString TextCodec::toUnicode(const char* text, int length) const {
    return QString::fromUtf8(text, length);
}
