// The fast layout metrics against a literal pairwise count: every pair of
// connectors, segment by segment and point by point, every pair of labels,
// every point against every node. The per-pair tests are the same
// functions; only the pruning differs, so the results must be identical.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_set>

#include "agent/review/GeometryPredicates.h"
#include "agent/review/LayoutMetrics.h"
#include "agent/review/SampledCubic.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

std::int64_t literalCrossings(const RenderedGeometry& geometry) {
    std::int64_t count = 0;
    const auto& edges = geometry.edges;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            bool crosses = false;
            const auto& p = edges[i].points;
            const auto& q = edges[j].points;
            for (std::size_t a = 0; a + 1 < p.size() && !crosses; ++a) {
                for (std::size_t b = 0; b + 1 < q.size() && !crosses; ++b) {
                    crosses = segmentsProperlyCross(p[a], p[a + 1], q[b], q[b + 1]);
                }
            }
            count += crosses ? 1 : 0;
        }
    }
    return count;
}

std::vector<std::array<std::string, 2>> literalOverlappingPairs(const RenderedGeometry& geometry) {
    std::vector<std::array<std::string, 2>> pairs;
    const auto& edges = geometry.edges;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const auto& p = edges[i].points;
            const auto& q = edges[j].points;
            if (p.size() < 4 || p.size() - 4 < 3 || q.size() < 2) continue;
            std::size_t near = 0;
            for (std::size_t k = 2; k + 2 < p.size(); ++k) {
                bool close = false;
                for (std::size_t b = 0; b + 1 < q.size() && !close; ++b) close = isNearSegment(p[k], q[b], q[b + 1]);
                near += close ? 1 : 0;
            }
            if (runsAlong(near, p.size() - 4)) pairs.push_back({edges[i].id, edges[j].id});
        }
    }
    return pairs;
}

const DiagramEdge* findEdge(const Document& document, const std::string& id) {
    for (const auto& edge : document.edges) {
        if (edge->id == id) return edge.get();
    }
    return nullptr;
}

bool isEnd(const DiagramEdge& edge, const std::string& nodeId) {
    return edge.sourceNodeId == nodeId || edge.targetNodeId == nodeId;
}

void listOnce(std::vector<std::string>& list, const std::string& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

std::vector<std::string> literalCrowdedLabels(const Document& document, const RenderedGeometry& geometry) {
    std::vector<std::string> ids;
    for (const auto& drawn : geometry.edges) {
        const DiagramEdge* edge = findEdge(document, drawn.id);
        if (!drawn.labelBounds || !edge) continue;
        for (const auto& node : document.nodes) {
            if (isEnd(*edge, node->id)) continue;
            if (boxesOverlap(*drawn.labelBounds,
                             {node->position.x, node->position.y, node->size.width, node->size.height})) {
                listOnce(ids, drawn.id);
                break;
            }
        }
    }
    const auto& edges = geometry.edges;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            if (edges[i].labelBounds && edges[j].labelBounds &&
                boxesOverlap(*edges[i].labelBounds, *edges[j].labelBounds)) {
                listOnce(ids, edges[i].id);
                listOnce(ids, edges[j].id);
            }
        }
    }
    return ids;
}

std::vector<std::string> literalThroughNodes(const Document& document, const RenderedGeometry& geometry) {
    std::vector<std::string> ids;
    for (const auto& drawn : geometry.edges) {
        const DiagramEdge* edge = findEdge(document, drawn.id);
        if (!edge) continue;
        const auto& p = drawn.points;
        bool found = false;
        for (std::size_t k = 2; k + 2 < p.size() && !found; ++k) {
            for (const auto& node : document.nodes) {
                if (!isEnd(*edge, node->id) && isInsideShrunkNode(p[k], *node)) found = true;
            }
        }
        if (found) listOnce(ids, drawn.id);
    }
    return ids;
}

// Random inputs that lean towards the hard cases: integer coordinates
// (shared points, touching and collinear segments), straight runs sampled
// on one line, labels that touch, repeated ids, stray non-finite values and
// occasional far-off outliers.
struct Generator {
    std::mt19937_64 random;
    explicit Generator(std::uint64_t seed) : random(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }

    double coordinate(double scale, bool grid) { return grid ? integer(0, 12) * scale / 12 : real(0, scale); }

