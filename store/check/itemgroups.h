#pragma once

#include "nodelists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The distinct items of a folder's list in the order they first stand there, each with its positions,
// for the lists of one graph: counted first, so only the groups asked for are made, with marks kept
// from list to list instead of a table per list.
class ItemGroups {
public:
    using Groups = std::vector<std::pair<std::size_t, std::vector<std::size_t>>>;

    // For lists of nodes 0 .. nodes - 1.
    explicit ItemGroups(std::size_t nodes) : stamp_(nodes, 0), count_(nodes, 0) {}

    // The groups of items for which keep(node, count) is true, count being how often node stands in
    // items.
    template <typename Keep> Groups of(const NodeList& items, Keep keep) {
        if (stamps_ > none - 3) {
            // Passes numbered past what a mark holds would meet old marks again.
            std::fill(stamp_.begin(), stamp_.end(), 0);
            stamps_ = 0;
        }
        const std::uint32_t counted = ++stamps_;
        for (std::size_t node : items) {
            if (stamp_[node] != counted) {
                stamp_[node] = counted;
                count_[node] = 0;
            }
            ++count_[node];
        }
        // Met again, a node's count_ is its slot in groups, or none when it makes no group.
        const std::uint32_t grouped = ++stamps_;
        Groups groups;
        for (std::size_t position = 0; position < items.size(); ++position) {
            std::size_t node = items[position];
            if (stamp_[node] != grouped) {
                stamp_[node] = grouped;
                std::size_t count = count_[node];
                if (!keep(node, count)) {
                    count_[node] = none;
                    continue;
                }
                count_[node] = static_cast<std::uint32_t>(groups.size());
                groups.push_back({node, {}});
                groups.back().second.reserve(count);
            }
            if (count_[node] != none)
                groups[count_[node]].second.push_back(position);
        }
        return groups;
    }

private:
    static constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);

    // 32 bits, as a graph's nodes are: a count or slot is below the number of items of one list.
    std::vector<std::uint32_t> stamp_; // the last pass that met a node
    std::vector<std::uint32_t> count_; // its count, then its slot
    std::uint32_t stamps_ = 0;
};
