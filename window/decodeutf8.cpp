#include "decodeutf8.h"

#include "utf8codec.h"

QString decodeUtf8(const char* text) {
    return decodeUtf8Text(text);
}
