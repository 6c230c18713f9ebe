#pragma once

#include <QString>

// The window's one way from a name of the menu files to a display string: UTF-8, or GBK where a name
// is no UTF-8, through the process-wide codec (decodePhoneText); nullptr gives an empty string. The
// name is the platform's and the window's callers', kept though it decodes GBK too.
QString decodeUtf8(const char* text);
