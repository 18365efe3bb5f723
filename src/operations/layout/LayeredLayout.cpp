#include "operations/layout/LayeredLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "operations/layout/ComponentPacking.h"
#include "operations/layout/CoordinateAssignment.h"
#include "operations/layout/CrossingReduction.h"
#include "operations/layout/CycleBreaking.h"
#include "operations/layout/DrawingRefinement.h"
#include "operations/layout/DrawnCrossings.h"
#include "operations/layout/GroupTiers.h"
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
// Parts with at most this many edges also get their drawing refined.
constexpr std::size_t kRefinementLimit = 400;
// Parts with at most this many edges choose between those results by the
// crossings of their routed connectors.
constexpr std::size_t kDrawnRouteLimit = 60;
// Parts with at most this many edges also exchange nodes against the
// crossings of their routes, in at most this many passes.
constexpr std::size_t kDrawnExchangeLimit = 40;
constexpr std::size_t kDrawnExchangePasses = 2;
constexpr std::int64_t kHopelessFactor = 3;
constexpr std::int64_t kHopelessSlack = 10;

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

// Moves the part's drawing so that it starts at (0, 0) again and measures it.
void fitToOrigin(const LayoutGraph& part, PartLayout& layout) {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (std::size_t v = 0; v < layout.corners.size(); ++v) {
        left = std::min(left, layout.corners[v].x);
        top = std::min(top, layout.corners[v].y);
        right = std::max(right, layout.corners[v].x + part.nodeSizes[v].width);
        bottom = std::max(bottom, layout.corners[v].y + part.nodeSizes[v].height);
    }
    if (layout.corners.empty()) return;
    for (Point& corner : layout.corners) corner = {corner.x - left, corner.y - top};
    layout.extent = {right - left, bottom - top};
}

struct ScoredLayout {
    PartLayout layout;
    DrawingScore score;
};

// The layered pipeline on one connected part, with the edges `reversed`
// turned round to break its cycles: the drawing of each crossing-reduction
// start tried, best first.
std::vector<ScoredLayout> layoutAcyclicPart(const LayoutGraph& part, const std::vector<bool>& reversed,
                                            const LayoutSettings& settings) {
    const int n = static_cast<int>(part.nodeSizes.size());
    std::vector<LayoutEdge> acyclic;
    acyclic.reserve(part.edges.size());
    for (std::size_t e = 0; e < part.edges.size(); ++e) {
        const auto& edge = part.edges[e];
        if (edge.source == edge.target) continue;
        acyclic.push_back(reversed[e] ? LayoutEdge{edge.target, edge.source} : edge);
    }
    std::vector<int> tierOf;
    const bool grouped = std::any_of(part.groupOf.begin(), part.groupOf.end(), [](int g) { return g >= 0; });
    const auto layerOf = grouped ? tieredLayers(part, acyclic, tierOf) : assignLayers(n, acyclic);
    LayeredGraph layered = splitLongEdges(part, layerOf, reversed, settings.direction);
    // Groups keep bands of their own across the layers of their tier.
    const auto banded = [&](PartLayout layout) {
        if (!grouped) return layout;
        separateGroups(part, tierOf, settings, layout.corners);
        fitToOrigin(part, layout);
        return layout;
    };
    std::vector<int> nodeLayer(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v)
        nodeLayer[static_cast<std::size_t>(v)] = layered.nodes[static_cast<std::size_t>(v)].layer;
    if (part.edges.size() > kDrawnComparisonLimit) {
        reduceCrossings(layered);
        return {{banded(placePart(layered, n, settings)), {}}};
    }
    // Fewest drawn crossings first, then fewest neighbours out of document
    // order. The depth-first start keeps subtrees together, which the
    // sweeps alone may tear apart. Refined drawings also start once from
    // document order (the refinement can often untangle that at no loss of
    // order) and from walks up the edges, which suit loop-backs and merges;
    // each start wins on some flowcharts and state machines.
    const bool refine = part.edges.size() <= kRefinementLimit;
    std::vector<CrossingStart> starts{CrossingStart::RealNodesFirst, CrossingStart::DummiesFirst,
                                      CrossingStart::DepthFirst};
    if (refine) {
        starts.insert(starts.end(),
                      {CrossingStart::DocumentOrder, CrossingStart::DepthFirstUp, CrossingStart::DepthFirstUpAndDown});
    } else if (forestStart(layered) == CrossingStart::DepthFirstUp) {
        // A forest whose edges point towards its roots needs the walk up.
        starts.push_back(CrossingStart::DepthFirstUp);
    }
    std::vector<ScoredLayout> tried;
    std::optional<DrawingScore> bestScore;
    for (const auto start : starts) {
        LayeredGraph candidate = layered;
        reduceCrossings(candidate, start);
        PartLayout placed = placePart(candidate, n, settings);
        DrawingScore score = scoreDrawing(part, nodeLayer, settings.direction, placed.corners);
        // A start with several times the crossings of the best refined
        // drawing so far does not catch up; it is not refined.
        const bool hopeless = bestScore && score.crossings > kHopelessFactor * bestScore->crossings + kHopelessSlack;
        if (refine && !hopeless) {
            refineDrawing(part, nodeLayer, settings.direction, settings.nodeSpacing, placed.corners);
            fitToOrigin(part, placed);
            score = scoreDrawing(part, nodeLayer, settings.direction, placed.corners);
        }
        if (!bestScore || score < *bestScore) bestScore = score;
        tried.push_back({std::move(placed), score});
        if (score == DrawingScore{}) break;
    }
    std::stable_sort(tried.begin(), tried.end(),
                     [](const ScoredLayout& a, const ScoredLayout& b) { return a.score < b.score; });
    for (ScoredLayout& layout : tried) layout.layout = banded(std::move(layout.layout));
    return tried;
}

