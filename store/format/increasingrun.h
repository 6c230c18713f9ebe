#pragma once

#include <cstddef>
#include <vector>

// The indices into positions of one longest strictly increasing run, each index marked in the result:
// the entries that kept their order when a list was rearranged, so the others are the ones that moved.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& positions);
