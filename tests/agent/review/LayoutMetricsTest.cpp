#include "agent/review/LayoutMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/JsonText.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

RenderedEdge drawn(std::string id, std::vector<Point> points, std::optional<Box> label = std::nullopt) {
    return {std::move(id), std::move(points), label};
}

// A straight run from `from` to `to` sampled with `count` points.
std::vector<Point> run(Point from, Point to, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / (count - 1);
        points.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    return points;
}

TEST(LayoutMetrics, Round2) {
    struct Case {
        double value;
        double want;
    };
    // 2.675 × 100 rounds to 267.5 in double arithmetic and −1.235 × 100 to
    // just below −123.5, so they go up and down respectively.
    const Case cases[] = {{0.125, 0.13},   {-0.125, -0.12}, {1.005, 1},   {2.675, 2.68}, {0, 0},        {1.234, 1.23},
                          {-1.235, -1.24}, {99.999, 100},   {2500, 2500}, {0.5, 0.5},    {1e300, 1e300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(round2(c.value), c.want);
    }
    EXPECT_TRUE(std::isnan(round2(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(roundWholeHalfUp(2.5), 3);
    EXPECT_EQ(roundWholeHalfUp(-2.5), -2);
    EXPECT_EQ(roundWholeHalfUp(0.49999999999999994), 0);
    EXPECT_EQ(roundWholeHalfUp(-0.5), 0);
}

TEST(LayoutMetrics, EmptyDocument) {
    const LayoutMetrics m = computeLayoutMetrics(makeDocument({}), {});
    LayoutMetrics want;
    want.emptyAreaRatio = 1;
    EXPECT_EQ(m, want);
    EXPECT_EQ(writeCompactSorted(toJson(m)),
              R"({"aspectRatio":0,"averageEdgeLength":0,"averageNodeDegree":0,)"
              R"("boundingBox":{"height":0,"width":0,"x":0,"y":0},"canvasUtilization":0,"crossingsEstimate":0,)"
              R"("crowdedEdgeLabelIds":[],"disconnectedComponents":0,"edgeCount":0,"edgeNodeIntersectionIds":[],)"
              R"("emptyAreaRatio":1,"excessiveDetourEdgeIds":[],"groupCount":0,"isolatedNodeIds":[],)"
              R"("longestEdge":null,"nodeContentIssueIds":[],"nodeCount":0,"overlappingEdgePairs":[],)"
              R"("overlappingNodes":[],"totalOverlapArea":0})");
}

TEST(LayoutMetrics, JsonKeepsTheFieldOrder) {
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 90, 45)}, {makeEdge("ab", "a", "b")});
    const Json json = toJson(computeLayoutMetrics(document, {}));
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"nodeCount",
                                              "edgeCount",
                                              "groupCount",
                                              "crossingsEstimate",
                                              "averageEdgeLength",
                                              "disconnectedComponents",
                                              "boundingBox",
                                              "canvasUtilization",
                                              "emptyAreaRatio",
                                              "overlappingNodes",
                                              "totalOverlapArea",
                                              "longestEdge",
                                              "averageNodeDegree",
                                              "isolatedNodeIds",
                                              "crowdedEdgeLabelIds",
                                              "edgeNodeIntersectionIds",
                                              "overlappingEdgePairs",
                                              "excessiveDetourEdgeIds",
                                              "nodeContentIssueIds",
                                              "aspectRatio"}));
    EXPECT_EQ(json["overlappingNodes"].dump(), R"([{"nodeIds":["a","b"],"overlapArea":4050.0}])");
    EXPECT_EQ(json["longestEdge"].dump(), R"({"edgeId":"ab","length":100.62})");
}

