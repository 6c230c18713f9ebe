#pragma once

#include <QString>

// Turns NUL-terminated UTF-8 text from the menu files into a display string, through the
// process-wide codec; nullptr gives an empty string.
QString decodeUtf8(const char* text);
