/*
 * Finds the run in O(n log n): one pass links each index to its predecessor, then the links are
 * followed back from the longest run's tail.
 */
#include "increasingrun.h"

#include <algorithm>

std::vector<bool> longestIncreasing(const std::vector<std::size_t>& positions) {
    std::vector<std::size_t> tails; // index of the smallest tail of a run of each length
    std::vector<std::size_t> before(positions.size(), static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // An equal position replaces its tail instead of extending it, keeping runs strict: 5, 5
        // marks only the second.
        auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                   [&](std::size_t k, std::size_t value) { return positions[k] < value; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> in(positions.size(), false);
    // The -1 of a run's first index ends the walk.
    for (std::size_t k = tails.empty() ? before.size() : tails.back(); k < positions.size(); k = before[k])
        in[k] = true;
    return in;
}
