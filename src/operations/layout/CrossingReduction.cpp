#include "operations/layout/CrossingReduction.h"

#include <algorithm>
#include <numeric>

namespace quillory::layered {

namespace {

// Positions of the nodes within their layers.
std::vector<int> positionsOf(const LayeredGraph& graph) {
    std::vector<int> position(graph.nodes.size(), 0);
    for (const auto& layer : graph.layers)
        for (std::size_t i = 0; i < layer.size(); ++i)
            position[static_cast<std::size_t>(layer[i])] = static_cast<int>(i);
    return position;
}

// Crossings between the segments from `upper` down to the next layer.
std::int64_t countLayerCrossings(const LayeredGraph& graph, const std::vector<int>& upper, std::size_t lowerSize,
                                 const std::vector<int>& position) {
    // Segments sorted by (upper position, lower position); crossings are the
    // inversions in the lower positions, counted with a Fenwick tree.
    std::vector<int> tree(lowerSize + 1, 0);
    std::vector<int> targets;
    std::int64_t crossings = 0;
    std::int64_t seen = 0;
    for (int v : upper) {
        targets.clear();
        for (int w : graph.nodes[static_cast<std::size_t>(v)].lower)
            targets.push_back(position[static_cast<std::size_t>(w)]);
        std::sort(targets.begin(), targets.end());
        for (int t : targets) {
            // Segments seen so far that end strictly to the right of t.
            std::int64_t atMost = 0;
            for (int i = t + 1; i > 0; i -= i & -i) atMost += tree[static_cast<std::size_t>(i)];
            crossings += seen - atMost;
        }
        for (int t : targets) {
            for (int i = t + 1; i <= static_cast<int>(lowerSize); i += i & -i) ++tree[static_cast<std::size_t>(i)];
            ++seen;
        }
    }
    return crossings;
}

}  // namespace

std::int64_t countCrossings(const LayeredGraph& graph) {
    const auto position = positionsOf(graph);
    std::int64_t total = 0;
    for (std::size_t l = 0; l + 1 < graph.layers.size(); ++l)
        total += countLayerCrossings(graph, graph.layers[l], graph.layers[l + 1].size(), position);
    return total;
}

void reduceCrossings(LayeredGraph& graph) {
    auto position = positionsOf(graph);
    std::vector<double> barycentre(graph.nodes.size(), 0);
    for (std::size_t l = 1; l < graph.layers.size(); ++l) {
        auto& layer = graph.layers[l];
        for (int v : layer) {
            const auto& upper = graph.nodes[static_cast<std::size_t>(v)].upper;
            double sum = 0;
            for (int w : upper) sum += position[static_cast<std::size_t>(w)];
            barycentre[static_cast<std::size_t>(v)] =
                upper.empty() ? position[static_cast<std::size_t>(v)] : sum / static_cast<double>(upper.size());
        }
        std::stable_sort(layer.begin(), layer.end(), [&](int a, int b) {
            return barycentre[static_cast<std::size_t>(a)] < barycentre[static_cast<std::size_t>(b)];
        });
        for (std::size_t i = 0; i < layer.size(); ++i)
            position[static_cast<std::size_t>(layer[i])] = static_cast<int>(i);
    }
}

}  // namespace quillory::layered
