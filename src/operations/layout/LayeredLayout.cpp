#include "operations/layout/LayeredLayout.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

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

// Parts with at most this many edges choose between crossing-reduction
// results by the crossings of the drawing itself (a quadratic count).
constexpr std::size_t kDrawnComparisonLimit = 1500;

PartLayout placePart(const LayeredGraph& layered, int nodeCount, const LayoutSettings& settings) {
    const Placement placement = assignCoordinates(layered, settings.nodeSpacing, settings.layerSpacing);
    PartLayout result;
    result.corners.resize(static_cast<std::size_t>(nodeCount));
    double mainExtent = 0;
    double crossExtent = 0;
    for (int v = 0; v < nodeCount; ++v) {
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

// Proper crossings of the straight lines between node centres: connectors
// are drawn from node to node, not along the layered routes.
std::int64_t drawnCrossings(const LayoutGraph& part, const std::vector<Point>& corners) {
    struct Segment {
        Point a, b;
        double minX, maxX, minY, maxY;
    };
    std::vector<Segment> segments;
    for (const auto& edge : part.edges) {
        if (edge.source == edge.target) continue;
        const auto centre = [&](int v) {
            const auto i = static_cast<std::size_t>(v);
            return Point{corners[i].x + part.nodeSizes[i].width / 2, corners[i].y + part.nodeSizes[i].height / 2};
        };
        const Point a = centre(edge.source);
        const Point b = centre(edge.target);
        segments.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& p, const Segment& q) { return p.minX < q.minX; });
    const auto side = [](Point p, Point q, Point r) {
        const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0;
    };
    std::int64_t crossings = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& p = segments[i];
        for (std::size_t j = i + 1; j < segments.size() && segments[j].minX < p.maxX; ++j) {
            const auto& q = segments[j];
            if (q.maxY <= p.minY || q.minY >= p.maxY) continue;
            if (side(p.a, p.b, q.a) * side(p.a, p.b, q.b) >= 0) continue;
            if (side(q.a, q.b, p.a) * side(q.a, q.b, p.b) < 0) ++crossings;
        }
    }
    return crossings;
}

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
    if (part.edges.size() > kDrawnComparisonLimit) {
        reduceCrossings(layered);
        return placePart(layered, n, settings);
    }
    // Fewest drawn crossings first, then fewest real nodes out of document order.
    std::optional<PartLayout> best;
    std::pair<std::int64_t, std::int64_t> bestScore;
    for (const auto start : {CrossingStart::RealNodesFirst, CrossingStart::DummiesFirst}) {
        LayeredGraph candidate = layered;
        reduceCrossings(candidate, start);
        PartLayout placed = placePart(candidate, n, settings);
        const std::pair score{drawnCrossings(part, placed.corners), countOrderInversions(candidate)};
        if (!best || score < bestScore) {
            best = std::move(placed);
            bestScore = score;
        }
        if (score.first == 0 && score.second == 0) break;
    }
    return std::move(*best);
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
