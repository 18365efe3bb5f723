#include "operations/layout/LayeredGraph.h"

#include <algorithm>
#include <utility>

namespace quillory::layered {

LayeredGraph splitLongEdges(const LayoutGraph& graph, const std::vector<int>& layerOf,
                            const std::vector<bool>& reversed, LayoutDirection direction) {
    LayeredGraph result;
    const int nodeCount = static_cast<int>(graph.nodeSizes.size());
    int layerCount = 0;
    for (int l : layerOf) layerCount = std::max(layerCount, l + 1);
    result.layers.resize(static_cast<std::size_t>(layerCount));
    result.nodes.resize(static_cast<std::size_t>(nodeCount));
    for (int v = 0; v < nodeCount; ++v) {
        auto& node = result.nodes[static_cast<std::size_t>(v)];
        const Size& size = graph.nodeSizes[static_cast<std::size_t>(v)];
        node.original = v;
        node.layer = layerOf[static_cast<std::size_t>(v)];
        node.mainSize = direction == LayoutDirection::Right ? size.width : size.height;
        node.crossSize = direction == LayoutDirection::Right ? size.height : size.width;
        result.layers[static_cast<std::size_t>(node.layer)].push_back(v);
    }
    auto link = [&](int from, int to) {
        result.nodes[static_cast<std::size_t>(from)].lower.push_back(to);
        result.nodes[static_cast<std::size_t>(to)].upper.push_back(from);
    };
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        int from = graph.edges[e].source;
        int to = graph.edges[e].target;
        if (reversed[e]) std::swap(from, to);
        const int fromLayer = layerOf[static_cast<std::size_t>(from)];
        const int toLayer = layerOf[static_cast<std::size_t>(to)];
        if (fromLayer == toLayer) continue;
        if (fromLayer > toLayer) {
            std::swap(from, to);
        }
        const int low = std::min(fromLayer, toLayer);
        const int high = std::max(fromLayer, toLayer);
        int previous = from;
        for (int l = low + 1; l < high; ++l) {
            LayeredNode dummy;
            dummy.edge = static_cast<int>(e);
            dummy.layer = l;
            const int index = static_cast<int>(result.nodes.size());
            result.nodes.push_back(std::move(dummy));
            result.layers[static_cast<std::size_t>(l)].push_back(index);
            link(previous, index);
            previous = index;
        }
        link(previous, to);
    }
    return result;
}

}  // namespace quillory::layered
