#include "nodelists.h"

#include <algorithm>

std::uint32_t* NodeLists::room(std::size_t count) {
    // Large enough that a tree of a million lines takes a few dozen blocks.
    constexpr std::size_t kBlock = 64 * 1024;
    if (count > left_) {
        std::size_t size = std::max(kBlock, count);
        blocks_.emplace_back(new std::uint32_t[size]);
        at_ = blocks_.back().get();
        left_ = size;
    }
    std::uint32_t* at = at_;
    at_ += count;
    left_ -= count;
    return at;
}
