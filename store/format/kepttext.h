#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Copies of many short texts held in large blocks that never move, so that each copy costs its bytes
// and no allocation of its own: a view of one holds while the KeptText does, moved or not.
class KeptText {
public:
    static constexpr std::size_t kDefaultBlockSize = 1 << 20;

    // Texts kept in blocks of blockSize bytes (a longer text gets a block of its own size).
    explicit KeptText(std::size_t blockSize = kDefaultBlockSize) : blockSize_(blockSize) {}

    // A copy of text that holds while this does.
    std::string_view keep(std::string_view text);

private:
    std::size_t blockSize_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr; // the room left in the last block
    std::size_t left_ = 0;
};