    Point point(double scale, bool grid) {
        if (chance(0.005)) return {std::numeric_limits<double>::quiet_NaN(), real(0, scale)};
        if (chance(0.005)) return {std::numeric_limits<double>::infinity(), real(0, scale)};
        if (chance(0.003)) return {1e12, -1e12};
        return {coordinate(scale, grid), coordinate(scale, grid)};
    }

    // A step route sampled densely, the way the canvas samples connectors:
    // long straight runs along the axes on a small integer grid, so that
    // runs share lines, lie exactly 3 apart and meet in each other's points.
    // Now and then a point repeats, the route turns back on itself, or a
    // far-off point makes the route too large for exact shortcuts.
    std::vector<Point> sampledSteps(bool farOff) {
        std::vector<Point> points;
        Point current{static_cast<double>(integer(0, 40)), static_cast<double>(integer(0, 40))};
        points.push_back(current);
        const int legs = integer(1, 5);
        for (int leg = 0; leg < legs; ++leg) {
            Point target = current;
            if (leg % 2 == 0) {
                target.x = integer(0, 40);
            } else {
                target.y = integer(0, 40);
            }
            const double step = chance(0.5) ? 1 : 0.5 * integer(1, 6);
            const double dx = target.x - current.x;
            const double dy = target.y - current.y;
            const double length = std::abs(dx) + std::abs(dy);
            for (double done = step; done < length; done += step) {
                points.push_back({current.x + dx * done / length, current.y + dy * done / length});
                if (chance(0.03)) points.push_back(points.back());
            }
            points.push_back(target);
            current = target;
        }
        if (farOff) points.insert(points.begin() + integer(0, static_cast<int>(points.size())), Point{1e120, 5});
        return points;
    }

    std::vector<Point> route(double scale, bool grid) {
        const int kind = integer(0, 5);
        if (kind >= 4) return sampledSteps(kind == 5 && chance(0.3));
        const int count = integer(0, 18);
        std::vector<Point> points;
        if (kind == 0) {  // one straight line, sampled
            const Point s = point(scale, grid);
            const Point e = point(scale, grid);
            for (int i = 0; i < count; ++i) {
                const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
                points.push_back({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t});
            }
        } else if (kind == 1) {  // axis-aligned steps
            Point current = point(scale, true);
            for (int i = 0; i < count; ++i) {
                points.push_back(current);
                if (chance(0.5)) {
                    current.x = coordinate(scale, true);
                } else {
                    current.y = coordinate(scale, true);
                }
            }
        } else {
            for (int i = 0; i < count; ++i) points.push_back(point(scale, grid));
        }
        return points;
    }

    std::pair<Document, RenderedGeometry> input(int maxNodes, int maxEdges) {
        const double scale = chance(0.1) ? 1e6 : real(20, 200);
        const bool grid = chance(0.6);
        std::vector<DiagramNode> nodes;
        const int nodeCount = integer(0, maxNodes);
        for (int i = 0; i < nodeCount; ++i) {
            nodes.push_back(makeNode("n" + std::to_string(i), coordinate(scale, grid), coordinate(scale, grid),
                                     std::max(1.0, coordinate(scale / 2, grid)),
                                     std::max(1.0, coordinate(scale / 2, grid))));
        }
        std::vector<DiagramEdge> edges;
        RenderedGeometry geometry;
        const int edgeCount = integer(0, maxEdges);
        auto nodeId = [&]() -> std::optional<std::string> {
            if (nodeCount == 0 || chance(0.2)) return std::nullopt;
            return "n" + std::to_string(integer(0, nodeCount - 1));
        };
        for (int i = 0; i < edgeCount; ++i) {
            const std::string id = "e" + std::to_string(i);
            DiagramEdge edge = makeEdge(id, nodeId(), nodeId());
            if (!edge.sourceNodeId) edge.sourcePoint = point(scale, grid);
            if (!edge.targetNodeId) edge.targetPoint = point(scale, grid);
            edges.push_back(edge);
            RenderedEdge drawn{chance(0.1) ? "stray" + std::to_string(integer(0, 2)) : id, route(scale, grid), {}};
            if (chance(0.5)) {
                drawn.labelBounds = Box{coordinate(scale, grid), coordinate(scale, grid), coordinate(scale / 4, grid),
                                        coordinate(scale / 8, grid)};
            }
            if (chance(0.02)) drawn.labelBounds = Box{std::numeric_limits<double>::quiet_NaN(), 0, 5, 5};
            geometry.edges.push_back(std::move(drawn));
        }
        return {makeDocument(nodes, edges), std::move(geometry)};
    }
};