TEST(LayoutMetrics, SingleNode) {
    const LayoutMetrics m =
        computeLayoutMetrics(makeDocument({makeNode("a", 10, 20)}, {}, {makeGroup("g", {"a"})}), {});
    EXPECT_EQ(m.nodeCount, 1);
    EXPECT_EQ(m.groupCount, 1);
    EXPECT_EQ(m.boundingBox, (Box{10, 20, 180, 90}));
    EXPECT_EQ(m.canvasUtilization, 1);
    EXPECT_EQ(m.emptyAreaRatio, 0);
    EXPECT_EQ(m.aspectRatio, 2);
    EXPECT_EQ(m.disconnectedComponents, 1);
    EXPECT_EQ(m.isolatedNodeIds, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(m.longestEdge);
}

TEST(LayoutMetrics, NodeOverlapsAndCoveredArea) {
    struct Case {
        const char* name;
        std::vector<DiagramNode> nodes;
        std::vector<OverlappingNodePair> overlaps;
        double total;
        double utilization;
        double empty;
    };
    const Case cases[] = {
        {"boxes sharing an edge", {makeNode("a", 0, 0, 100, 100), makeNode("b", 100, 0, 100, 100)}, {}, 0, 1, 0},
        {"offset by (50, 50)",
         {makeNode("a", 0, 0, 100, 100), makeNode("b", 50, 50, 100, 100)},
         {{{"a", "b"}, 2500}},
         2500,
         0.78,
         0.22},  // 17500 of 22500
        {"three in a stack, every pair listed in order",
         {makeNode("a", 0, 0, 100, 100), makeNode("b", 10, 10, 100, 100), makeNode("c", 20, 20, 100, 100)},
         {{{"a", "b"}, 8100}, {{"a", "c"}, 6400}, {{"b", "c"}, 8100}},
         22600,
         0.96,
         0.04},  // 13800 of 14400
        {"a box inside another counts once",
         {makeNode("a", 0, 0, 100, 100), makeNode("b", 25, 25, 10, 10)},
         {{{"a", "b"}, 100}},
         100,
         1,
         0},
        {"far apart", {makeNode("a", 0, 0, 100, 100), makeNode("b", 300, 300, 100, 100)}, {}, 0, 0.13, 0.88},
        {"rounded areas",
         {makeNode("a", 0, 0, 10.333, 10), makeNode("b", 10, 0.001, 10, 10)},
         {{{"a", "b"}, 3.33}},
         3.33,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutMetrics m = computeLayoutMetrics(makeDocument(c.nodes), {});
        EXPECT_EQ(m.overlappingNodes, c.overlaps);
        EXPECT_EQ(m.totalOverlapArea, c.total);
        EXPECT_EQ(m.canvasUtilization, c.utilization);
        EXPECT_EQ(m.emptyAreaRatio, c.empty);
    }
}

TEST(LayoutMetrics, EdgesDegreesAndComponents) {
    auto free = makeFreeEdge("free", {0, 0}, {30, 40});
    auto half = makeEdge("half", "c", std::nullopt);
    half.targetPoint = Point{1000, 45};  // from c's centre (590, 45)
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 500, 0), makeNode("d", 0, 300)},
                     {makeEdge("ab", "a", "b"), makeEdge("loop", "b", "b"), free, half, makeEdge("ba", "b", "a")});
    const LayoutMetrics m = computeLayoutMetrics(document, {});
    EXPECT_EQ(m.edgeCount, 5);
    // Lengths 300, 0, 50, 410, 300.
    EXPECT_EQ(m.averageEdgeLength, 212);
    EXPECT_EQ(m.longestEdge, (LongestEdge{"half", 410}));
    // Degrees a 2, b 4 (the loop adds 2), c 1, d 0.
    EXPECT_EQ(m.averageNodeDegree, 1.75);
    EXPECT_EQ(m.isolatedNodeIds, (std::vector<std::string>{"d"}));
    EXPECT_EQ(m.disconnectedComponents, 3);  // {a, b}, {c}, {d}
}

TEST(LayoutMetrics, LongestEdgeTieGoesToTheFirst) {
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 600, 0)},
                                           {makeEdge("first", "a", "b"), makeEdge("second", "b", "c")});
    const LayoutMetrics m = computeLayoutMetrics(document, {});
    EXPECT_EQ(m.longestEdge, (LongestEdge{"first", 300}));
    EXPECT_EQ(m.disconnectedComponents, 1);
    EXPECT_TRUE(m.isolatedNodeIds.empty());
}

