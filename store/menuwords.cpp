/*
 * Tests a word character by character for use as an item, rejecting empty text at once.
 */
#include "menuwords.h"

#include "format/identifier.h"
#include "format/sectionline.h"

#include <algorithm>

bool isItemPiece(std::string_view text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return c == sectionline::kSeparator || c == '\n' || sectionline::isBlank(c);
    });
}
