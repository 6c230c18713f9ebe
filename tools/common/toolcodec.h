#pragma once

#include <QString>

class TextCodec;

// The "UTF-8" codec, looked up once before main by a static initialiser.
extern const TextCodec* utf8Codec;

// An argument decoded as UTF-8 through utf8Codec; nullptr gives an empty string.
QString fromUtf8Arg(const char* arg);

// An argument as a file name, decoded the way file access encodes names again, so that the
// file system gets the bytes given (a plain 8-bit conversion would garble any non-ASCII path).
QString fromPathArg(const char* arg);
