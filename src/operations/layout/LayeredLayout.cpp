#include "operations/layout/LayeredLayout.h"

#include <algorithm>

#include "operations/layout/ComponentPacking.h"
#include "operations/layout/CoordinateAssignment.h"
#include "operations/layout/CrossingReduction.h"
#include "operations/layout/CycleBreaking.h"
#include "operations/layout/LayeredGraph.h"
#include "operations/layout/Layering.h"

namespace quillory::layered {

namespace {

struct PartLayout {
    std::vector<Point> corners;  // top-left of each node of the part, part's own frame
    Size extent;
};

// The layered pipeline on one connected part.
PartLayout layoutPart(const LayoutGraph& part, const LayoutSettings& settings) {
    const int n = static_cast<int>(part.nodeSizes.size());
    const auto reversed = findReversedEdges(n, part.edges);
    std::vector<LayoutEdge> acyclic;
    acyclic.reserve(part.edges.size());
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        const auto& edge = part.edges[e];
        if (edge.source == edge.target) continue;
        acyclic.push_back(reversed[e] ? LayoutEdge{edge.target, edge.source} : edge);
    }
    const auto layerOf = assignLayers(n, acyclic);
    LayeredGraph layered = splitLongEdges(part, layerOf, reversed, settings.direction);
    reduceCrossings(layered);
    const Placement placement = assignCoordinates(layered, settings.nodeSpacing, settings.layerSpacing);

    PartLayout result;
    result.corners.resize(static_cast<std::size_t>(n));
    double mainExtent = 0;
    double crossExtent = 0;
    for (int v = 0; v < n; ++v) {
        const auto& node = layered.nodes[static_cast<std::size_t>(v)];
        const auto layer = static_cast<std::size_t>(node.layer);
        // Centred in its layer's band.
        const double main = placement.layerStart[layer] + (placement.layerSize[layer] - node.mainSize) / 2;
        const double cross = placement.cross[static_cast<std::size_t>(v)] - node.crossSize / 2;
        mainExtent = std::max(mainExtent, main + node.mainSize);
        crossExtent = std::max(crossExtent, cross + node.crossSize);
        result.corners[static_cast<std::size_t>(v)] =
            settings.direction == LayoutDirection::Right ? Point{main, cross} : Point{cross, main};
    }
    result.extent =
        settings.direction == LayoutDirection::Right ? Size{mainExtent, crossExtent} : Size{crossExtent, mainExtent};
    return result;
}

}  // namespace

std::vector<Point> layoutGraph(const LayoutGraph& graph, const LayoutSettings& settings) {
    const auto parts = connectedComponents(graph);
    std::vector<int> localIndex(graph.nodeSizes.size(), 0);
    std::vector<int> partOf(graph.nodeSizes.size(), 0);
    std::vector<LayoutGraph> subgraphs(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (int v : parts[p]) {
            localIndex[static_cast<std::size_t>(v)] = static_cast<int>(subgraphs[p].nodeSizes.size());
            partOf[static_cast<std::size_t>(v)] = static_cast<int>(p);
            subgraphs[p].nodeSizes.push_back(graph.nodeSizes[static_cast<std::size_t>(v)]);
        }
    }
    for (const auto& edge : graph.edges) {
        auto& sub = subgraphs[static_cast<std::size_t>(partOf[static_cast<std::size_t>(edge.source)])];
        sub.edges.push_back(
            {localIndex[static_cast<std::size_t>(edge.source)], localIndex[static_cast<std::size_t>(edge.target)]});
    }

    std::vector<PartLayout> layouts;
    std::vector<Size> extents;
    layouts.reserve(parts.size());
    for (const auto& sub : subgraphs) {
        layouts.push_back(layoutPart(sub, settings));
        extents.push_back(layouts.back().extent);
    }
    const auto offsets = packComponents(extents, settings.nodeSpacing);

    std::vector<Point> corners(graph.nodeSizes.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (int v : parts[p]) {
            const Point local = layouts[p].corners[static_cast<std::size_t>(localIndex[static_cast<std::size_t>(v)])];
            corners[static_cast<std::size_t>(v)] = {offsets[p].x + local.x, offsets[p].y + local.y};
        }
    }
    return corners;
}

}  // namespace quillory::layered
