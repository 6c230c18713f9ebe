/*
 * Appends each text to the last block, opening another when it does not fit.
 */
#include "kepttext.h"

#include <algorithm>

std::string_view KeptText::keep(std::string_view text) {
    if (text.empty())
        return {};
    if (text.size() > left_) {
        // The room left in the old block is given up; no later text goes there.
        std::size_t size = std::max(blockSize_, text.size());
        // Left uninitialised: each byte is written before it is read.
        blocks_.emplace_back(new char[size]);
        free_ = blocks_.back().get();
        left_ = size;
    }
    std::copy(text.begin(), text.end(), free_);
    std::string_view kept(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    return kept;
}
