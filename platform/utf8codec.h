#pragma once

#include <QString>

class TextCodec;

// The platform's codec named "UTF-8", looked up once by a static initialiser before main runs (the
// platform's name for it, kept). It only ever sees UTF-8: decodePhoneText turns a GBK name into UTF-8
// before handing it over.
extern const TextCodec* utf8Codec;

// NUL-terminated 8-bit text from the phone (a name from its files, a program argument) as a display
// string: UTF-8 as it is, a name that is no UTF-8 but decodes cleanly as GBK as a whole decoded from
// GBK, anything else with U+FFFD for each broken sequence (namedecoding::toUtf8), then through
// utf8Codec; nullptr gives an empty string.
QString decodePhoneText(const char* text);