TEST(LayoutMetrics, RoutesThroughNodesAndDetours) {
    // a (0..180) and b (600..780) on a row, with c (300..400) between them.
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 600, 0), makeNode("c", 300, 0, 100, 90)},
                     {makeEdge("through", "a", "b"), makeEdge("graze", "a", "b"), makeEdge("own", "a", "c"),
                      makeEdge("detour", "a", "b"), makeFreeEdge("short", {0, 0}, {1, 1})});
    struct Case {
        const char* name;
        RenderedEdge edge;
        bool through;
        bool detour;
    };
    const Case cases[] = {
        {"through the middle of c", drawn("through", run({185, 45}, {595, 45}, 30)), true, false},
        {"grazing c's border", drawn("graze", run({185, 2.5}, {595, 2.5}, 30)), false, false},
        {"into its own target", drawn("own", run({185, 45}, {350, 45}, 30)), false, false},
        {"around and back", drawn("detour", {{0, 0}, {0, 100}, {50, 200}, {100, 100}, {100, 0}}), false, true},
        {"inside c only at the ends' two points (and far round)",
         drawn("through", {{350, 45}, {351, 45}, {500, 500}, {352, 45}, {353, 45}}), false, true},
        {"not a document edge", drawn("unknown", run({185, 45}, {595, 45}, 30)), false, false},
        {"ends coincide", drawn("short", {{5, 5}, {50, 500}, {5, 5}}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutMetrics m = computeLayoutMetrics(document, RenderedGeometry{{c.edge}, {}});
        EXPECT_EQ(m.edgeNodeIntersectionIds.size(), c.through ? 1u : 0u);
        EXPECT_EQ(m.excessiveDetourEdgeIds.size(), c.detour ? 1u : 0u);
    }
}

TEST(LayoutMetrics, Crossings) {
    const Document document = makeDocument({});
    RenderedGeometry geometry;
    geometry.edges = {
        drawn("h", run({0, 50}, {100, 50}, 20)),
        drawn("v", run({50, 0}, {50, 100}, 20)),
        // Crosses h twice and v once: still one pair each.
        drawn("zig", {{20, 0}, {20, 100}, {80, 100}, {80, 0}, {60, 0}}),
        // Runs along h on the same line: collinear overlap is no crossing.
        drawn("along", run({10, 50}, {90, 50}, 5)),
        // Starts on h: touching is no crossing.
        drawn("touch", {{30, 50}, {30, 70}, {30, 90}}),
    };
    // h×v, h×zig and along×zig cross. zig only touches v's end on y = 100,
    // along only touches v in one of its points, touch starts on h.
    EXPECT_EQ(computeLayoutMetrics(document, geometry).crossingsEstimate, 3);
    const auto pairs = computeConnectorPairMetrics(geometry);
    EXPECT_EQ(pairs.crossings, 3);
}

TEST(LayoutMetrics, OverlappingConnectors) {
    RenderedGeometry geometry;
    geometry.edges = {
        drawn("a", run({0, 0}, {100, 0}, 11)),
        drawn("b", run({0, 2}, {100, 2}, 11)),     // 2 below a along its whole length
        drawn("c", run({0, 50}, {100, 50}, 11)),   // far from both
        drawn("d", run({70, 3}, {200, 3}, 14)),    // meets a only at its end
        drawn("short", run({0, 1}, {100, 1}, 6)),  // only 2 points left to test
    };
    const LayoutMetrics m = computeLayoutMetrics(makeDocument({}), geometry);
    // a's inner points (x = 20..80) all lie near b and near "short", but
    // only x = 70 and 80 near d: too few. b likewise. "short" has too few
    // points of its own to be tested, but others are tested against it.
    EXPECT_EQ(m.overlappingEdgePairs,
              (std::vector<std::array<std::string, 2>>{{"a", "b"}, {"a", "short"}, {"b", "short"}}));
}

// Points near a run that crosses the tested connector count as well: here
// they tip the share over the limit. The tested connector "i" has 97 points
// to test, so 30 must lie near "j": 25 lie beside j's parallel stretch and
// 7 around the place where j crosses it.
TEST(LayoutMetrics, PointsNearACrossingRunCountTowardsRunningAlong) {
    auto path = [](std::initializer_list<Point> corners) {
        std::vector<Point> points;
        for (auto it = corners.begin(); it + 1 != corners.end(); ++it) {
            const Point from = *it;
            const Point to = *(it + 1);
            const int steps = static_cast<int>(std::abs(to.x - from.x) + std::abs(to.y - from.y));
            auto leg = run(from, to, steps + 1);
            points.insert(points.end(), leg.begin() + (points.empty() ? 0 : 1), leg.end());
        }
        return points;
    };
    const auto tested = run({0, 0}, {100, 0}, 101);
    RenderedGeometry geometry;
    geometry.edges = {drawn("i", tested), drawn("j", path({{10, 2}, {30, 2}, {30, 10}, {60, 10}, {60, -10}}))};
    EXPECT_EQ(computeLayoutMetrics(makeDocument({}), geometry).overlappingEdgePairs,
              (std::vector<std::array<std::string, 2>>{{"i", "j"}}));
    // Without the crossing, the stretch beside i alone is too short.
    geometry.edges[1] = drawn("j", path({{10, 2}, {30, 2}, {30, 10}, {60, 10}, {60, 5}}));
    EXPECT_TRUE(computeLayoutMetrics(makeDocument({}), geometry).overlappingEdgePairs.empty());
}

TEST(LayoutMetrics, OnlyTheEarlierConnectorsPointsAreTested) {
    RenderedGeometry geometry;
    // a is long and b covers a short stretch of it: few of a's points lie
    // near b, but all of b's would lie near a.
    geometry.edges = {drawn("a", run({0, 0}, {1000, 0}, 101)), drawn("b", run({0, 1}, {100, 1}, 11))};
    EXPECT_TRUE(computeLayoutMetrics(makeDocument({}), geometry).overlappingEdgePairs.empty());
    std::swap(geometry.edges[0], geometry.edges[1]);
    EXPECT_EQ(computeLayoutMetrics(makeDocument({}), geometry).overlappingEdgePairs,
              (std::vector<std::array<std::string, 2>>{{"b", "a"}}));
}

TEST(LayoutMetrics, CrowdedLabels) {
    const Document document = makeDocument(
        {makeNode("a", 0, 0), makeNode("b", 400, 0), makeNode("c", 200, 200)},
        {makeEdge("ab", "a", "b"), makeEdge("ac", "a", "c"), makeEdge("bc", "b", "c"), makeEdge("ba", "b", "a")});
    RenderedGeometry geometry;
    geometry.edges = {
        drawn("ab", {}, Box{250, 210, 40, 20}),     // over c, which is unrelated
        drawn("ac", {}, Box{210, 210, 20, 20}),     // over its own target c
        drawn("bc", {}, Box{600, 600, 20, 20}),     // alone
        drawn("ghost", {}, Box{605, 605, 20, 20}),  // not in the document, overlaps bc's label
        drawn("ba", {}, Box{0, 0, 10, 10}),         // over its own ends only
        drawn("later", {}, Box{612, 590, 5, 40}),   // overlaps bc and ghost
    };
    const LayoutMetrics m = computeLayoutMetrics(document, geometry);
    EXPECT_EQ(m.crowdedEdgeLabelIds, (std::vector<std::string>{"ab", "bc", "ghost", "later"}));
}

TEST(LayoutMetrics, ContentIssuesAreCopied) {
    RenderedGeometry geometry;
    geometry.nodeContentIssueIds = {"n2", "n1"};
    EXPECT_EQ(computeLayoutMetrics(makeDocument({}), geometry).nodeContentIssueIds,
              (std::vector<std::string>{"n2", "n1"}));
}

TEST(LayoutMetrics, BadGeometryNeverBreaksTheMeasurement) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Document document =
        makeDocument({makeNode("a", -1e300, 1e300), makeNode("b", 1e300, -1e300)}, {makeEdge("ab", "a", "b")});
    RenderedGeometry geometry;
    geometry.edges = {
        drawn("ab", {{nan, 0}, {inf, -inf}, {0, 0}, {nan, nan}, {1, 1}, {2, 2}, {3, 3}}, Box{nan, 0, 1, 1}),
        drawn("empty", {}),
        drawn("one", {{0, 0}}),
        drawn("same", {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, Box{0, 0, inf, 1}),
        drawn("far", {{-1e300, 0}, {1e300, 0}, {0, -1e300}, {0, 1e300}}),
    };
    const LayoutMetrics m = computeLayoutMetrics(document, geometry);
    EXPECT_EQ(m.nodeCount, 2);
    EXPECT_EQ(m.crossingsEstimate, 0);  // the far connector's products overflow
    EXPECT_TRUE(m.excessiveDetourEdgeIds.empty());
    EXPECT_EQ(m.crowdedEdgeLabelIds, (std::vector<std::string>{}));
    EXPECT_EQ(m.disconnectedComponents, 1);
}

}  // namespace
}  // namespace quillory
