#pragma once

#include "nodelists.h"

#include <cstddef>
#include <vector>

// What a repair plans for each section's item line, one row of nodes a section, all rows in one array:
// a row a section costs no allocation of its own. A row keeps the size it was added with; its places may
// be changed.
class PlannedRows {
public:
    // One row, seen in place until the next row is added.
    template <typename Node> class Row {
    public:
        Row(Node* first, std::size_t size) : first_(first), size_(size) {}
        Node* begin() const { return first_; }
        Node* end() const { return first_ + size_; }
        std::size_t size() const { return size_; }
        Node& operator[](std::size_t k) const { return first_[k]; }

    private:
        Node* first_;
        std::size_t size_;
    };

    // Adds a row holding items.
    void add(const NodeList& items) {
        nodes_.insert(nodes_.end(), items.begin(), items.end());
        ends_.push_back(nodes_.size());
    }
    std::size_t size() const { return ends_.size(); }
    // Row k, k below size().
    Row<std::size_t> operator[](std::size_t k) { return {nodes_.data() + startOf(k), sizeOf(k)}; }
    Row<const std::size_t> operator[](std::size_t k) const { return {nodes_.data() + startOf(k), sizeOf(k)}; }

private:
    std::size_t startOf(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }
    std::size_t sizeOf(std::size_t k) const { return ends_[k] - startOf(k); }

    std::vector<std::size_t> nodes_;
    std::vector<std::size_t> ends_; // where each row ends in nodes_
};
