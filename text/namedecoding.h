#pragma once

#include <string>
#include <string_view>

// The phone keeps names as bytes: UTF-8 on most phones, GBK on phones sold in China. Every program
// that shows a name (the window, the checklist, velmora-cli's JSON) turns it into text here, so a
// name reads the same everywhere. The bytes on disk are never changed.
namespace namedecoding {

// name as valid UTF-8: unchanged when it is UTF-8 already; decoded from GBK when it is not and the
// whole name decodes cleanly as GBK; otherwise as UTF-8 with U+FFFD in place of each broken
// sequence.
std::string toUtf8(std::string_view name);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view bytes);

} // namespace namedecoding
