#pragma once

#include <QString>

class TextCodec;

// The process-wide "UTF-8" codec, looked up once by a static initialiser before main runs. Every
// program that shows names from the phone's files or takes text arguments decodes through it.
extern const TextCodec* utf8Codec;

// NUL-terminated 8-bit text (a name from the phone's files, a program argument) as a display string,
// decoded as UTF-8 through utf8Codec; nullptr gives an empty string. Text that is no UTF-8 but
// decodes cleanly as GBK as a whole is decoded from GBK; otherwise bytes that are not valid UTF-8
// show as U+FFFD and the rest of the text is kept (namedecoding::toUtf8).
QString decodeUtf8Text(const char* text);