// Neighbouring nodes of a layer (the same size across, the same group)
// exchange places where that leaves fewer routed connectors crossing, a
// pass at a time while a pass finds one. Straight lines cannot see what a
// route round a node crosses, so this finishes what their refinement left.
void exchangeAgainstDrawnCrossings(const LayoutGraph& part, LayoutDirection direction, std::int64_t crossings,
                                   std::vector<Point>& corners) {
    const bool right = direction == LayoutDirection::Right;
    const auto mainOf = [&](std::size_t v) { return right ? corners[v].x : corners[v].y; };
    const auto crossOf = [&](std::size_t v) -> double& { return right ? corners[v].y : corners[v].x; };
    const auto crossSize = [&](std::size_t v) { return right ? part.nodeSizes[v].height : part.nodeSizes[v].width; };
    const auto groupOf = [&](std::size_t v) { return part.groupOf.empty() ? -1 : part.groupOf[v]; };
    for (std::size_t pass = 0; pass < kDrawnExchangePasses && crossings > 0; ++pass) {
        // Nodes in the order of their layer (same start along the direction), then across.
        std::vector<std::size_t> order(corners.size());
        for (std::size_t v = 0; v < order.size(); ++v) order[v] = v;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return mainOf(a) != mainOf(b) ? mainOf(a) < mainOf(b) : crossOf(a) < crossOf(b);
        });
        bool improved = false;
        for (std::size_t i = 0; i + 1 < order.size() && crossings > 0; ++i) {
            const std::size_t a = order[i];
            const std::size_t b = order[i + 1];
            if (mainOf(a) != mainOf(b) || crossSize(a) != crossSize(b) || groupOf(a) != groupOf(b)) continue;
            std::swap(crossOf(a), crossOf(b));
            const std::int64_t exchanged = countDrawnCrossings(part, corners);
            if (exchanged < crossings) {
                crossings = exchanged;
                std::swap(order[i], order[i + 1]);
                improved = true;
            } else {
                std::swap(crossOf(a), crossOf(b));
            }
        }
        if (!improved) break;
    }
}

