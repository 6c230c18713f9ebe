#include "foldercycles.h"

#include <algorithm>

namespace {

constexpr std::uint32_t unvisited = static_cast<std::uint32_t>(-1);

// The edges of node v in place, for both forms a graph comes in.
struct NestedEdges {
    const std::vector<std::vector<std::size_t>>& edges;
    std::size_t size() const { return edges.size(); }
    std::size_t count(std::size_t v) const { return edges[v].size(); }
    std::size_t at(std::size_t v, std::size_t k) const { return edges[v][k]; }
};
struct FlatEdges {
    const FolderEdges& edges;
    std::size_t size() const { return edges.start.size() - 1; }
    std::size_t count(std::size_t v) const { return edges.start[v + 1] - edges.start[v]; }
    std::size_t at(std::size_t v, std::size_t k) const { return edges.to[edges.start[v] + k]; }
};

// Tarjan's algorithm with an explicit stack of (node, next edge) frames in place of recursion. Nodes,
// visit numbers and components are 32-bit, as a graph's nodes are: on a menu of half a million folders
// every array here is one of the largest the check holds.
template <typename Edges> class Tarjan {
public:
    explicit Tarjan(Edges edges)
        : edges_(edges), index_(edges.size(), unvisited), low_(edges.size()), onStack_(edges.size()) {}

    // A closed node's low number is read no more, so it is where its component goes.
    std::vector<std::uint32_t> run() {
        for (std::size_t v = 0; v < edges_.size(); ++v) {
            if (index_[v] == unvisited)
                visitFrom(static_cast<std::uint32_t>(v));
        }
        return std::move(low_);
    }

private:
    struct Frame {
        std::uint32_t node;
        std::uint32_t next = 0;
    };

    // A node that leads nowhere is a component of its own, closed as soon as it is met: most folders
    // of a menu hold no folder, and they skip the stacks.
    bool closeAlone(std::uint32_t v) {
        if (edges_.count(v) != 0)
            return false;
        index_[v] = counter_++;
        low_[v] = components_++;
        return true;
    }

    void enter(std::uint32_t v) {
        index_[v] = low_[v] = counter_++;
        stack_.push_back(v);
        onStack_[v] = true;
        frames_.push_back({v});
    }

    void visitFrom(std::uint32_t start) {
        if (closeAlone(start))
            return;
        enter(start);
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            std::uint32_t v = frame.node;
            if (frame.next < edges_.count(v)) {
                auto w = static_cast<std::uint32_t>(edges_.at(v, frame.next++));
                if (index_[w] == unvisited && !closeAlone(w))
                    enter(w); // invalidates frame
                else if (onStack_[w])
                    low_[v] = std::min(low_[v], index_[w]);
                continue;
            }
            frames_.pop_back();
            if (!frames_.empty())
                low_[frames_.back().node] = std::min(low_[frames_.back().node], low_[v]);
            if (low_[v] == index_[v])
                closeComponent(v);
        }
    }

    void closeComponent(std::uint32_t head) {
        std::uint32_t w;
        do {
            w = stack_.back();
            stack_.pop_back();
            onStack_[w] = false;
            low_[w] = components_;
        } while (w != head);
        ++components_;
    }

    Edges edges_;
    std::vector<std::uint32_t> index_, low_;
    std::vector<bool> onStack_;
    std::vector<std::uint32_t> stack_;
    std::vector<Frame> frames_;
    std::uint32_t counter_ = 0;
    std::uint32_t components_ = 0;
};

} // namespace

std::vector<std::uint32_t> cycleComponents(const std::vector<std::vector<std::size_t>>& edges) {
    return Tarjan<NestedEdges>({edges}).run();
}

std::vector<std::uint32_t> cycleComponents(const FolderEdges& edges) {
    if (edges.start.empty())
        return {};
    return Tarjan<FlatEdges>({edges}).run();
}
