#pragma once

#include <string_view>

// True for the 36-character canonical text of a UUID: 8-4-4-4-12 hexadecimal digits joined by "-".
bool isCanonicalUuid(std::string_view text);
