#pragma once

#include "nodelists.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a repair plans for each section's item line, one row of nodes a section, all rows in one array
// of 32-bit nodes, as a graph's are: a row a section costs no allocation of its own. Made once the
// whole tree is read, so it takes no room while the reading does, and never grows. A row keeps the size
// it was made with; its places may be changed, each to a node or to none.
class PlannedRows {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // One row, seen in place while the rows live: its places as nodes, none for a place emptied.
    class Row {
    public:
        class Iterator {
        public:
            explicit Iterator(const std::uint32_t* at) : at_(at) {}
            std::size_t operator*() const { return nodeOf(*at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

        private:
            const std::uint32_t* at_;
        };

        Row(const std::uint32_t* first, std::size_t size) : first_(first), size_(size) {}
        Iterator begin() const { return Iterator(first_); }
        Iterator end() const { return Iterator(first_ + size_); }
        std::size_t size() const { return size_; }
        std::size_t operator[](std::size_t k) const { return nodeOf(first_[k]); }

    private:
        const std::uint32_t* first_;
        std::size_t size_;
    };

    // One row for each of sections (anything with items, a NodeList), holding its items.
    template <typename Sections> void make(const Sections& sections) {
        std::size_t total = 0;
        for (const auto& section : sections)
            total += section.items.size();
        nodes_.clear();
        nodes_.reserve(total);
        ends_.clear();
        ends_.reserve(sections.size());
        for (const auto& section : sections) {
            nodes_.insert(nodes_.end(), section.items.begin(), section.items.end());
            ends_.push_back(static_cast<std::uint32_t>(nodes_.size()));
        }
    }
    std::size_t size() const { return ends_.size(); }
    // Row k, k below size().
    Row operator[](std::size_t k) const { return {nodes_.data() + startOf(k), sizeOf(k)}; }
    // Puts node (none to empty it) at place p of row k.
    void set(std::size_t k, std::size_t p, std::size_t node) {
        nodes_[startOf(k) + p] = node == none ? kEmpty : static_cast<std::uint32_t>(node);
    }

private:
    static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);

    static std::size_t nodeOf(std::uint32_t place) { return place == kEmpty ? none : place; }
    std::size_t startOf(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }
    std::size_t sizeOf(std::size_t k) const { return ends_[k] - startOf(k); }

    std::vector<std::uint32_t> nodes_;
    std::vector<std::uint32_t> ends_; // where each row ends in nodes_, which holds fewer than 2^32
};
