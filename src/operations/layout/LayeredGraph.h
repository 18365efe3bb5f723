#pragma once

// The proper layered graph: every edge joins neighbouring layers, long edges
// run through dummy nodes, one per layer they pass.

#include <span>
#include <vector>

#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

struct LayeredNode {
    int original = -1;  // index of the graph node; -1 for a dummy
    int edge = -1;      // for a dummy: index of the graph edge it carries
    int layer = 0;
    double mainSize = 0;   // extent along the layer direction (0 for dummies)
    double crossSize = 0;  // extent across it, within the layer (0 for dummies)
    bool isDummy() const { return original < 0; }
};

// The two real nodes a graph edge joins in the layered graph, upper first;
// both -1 for an edge that takes no part (a self-loop).
struct EdgeChain {
    int upper = -1;
    int lower = -1;
};

struct LayeredGraph {
    std::vector<LayeredNode> nodes;
    std::vector<std::vector<int>> layers;  // node indices, in their order within each layer
    std::vector<EdgeChain> chains;         // one per graph edge

    // Neighbours in the layer before and after, one entry per edge segment,
    // in the document order of the edges.
    std::span<const int> upper(int v) const { return span(upperStart, upperList, v); }
    std::span<const int> lower(int v) const { return span(lowerStart, lowerList, v); }

    std::vector<int> upperStart, upperList;  // adjacency in compressed rows
    std::vector<int> lowerStart, lowerList;

private:
    static std::span<const int> span(const std::vector<int>& start, const std::vector<int>& list, int v) {
        const auto i = static_cast<std::size_t>(v);
        return {list.data() + start[i], static_cast<std::size_t>(start[i + 1] - start[i])};
    }
};

// Builds the proper layered graph. `layerOf` gives each graph node its layer;
// `reversed` marks edges that run against their direction (they are split
// like the others, from the lower to the higher layer). Self-loops and edges
// inside one layer are left out. Real nodes keep their graph index as node
// index; dummies follow. Each layer starts in document order: real nodes by
// index, then dummies in the order of their edges.
LayeredGraph splitLongEdges(const LayoutGraph& graph, const std::vector<int>& layerOf,
                            const std::vector<bool>& reversed, LayoutDirection direction);

}  // namespace quillory::layered
