#include "operations/layout/Layering.h"

#include <algorithm>

namespace quillory::layered {

std::vector<int> assignLayers(int nodeCount, const std::vector<LayoutEdge>& edges) {
    const auto n = static_cast<std::size_t>(nodeCount);
    std::vector<std::vector<int>> outgoing(n);
    std::vector<int> inDegree(n, 0);
    for (const auto& edge : edges) {
        outgoing[static_cast<std::size_t>(edge.source)].push_back(edge.target);
        ++inDegree[static_cast<std::size_t>(edge.target)];
    }
    // Longest path from the sources, in topological order.
    std::vector<int> layer(n, 0);
    std::vector<int> ready;
    for (int v = 0; v < nodeCount; ++v)
        if (inDegree[static_cast<std::size_t>(v)] == 0) ready.push_back(v);
    for (std::size_t next = 0; next < ready.size(); ++next) {
        const int v = ready[next];
        for (int w : outgoing[static_cast<std::size_t>(v)]) {
            auto& l = layer[static_cast<std::size_t>(w)];
            l = std::max(l, layer[static_cast<std::size_t>(v)] + 1);
            if (--inDegree[static_cast<std::size_t>(w)] == 0) ready.push_back(w);
        }
    }
    return layer;
}

}  // namespace quillory::layered
