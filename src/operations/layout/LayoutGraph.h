#pragma once

// The graph the layered layout works on: plain node sizes and edges between
// node indices, both in document order. It carries no IDs and no document
// records so that every phase can be tested on its own.

#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutOptions.h"

namespace quillory::layered {

struct LayoutEdge {
    int source = 0;
    int target = 0;
    friend bool operator==(const LayoutEdge&, const LayoutEdge&) = default;
};

struct LayoutGraph {
    std::vector<Size> nodeSizes;    // width and height of each node, document order
    std::vector<LayoutEdge> edges;  // document order; self-loops and parallel edges allowed
    // The group each node is laid out with (-1 for none), or empty when no
    // node is in a group. Members of a group lie together, apart from
    // everything else, in a tier of layers of their own.
    std::vector<int> groupOf{};
};

struct LayoutSettings {
    LayoutDirection direction = LayoutDirection::Right;
    double nodeSpacing = 60;
    double layerSpacing = 100;
};

}  // namespace quillory::layered
