#pragma once

#include <cstddef>
#include <vector>

// The strongly connected components of a graph whose nodes are 0 .. edges.size() - 1 and where
// edges[v] lists the nodes v leads to: a number per node, equal for two nodes exactly when each leads
// to the other. A node lies on a cycle when one of its edges reaches a node of its own component
// (itself included). Iterative, so a deep graph cannot exhaust the call stack.
std::vector<std::size_t> cycleComponents(const std::vector<std::vector<std::size_t>>& edges);
