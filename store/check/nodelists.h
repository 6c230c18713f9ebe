#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A list of a graph's nodes seen in place (a folder's items), valid while the NodeLists that keep it
// live.
class NodeList {
public:
    NodeList() = default;
    NodeList(const std::uint32_t* first, std::size_t size) : first_(first), size_(size) {}

    const std::uint32_t* begin() const { return first_; }
    const std::uint32_t* end() const { return first_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t operator[](std::size_t k) const { return first_[k]; }

private:
    const std::uint32_t* first_ = nullptr;
    std::size_t size_ = 0;
};

// Keeps lists of nodes in large blocks that never move, so a list kept stays where it is however many
// follow it: one allocation per block, none per list.
class NodeLists {
public:
    // A copy of nodes, kept while this lives.
    template <typename Nodes> NodeList keep(const Nodes& nodes) {
        std::uint32_t* at = room(nodes.size());
        std::size_t k = 0;
        for (std::size_t node : nodes)
            at[k++] = static_cast<std::uint32_t>(node);
        return {at, k};
    }

private:
    std::uint32_t* room(std::size_t count);

    std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;
    std::uint32_t* at_ = nullptr;
    std::size_t left_ = 0;
};
