#pragma once

#include <QString>

// An argument decoded as UTF-8 through the process-wide codec; nullptr gives an empty string.
QString fromUtf8Arg(const char* arg);

// An argument as a file name, decoded the way file access encodes names again, so that the
// file system gets the bytes given (a plain 8-bit conversion would garble any non-ASCII path).
QString fromPathArg(const char* arg);
