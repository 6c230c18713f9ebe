#pragma once

#include "nodelists.h"

#include <cstddef>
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
        const std::size_t counted = ++stamps_;
        for (std::size_t node : items) {
            if (stamp_[node] != counted) {
                stamp_[node] = counted;
                count_[node] = 0;
            }
            ++count_[node];
        }
        // Met again, a node's count_ is its slot in groups, or none when it makes no group.
        const std::size_t grouped = ++stamps_;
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
                count_[node] = groups.size();
                groups.push_back({node, {}});
                groups.back().second.reserve(count);
            }
            if (count_[node] != none)
                groups[count_[node]].second.push_back(position);
        }
        return groups;
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    std::vector<std::size_t> stamp_; // the last pass that met a node
    std::vector<std::size_t> count_; // its count, then its slot
    std::size_t stamps_ = 0;
};
