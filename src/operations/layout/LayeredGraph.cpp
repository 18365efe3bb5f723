/*
 * Turns a layered graph into one whose edges each join neighbouring layers, and indexes the
 * neighbours of every node. Real nodes are placed first, then each edge is cut into segments
 * through freshly appended dummies. The segments gather in one list, from which two grouping
 * passes build the lower and upper adjacency, so both hold the same segments in the same order.
 */
#include "operations/layout/LayeredGraph.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quillory::layered {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Rows of `list` grouped by `key`, keeping the order of the segments.
void buildRows(const std::vector<std::pair<int, int>>& segments, std::size_t nodeCount, bool byUpper,
               std::vector<int>& start, std::vector<int>& list) {
    // Counts go one slot ahead so that the running sum leaves each row's first position in its own
    // slot. Segments (0,2), (0,3), (1,3) over four nodes, keyed by upper, give start 0,2,3,3,3 and
    // list 2,3,3.
    start.assign(nodeCount + 1, 0);
    for (const auto& [upper, lower] : segments) ++start[at(byUpper ? upper : lower) + 1];
    for (std::size_t i = 0; i < nodeCount; ++i) start[i + 1] += start[i];
    list.assign(segments.size(), 0);
    // Write positions advance in a copy, because start must keep the row bounds.
    std::vector<int> next(start.begin(), start.end() - 1);
    for (const auto& [upper, lower] : segments) {
        const int key = byUpper ? upper : lower;
        list[at(next[at(key)]++)] = byUpper ? lower : upper;
    }
}

}  // namespace

LayeredGraph splitLongEdges(const LayoutGraph& graph, const std::vector<int>& layerOf,
                            const std::vector<bool>& reversed, LayoutDirection direction) {
    LayeredGraph result;
    const int nodeCount = static_cast<int>(graph.nodeSizes.size());
    int layerCount = 0;
    for (int l : layerOf) layerCount = std::max(layerCount, l + 1);
    result.layers.resize(at(layerCount));

    std::size_t dummyCount = 0;
    for (const auto& edge : graph.edges) {
        const int span = std::abs(layerOf[at(edge.source)] - layerOf[at(edge.target)]);
        if (span > 1) dummyCount += static_cast<std::size_t>(span - 1);
    }
    result.nodes.reserve(at(nodeCount) + dummyCount);
    result.nodes.resize(at(nodeCount));
    for (int v = 0; v < nodeCount; ++v) {
        auto& node = result.nodes[at(v)];
        const Size& size = graph.nodeSizes[at(v)];
        node.original = v;
        node.layer = layerOf[at(v)];
        node.mainSize = direction == LayoutDirection::Right ? size.width : size.height;
        node.crossSize = direction == LayoutDirection::Right ? size.height : size.width;
        result.layers[at(node.layer)].push_back(v);
    }

    std::vector<std::pair<int, int>> segments;  // (upper, lower)
    segments.reserve(graph.edges.size() + dummyCount);
    result.chains.resize(graph.edges.size());
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        int from = graph.edges[e].source;
        int to = graph.edges[e].target;
        if (reversed[e]) std::swap(from, to);
        // The layers decide the final orientation, so the loop below can count upwards from low.
        if (layerOf[at(from)] > layerOf[at(to)]) std::swap(from, to);
        const int low = layerOf[at(from)];
        const int high = layerOf[at(to)];
        // The chain keeps its -1 ends and no segment is added.
        if (low == high) continue;
        result.chains[e] = {from, to};
        // An edge from layer 1 to 4 gets dummies in 2 and 3 and three segments; between
        // neighbouring layers the loop is skipped and one segment remains.
        int previous = from;
        for (int l = low + 1; l < high; ++l) {
            LayeredNode dummy;
            dummy.edge = static_cast<int>(e);
            dummy.layer = l;
            const int index = static_cast<int>(result.nodes.size());
            result.nodes.push_back(dummy);
            result.layers[at(l)].push_back(index);
            segments.emplace_back(previous, index);
            previous = index;
        }
        segments.emplace_back(previous, to);
    }
    // Rows are sized by the node count, so this must wait until every dummy exists.
    buildRows(segments, result.nodes.size(), true, result.lowerStart, result.lowerList);
    buildRows(segments, result.nodes.size(), false, result.upperStart, result.upperList);
    return result;
}

}  // namespace quillory::layered
