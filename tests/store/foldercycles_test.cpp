/*
 * Checks cycleComponents, which gives each node of a directed graph a component number, where
 * edges[v] lists the nodes v leads to. The tests compare the numbers only with each other, never
 * with fixed values, so the numbering may change freely. Small graphs are judged by the cycles the
 * numbers reveal and by which nodes share one, and a loop of a million nodes by its two ends.
 */
#include "check/foldercycles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Edges = std::vector<std::vector<std::size_t>>;

// Which nodes lie on a cycle: an edge of theirs reaches their own component, themselves included.
std::vector<bool> onCycle(const Edges& edges) {
    std::vector<std::uint32_t> component = cycleComponents(edges);
    std::vector<bool> cyclic(edges.size());
    for (std::size_t v = 0; v < edges.size(); ++v) {
        // One edge within the component is enough. In the loop with a tail, node 2 leads to 0 and
        // to 3, and the edge to 3 must not undo what the edge to 0 showed.
        for (std::size_t w : edges[v])
            cyclic[v] = cyclic[v] || component[w] == component[v];
    }
    return cyclic;
}

TEST(FolderCycles, ComponentsJoinExactlyTheNodesThatReachEachOther) {
    struct {
        const char* what;
        Edges edges;
        std::vector<bool> cyclic;
    } cases[] = {
        {"no nodes", {}, {}},
        {"a chain", {{1}, {2}, {}}, {false, false, false}},
        {"a node holding itself", {{0}, {}}, {true, false}},
        {"a loop of three with a tail", {{1}, {2}, {0, 3}, {}}, {true, true, true, false}},
        {"two loops joined one way", {{1}, {0, 2}, {3}, {2}}, {true, true, true, true}},
        {"a diamond", {{1, 2}, {3}, {3}, {}}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onCycle(c.edges), c.cyclic) << c.what;
        std::vector<std::uint32_t> component = cycleComponents(c.edges);
        ASSERT_EQ(component.size(), c.edges.size()) << c.what;
    }
    std::vector<std::uint32_t> joined = cycleComponents({{1}, {0, 2}, {3}, {2}});
    EXPECT_EQ(joined[0], joined[1]);
    EXPECT_EQ(joined[2], joined[3]);
    EXPECT_NE(joined[0], joined[2]) << "one-way joined loops stay two components";
    // Nodes that lead nowhere, met first, from a loop and from a chain: each a component of its own.
    std::vector<std::uint32_t> leaves = cycleComponents({{}, {2, 0}, {1, 3}, {}, {5}, {}});
    // Sorted because std::unique drops only equal neighbours; six nodes must leave five numbers.
    std::sort(leaves.begin(), leaves.end());
    EXPECT_EQ(std::unique(leaves.begin(), leaves.end()) - leaves.begin(), 5) << "only 1 and 2 share one";
}

// A search that called itself for each node would go a million calls deep here.
TEST(FolderCycles, ADeepChainDoesNotExhaustTheStack) {
    const std::size_t depth = 1000000;
    Edges edges(depth);
    for (std::size_t v = 0; v + 1 < depth; ++v)
        edges[v].push_back(v + 1);
    // Closes the chain into one loop; without this edge the first and last node would be in
    // different components.
    edges[depth - 1].push_back(0);
    std::vector<std::uint32_t> component = cycleComponents(edges);
    EXPECT_EQ(component.front(), component.back());
}

} // namespace
