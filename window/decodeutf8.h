#pragma once

#include <QString>

class TextCodec;

// The process-wide UTF-8 codec, looked up once before main runs; null when the platform has none.
extern const TextCodec* utf8Codec;

// Turns NUL-terminated UTF-8 text from the menu files into a display string. Without a codec
// the bytes are still decoded as UTF-8, so names never show garbled.
QString decodeUtf8(const char* text);
