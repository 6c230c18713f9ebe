#pragma once

#include <QString>

// A text codec looked up by name, as the phone's library offers it. Only "UTF-8" is known.
class TextCodec {
public:
    // The codec of that name, or nullptr when there is none.
    static const TextCodec* codecForName(const char* name, int accuracy = 0);

    // Decodes NUL-terminated text; invalid bytes become U+FFFD. nullptr gives an empty string.
    QString toUnicode(const char* text) const;
    QString toUnicode(const char* text, int length) const;

private:
    TextCodec() = default;
};
