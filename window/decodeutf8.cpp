/*
 * Passes the window's names on to the shared phone text decoder.
 */
#include "decodeutf8.h"

#include "utf8codec.h"

QString decodeUtf8(const char* text) {
    return decodePhoneText(text);
}
