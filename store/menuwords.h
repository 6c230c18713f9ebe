#pragma once

#include "format/identifier.h"

#include <string_view>

// What a program may check of a word it is given before it asks the store for anything: whether it
// is an identifier in canonical form (isCanonicalUuid), and whether it can be an item.

// Whether text can stand as one item of a folder's item line, as a listing prints it: not empty, and
// without the line's separator, a line feed or a blank.
bool isItemPiece(std::string_view text);