// How often each compared metric was non-empty, so that the comparison is
// known to have compared something.
struct Coverage {
    std::int64_t crossings = 0;
    std::size_t overlappingPairs = 0;
    std::size_t crowdedLabels = 0;
    std::size_t throughNodes = 0;
};

void expectSameAsLiteral(const Document& document, const RenderedGeometry& geometry, Coverage& coverage) {
    const LayoutMetrics fast = computeLayoutMetrics(document, geometry);
    coverage.crossings += fast.crossingsEstimate;
    coverage.overlappingPairs += fast.overlappingEdgePairs.size();
    coverage.crowdedLabels += fast.crowdedEdgeLabelIds.size();
    coverage.throughNodes += fast.edgeNodeIntersectionIds.size();
    ASSERT_EQ(fast.crossingsEstimate, literalCrossings(geometry));
    ASSERT_EQ(fast.overlappingEdgePairs, literalOverlappingPairs(geometry));
    ASSERT_EQ(fast.crowdedEdgeLabelIds, literalCrowdedLabels(document, geometry));
    ASSERT_EQ(fast.edgeNodeIntersectionIds, literalThroughNodes(document, geometry));
}

TEST(MetricsReference, ManySmallRandomInputs) {
    Generator generator(20240501);
    Coverage coverage;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        const auto [document, geometry] = generator.input(12, 14);
        expectSameAsLiteral(document, geometry, coverage);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(coverage.crossings, 1000);
    EXPECT_GT(coverage.overlappingPairs, 100u);
    EXPECT_GT(coverage.crowdedLabels, 1000u);
    EXPECT_GT(coverage.throughNodes, 100u);
}

TEST(MetricsReference, LargerInputsExerciseTheGridsEdges) {
    // Enough segments for the grid to trim its range to the bulk of the
    // items, so that outliers fall into its border cells.
    Generator generator(77);
    Coverage coverage;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto [document, geometry] = generator.input(60, 120);
        expectSameAsLiteral(document, geometry, coverage);
        if (::testing::Test::HasFatalFailure()) return;
        // Threads share the work between them without changing the result.
        ASSERT_EQ(computeConnectorPairMetrics(geometry, 3), computeConnectorPairMetrics(geometry, 1));
    }
}

TEST(MetricsReference, LongSegmentsAmongShortOnes) {
    // Many short segments set a small cell; a few long diagonals then cover
    // too many cells and are tested directly against everything.
    Generator generator(5);
    RenderedGeometry geometry;
    for (int c = 0; c < 40; ++c) {
        std::vector<Point> points;
        const Point start{generator.real(0, 2000), generator.real(0, 2000)};
        for (int k = 0; k < 60; ++k) points.push_back({start.x + k * 1.5, start.y + (k % 3)});
        geometry.edges.push_back({"short" + std::to_string(c), std::move(points), {}});
    }
    for (int c = 0; c < 6; ++c) {
        geometry.edges.push_back({"long" + std::to_string(c),
                                  {{0, generator.real(0, 2000)},
                                   {2000, generator.real(0, 2000)},
                                   {0, 0},
                                   {2000, 2000},
                                   {1000, 0},
                                   {1000, 2000},
                                   {0, 1000},
                                   {2000, 1000}},
                                  {}});
    }
    const Document document = makeDocument({});
    const LayoutMetrics fast = computeLayoutMetrics(document, geometry);
    EXPECT_GT(fast.crossingsEstimate, 0);
    EXPECT_EQ(fast.crossingsEstimate, literalCrossings(geometry));
    EXPECT_EQ(fast.overlappingEdgePairs, literalOverlappingPairs(geometry));
}

// Curved connectors, sampled the way the canvas samples them: chains of
// short segments along no axis. Tangled ones cross a great deal; fans leave
// one point together and part slowly, so that the share of points near
// each other passes the limit for some pairs and just misses it for
// others; copies moved the along distance away test its edge. Straight
// lines, sampled the same way, are thin across, so copies moved straight
// across them test the edge for every point at once.
struct CurveCase {
    const char* name;
    std::uint64_t seed;
    int rounds;
    int curves;
    int points;
    double fanShare;        // of curves that leave the first curve's start
    double copyShare;       // of curves that copy an earlier one, moved about 3
    bool straight = false;  // lines instead of curves, copies moved across them
};