// The layered pipeline on one connected part. Its cycles are broken at the
// loop-backs a depth-first walk meets and, where the degree count breaks
// them elsewhere, that way too. Of the drawings of the crossing-reduction
// starts, small parts take the one whose routed connectors cross least
// (straight lines hide what the routes around the nodes cross, and the
// other way round), then the fewest straight-line crossings; trees and
// larger parts go by straight lines alone, the degree count's on a tie.
// Parts over the comparison limit take the walk's.
PartLayout layoutPart(const LayoutGraph& part, const LayoutSettings& settings) {
    const int n = static_cast<int>(part.nodeSizes.size());
    const auto loopBacks = findLoopBacks(n, part.edges);
    std::vector<ScoredLayout> tried = layoutAcyclicPart(part, loopBacks, settings);
    if (part.edges.size() > kDrawnComparisonLimit) return std::move(tried.front().layout);
    if (const auto reversed = findReversedEdges(n, part.edges); reversed != loopBacks) {
        std::vector<ScoredLayout> counted = layoutAcyclicPart(part, reversed, settings);
        // The degree count's go first, so that they win ties.
        for (ScoredLayout& layout : tried) counted.push_back(std::move(layout));
        tried = std::move(counted);
    }
    const auto straightBest = std::min_element(
        tried.begin(), tried.end(), [](const ScoredLayout& a, const ScoredLayout& b) { return a.score < b.score; });
    // A tree is drawn with its subtrees side by side, which straight lines
    // judge exactly; the routes' detours round a subtree must not pull one
    // into another.
    const bool tree = part.edges.size() + 1 == part.nodeSizes.size();
    if (tried.size() == 1 || part.edges.size() > kDrawnRouteLimit || tree) return std::move(straightBest->layout);
    std::size_t best = 0;
    std::pair<std::int64_t, DrawingScore> bestKey;
    for (std::size_t i = 0; i < tried.size(); ++i) {
        const std::pair<std::int64_t, DrawingScore> key{countDrawnCrossings(part, tried[i].layout.corners),
                                                        tried[i].score};
        if (i == 0 || key < bestKey) {
            best = i;
            bestKey = key;
        }
    }
    PartLayout chosen = std::move(tried[best].layout);
    if (part.edges.size() <= kDrawnExchangeLimit)
        exchangeAgainstDrawnCrossings(part, settings.direction, bestKey.first, chosen.corners);
    return chosen;
}

}  // namespace

std::vector<Point> layoutGraph(const LayoutGraph& graph, const LayoutSettings& settings) {
    // The members of a group are laid out in one part, even when no edge joins them.
    LayoutGraph joined;
    joined.nodeSizes = graph.nodeSizes;
    joined.edges = graph.edges;
    std::map<int, int> firstMember;
    for (std::size_t v = 0; v < graph.groupOf.size(); ++v) {
        if (graph.groupOf[v] < 0) continue;
        const auto [first, added] = firstMember.emplace(graph.groupOf[v], static_cast<int>(v));
        if (!added) joined.edges.push_back({first->second, static_cast<int>(v)});
    }
    const auto parts = connectedComponents(joined);
    std::vector<int> localIndex(graph.nodeSizes.size(), 0);
    std::vector<int> partOf(graph.nodeSizes.size(), 0);
    std::vector<LayoutGraph> subgraphs(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (int v : parts[p]) {
            localIndex[static_cast<std::size_t>(v)] = static_cast<int>(subgraphs[p].nodeSizes.size());
            partOf[static_cast<std::size_t>(v)] = static_cast<int>(p);
            subgraphs[p].nodeSizes.push_back(graph.nodeSizes[static_cast<std::size_t>(v)]);
            if (!graph.groupOf.empty()) subgraphs[p].groupOf.push_back(graph.groupOf[static_cast<std::size_t>(v)]);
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
