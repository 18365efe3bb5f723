#pragma once

// The proper layered graph: every edge joins neighbouring layers, long edges
// run through dummy nodes, one per layer they pass.

#include <vector>

#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

struct LayeredNode {
    int original = -1;  // index of the graph node; -1 for a dummy
    int edge = -1;      // for a dummy: index of the graph edge it carries
    int layer = 0;
    double mainSize = 0;     // extent along the layer direction (0 for dummies)
    double crossSize = 0;    // extent across it, within the layer (0 for dummies)
    std::vector<int> upper;  // neighbours in layer - 1, one entry per edge segment
    std::vector<int> lower;  // neighbours in layer + 1, one entry per edge segment
    bool isDummy() const { return original < 0; }
};

struct LayeredGraph {
    std::vector<LayeredNode> nodes;
    std::vector<std::vector<int>> layers;  // node indices, in their order within each layer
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
