#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A graph in one piece: node v leads to to[start[v]] .. to[start[v + 1] - 1]; start has one entry more
// than there are nodes.
struct FolderEdges {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> to;
};

// The strongly connected components of a graph whose nodes are 0 .. edges.size() - 1 and where
// edges[v] lists the nodes v leads to: a number per node, equal for two nodes exactly when each leads
// to the other. A node lies on a cycle when one of its edges reaches a node of its own component
// (itself included). Iterative, so a deep graph cannot exhaust the call stack.
std::vector<std::uint32_t> cycleComponents(const std::vector<std::vector<std::size_t>>& edges);
// The same for a graph in one piece.
std::vector<std::uint32_t> cycleComponents(const FolderEdges& edges);