std::vector<Point> sampledCurve(Generator& g, Point start, Point bend, double spread, int count) {
    const Point end{g.real(0, 400), g.real(0, 300)};
    const Point c1{bend.x + g.real(-spread, spread), bend.y + g.real(-spread, spread)};
    const Point c2{g.real(0, 400), g.real(0, 300)};
    return testing::sampledCubic({start, c1, c2, end}, count);
}

TEST(MetricsReference, CurvedConnectors) {
    const CurveCase cases[] = {
        {"tangled", 11, 6, 40, 41, 0, 0},
        {"fans", 12, 10, 24, 61, 0.8, 0},
        {"moved copies", 13, 10, 24, 33, 0.3, 0.4},
        {"lines and copies moved across", 14, 10, 24, 33, 0, 0.5, true},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Generator g(c.seed);
        Coverage coverage;
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(round);
            RenderedGeometry geometry;
            const Point start{g.real(0, 400), g.real(0, 300)};
            const Point bend{g.real(0, 400), g.real(0, 300)};
            for (int i = 0; i < c.curves; ++i) {
                std::vector<Point> points;
                if (i > 0 && g.chance(c.copyShare)) {
                    points = geometry.edges[static_cast<std::size_t>(g.integer(0, i - 1))].points;
                    const Point& first = points.front();
                    const Point& last = points.back();
                    const double angle = c.straight
                                             ? std::atan2(last.y - first.y, last.x - first.x) + 1.5707963267948966
                                             : g.real(0, 6.283185307179586);
                    const double distance = kAlongDistance + g.real(-1e-12, 1e-12) * (g.chance(0.5) ? 1 : 1e6);
                    for (Point& p : points) p = {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle)};
                } else if (c.straight) {
                    const Point from{g.real(0, 400), g.real(0, 300)};
                    const Point to{g.real(0, 400), g.real(0, 300)};
                    for (int k = 0; k < c.points; ++k) {
                        const double t = static_cast<double>(k) / (c.points - 1);
                        points.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
                    }
                } else if (g.chance(c.fanShare)) {
                    points = sampledCurve(g, start, bend, 12, c.points);
                } else {
                    points = sampledCurve(g, {g.real(0, 400), g.real(0, 300)}, {g.real(0, 400), g.real(0, 300)}, 200,
                                          c.points);
                }
                geometry.edges.push_back({"c" + std::to_string(i), std::move(points), {}});
            }
            expectSameAsLiteral(makeDocument({}), geometry, coverage);
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_EQ(computeConnectorPairMetrics(geometry, 3), computeConnectorPairMetrics(geometry, 1));
        }
        EXPECT_GT(coverage.crossings, 0);
        if (c.fanShare > 0 || c.straight) {
            EXPECT_GT(coverage.overlappingPairs, 0u);
        }
    }
}

TEST(MetricsReference, LonePointsBetweenNonFiniteOnes) {
    // A finite point whose neighbours are not finite belongs to no segment,
    // yet it is tested for lying near other connectors like any other.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Point> tested;
        std::size_t wantPairs;
    };
    const Case cases[] = {
        {"lone points along the line",
         {{100, 100}, {nan, 0}, {0, 0}, {nan, 0}, {1, 0}, {inf, 0}, {2, 0}, {nan, 0}, {100, 100}},
         1},
        {"lone points at both ends and two near",
         {{0, 0}, {nan, 0}, {50, 50}, {nan, 0}, {1, 0}, {nan, 0}, {2, 0}, {nan, nan}, {3, 0}},
         0},
        {"segments and lone points together",
         {{50, 50}, {0, 0}, {1, 0}, {nan, 0}, {2, 0}, {nan, 0}, {3, 50}, {4, 50}, {5, 50}},
         0},
        {"three of five near", {{50, 50}, {60, 60}, {0, 0}, {nan, 0}, {5, 0}, {nan, 0}, {9, 0}, {70, 70}, {80, 80}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderedGeometry geometry;
        geometry.edges = {{"i", c.tested, {}}, {"j", {{-10, 1}, {10, 1}}, {}}, {"k", {{5, 60}, {5, -60}}, {}}};
        const LayoutMetrics fast = computeLayoutMetrics(makeDocument({}), geometry);
        EXPECT_EQ(fast.overlappingEdgePairs.size(), c.wantPairs);
        EXPECT_EQ(fast.overlappingEdgePairs, literalOverlappingPairs(geometry));
        EXPECT_EQ(fast.crossingsEstimate, literalCrossings(geometry));
    }
}

}  // namespace
}  // namespace quillory
