// Properties every layout must have, over many generated graphs, and the
// awkward inputs the editor admits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/operations/layout/SampleGraphs.h"
#include "operations/layout/Layout.h"
#include "tests/operations/layout/LayoutTestSupport.h"

namespace quillory {
namespace {

using testing::makeEdge;
using testing::makeNode;
using testing::straightCrossings;

// A stretch along one axis, with low at most high for boxes of non-negative size.
struct Interval {
    double low;
    double high;
};

// The axis the layers follow: x for Right, y for Down. crossExtent gives the other one, which lets
// the checks below serve both directions.
Interval mainExtent(const DiagramNode& node, LayoutDirection direction) {
    return direction == LayoutDirection::Right ? Interval{node.position.x, node.position.x + node.size.width}
                                               : Interval{node.position.y, node.position.y + node.size.height};
}

Interval crossExtent(const DiagramNode& node, LayoutDirection direction) {
    return direction == LayoutDirection::Right ? Interval{node.position.y, node.position.y + node.size.height}
                                               : Interval{node.position.x, node.position.x + node.size.width};
}

// Positive when the intervals are apart, zero when they touch, negative when they overlap,
// whichever comes first. [0, 180] and [280, 460] give 100; [0, 180] and [100, 280] give -80.
double gapBetween(Interval a, Interval b) { return std::max(b.low - a.high, a.low - b.high); }

// No two boxes overlap; boxes that share a stretch along the direction (a
// layer) are at least nodeSpacing apart across it; every edge of an acyclic
// graph points along the direction with at least layerSpacing between boxes.
void expectSoundLayout(const Document& laidOut, const LayoutOptions& options, bool acyclic) {
    // The fallbacks stand for the spacings the layout uses when an option is unset, so they have
    // to change along with those defaults.
    const double nodeSpacing = options.nodeSpacing.value_or(60);
    const double layerSpacing = options.layerSpacing.value_or(100);
    const double tolerance = 1e-6;
    const auto& nodes = laidOut.nodes;
    // Checked first because a node at infinity would have an infinite gap to its neighbours and
    // pass the distance checks.
    for (const auto& node : nodes) {
        ASSERT_TRUE(std::isfinite(node->position.x) && std::isfinite(node->position.y)) << node->id;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            const auto mainGap =
                gapBetween(mainExtent(*nodes[i], options.direction), mainExtent(*nodes[j], options.direction));
            const auto crossGap =
                gapBetween(crossExtent(*nodes[i], options.direction), crossExtent(*nodes[j], options.direction));
            // Two boxes overlap only if they do so on both axes, so one gap that is not negative
            // is enough.
            ASSERT_GE(std::max(mainGap, crossGap), -tolerance) << nodes[i]->id << " overlaps " << nodes[j]->id;
            // Layers that merely touch, as with a layer spacing of 0, have a main gap of about 0.
            // The tolerance keeps rounding from turning them into one layer.
            if (mainGap < -tolerance) {
                ASSERT_GE(crossGap, nodeSpacing - tolerance) << nodes[i]->id << " too close to " << nodes[j]->id;
            }
        }
    }
    // In a cycle at least one edge has to point backwards, so the direction check makes sense for
    // acyclic graphs alone.
    if (!acyclic) return;
    std::map<std::string, const DiagramNode*> byId;
    for (const auto& node : nodes) byId[node->id] = node.get();
    for (const auto& edge : laidOut.edges) {
        // Both ends are dereferenced unchecked: callers must pass edges attached to nodes of this
        // document at both ends.
        const auto& source = *byId.at(*edge->sourceNodeId);
        const auto& target = *byId.at(*edge->targetNodeId);
        if (&source == &target) continue;
        ASSERT_GE(mainExtent(target, options.direction).low - mainExtent(source, options.direction).high,
                  layerSpacing - tolerance)
            << edge->id << " does not point along the direction";
    }
}

struct Generated {
    Document document;
    LayoutOptions options;
    bool acyclic = false;
};

// Everything follows from the seed, in the order of the picks. Adding or moving a pick changes the
// graphs that existing seeds stand for.
Generated generate(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::vector<Size> sizes{{180, 90}, {1, 1}, {0.5, 3000}, {10000, 10000}, {120.25, 60.5}, {300, 120}};
    const std::vector<double> nodeSpacings{0, 0.5, 60, 1000};
    const std::vector<double> layerSpacings{0, 33.3, 100, 2000};
    Generated g;
    g.acyclic = seed % 2 == 0;
    const int n = pick(1, 60);
    // The second pick switches the first on or off: 4 and 0 give index 4, while 4 and 2 give 4 * 0
    // = 0. At least three nodes in four therefore get the plain 180 by 90 box.
    for (int i = 0; i < n; ++i)
        g.document.nodes.push_back(makeNode("n" + std::to_string(i), {static_cast<double>(pick(-500, 500)), 0},
                                            sizes[static_cast<std::size_t>(pick(0, 5)) * (pick(0, 3) == 0)]));
    const int m = pick(0, 3 * n);
    for (int e = 0; e < m; ++e) {
        int s = pick(0, n - 1);
        int t = pick(0, n - 1);
        // Without self-loops and with each edge running from the lower to the higher number, no
        // path can return to its start. A draw of 7 and 3 becomes n3 to n7; parallel edges remain
        // possible.
        if (g.acyclic && s == t) continue;
        if (g.acyclic && s > t) std::swap(s, t);
        g.document.edges.push_back(makeEdge("e" + std::to_string(e), "n" + std::to_string(s), "n" + std::to_string(t)));
    }
    g.options.direction = pick(0, 1) ? LayoutDirection::Right : LayoutDirection::Down;
    // About half the graphs leave each spacing unset, so the defaults are exercised too.
    if (pick(0, 1)) g.options.nodeSpacing = nodeSpacings[static_cast<std::size_t>(pick(0, 3))];
    if (pick(0, 1)) g.options.layerSpacing = layerSpacings[static_cast<std::size_t>(pick(0, 3))];
    return g;
}

TEST(LayoutProperties, HoldOnGeneratedGraphs) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto g = generate(seed);
        const Document laidOut = layoutDocument(g.document, g.options);
        // A failed ASSERT inside the helper leaves just the helper, so the repeat run below is
        // still compared for that seed.
        expectSoundLayout(laidOut, g.options, g.acyclic);
        const Document again = layoutDocument(g.document, g.options);
        for (std::size_t i = 0; i < laidOut.nodes.size(); ++i)
            ASSERT_EQ(laidOut.nodes[i]->position, again.nodes[i]->position);
    }
}

// Any forest (no cycles, at most one incoming edge per node) can be drawn
// without a crossing, whatever order its nodes and edges are listed in, and
// must be: org charts and file trees are read along their lines. So can a
// forest whose edges all point towards the roots ("reports to").
bench::SampleGraph pointedAt(bench::SampleGraph graph, bool towardsRoots) {
    // The graph was taken by value, so the caller's forest keeps its edges and can be used for
    // both orientations.
    if (towardsRoots)
        for (auto& edge : graph.edges) std::swap(edge.source, edge.target);
    return graph;
}

// The direction in options is overwritten, since both are tried. sound adds a check of every pair
// of boxes, 3,123,750 pairs for 2500 nodes, and treats the graph as acyclic.
void expectNoCrossings(const bench::SampleGraph& graph, bool sound, LayoutOptions options = {}) {
    for (const auto direction : {LayoutDirection::Right, LayoutDirection::Down}) {
        SCOPED_TRACE(direction == LayoutDirection::Right ? "RIGHT" : "DOWN");
        options.direction = direction;
        const Document laidOut = layoutDocument(bench::toDocument(graph), options);
        EXPECT_EQ(straightCrossings(laidOut), 0);
        if (sound) expectSoundLayout(laidOut, options, true);
    }
}

TEST(LayoutProperties, ForestsDrawWithoutCrossingsInAnyOrder) {
    struct Shape {
        const char* name;
        int rootEvery;  // about one node in this many starts a new tree
    };
    const Shape shapes[] = {
        {"pairs and isolated nodes", 2}, {"many small trees", 6}, {"a few trees", 40}, {"one tree", 1'000'000}};
    for (const auto& shape : shapes) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            // The counts jump around instead of growing with the seed: 55 for seed 1, 267 for seed
            // 5, 20 for seed 6. Over the twelve seeds they stay between 20 and 285.
            const int nodeCount = 2 + static_cast<int>(seed * 53 % 300);
            // Every third forest has some extreme node sizes and no spacing
            // at all, every third one wide spacing within layers only.
            LayoutOptions options;
            auto forest = bench::forestGraph(nodeCount, seed, shape.rootEvery);
            if (seed % 3 == 1) {
                options.nodeSpacing = 0;
                options.layerSpacing = 0;
                // The steps of 7 mix parity and divisibility by 3, so all four combinations occur:
                // node 3 is 10000 by 3000, node 10 is 0.5 by 1, node 17 is 10000 by 1 and node 24
                // is 0.5 by 3000.
                for (std::size_t i = 3; i < forest.nodes.size(); i += 7) {
                    forest.nodes[i].width = i % 2 ? 10000 : 0.5;
                    forest.nodes[i].height = i % 3 ? 1 : 3000;
                }
            } else if (seed % 3 == 2) {
                options.nodeSpacing = 1000;
                options.layerSpacing = 0.5;
            }
            for (const bool towardsRoots : {false, true}) {
                const auto graph = pointedAt(forest, towardsRoots);
                SCOPED_TRACE(std::string(shape.name) + ", " + graph.name + (towardsRoots ? ", towards the roots" : ""));
                expectNoCrossings(graph, true, options);
            }
        }
    }
}

// Larger forests take the paths for larger graphs: fewer starts, then the
// sweeps alone.
TEST(LayoutProperties, LargeForestsDrawWithoutCrossings) {
    for (const int nodeCount : {700, 2500}) {
        for (const bool towardsRoots : {false, true}) {
            const auto graph = pointedAt(bench::forestGraph(nodeCount, 7, 400), towardsRoots);
            SCOPED_TRACE(graph.name + (towardsRoots ? ", towards the roots" : ""));
            expectNoCrossings(graph, false);
        }
    }
}

// A kind that matches no branch yields an empty document, which passes expectSoundLayout with
// nothing to check. The names here and in the test below must therefore agree exactly.
Document awkward(const std::string& kind) {
    Document document;
    auto add = [&](int count, Size size = {180, 90}) {
        // Numbering starts at n0 on each call, so a second add to the same document would repeat
        // ids.
        for (int i = 0; i < count; ++i) document.nodes.push_back(makeNode("n" + std::to_string(i), {}, size));
    };
    auto link = [&](int s, int t) {
        document.edges.push_back(
            makeEdge("e" + std::to_string(document.edges.size()), "n" + std::to_string(s), "n" + std::to_string(t)));
    };
    if (kind == "self-loops only") {
        add(3);
        for (int i = 0; i < 3; ++i) link(i, i), link(i, i);
    } else if (kind == "parallel edges and two-node cycles") {
        add(4);
        for (int i = 0; i < 5; ++i) link(0, 1), link(1, 0), link(2, 3);
        link(3, 2);
    } else if (kind == "500 incoming edges") {
        add(501);
        for (int i = 1; i <= 500; ++i) link(i, 0);
    } else if (kind == "500 edges into one node from one node") {
        add(2);
        for (int i = 0; i < 500; ++i) link(0, 1);
    } else if (kind == "largest nodes") {
        add(30, {10000, 10000});
        // Each node gets an edge from i / 2 and sends one back to i / 3: node 6 has 3 to 6 and 6
        // to 2. Nodes 0 and 1 form a two-node cycle.
        for (int i = 1; i < 30; ++i) link(i / 2, i), link(i, i / 3);
    } else if (kind == "1000 nodes and 5000 edges") {
        add(1000);
        std::mt19937 random(5000);
        std::uniform_int_distribution<int> node(0, 999);
        // Both ends are drawn independently, so self-loops, parallel edges and cycles may all
        // occur; the fixed seed keeps the graph the same between runs.
        for (int e = 0; e < 5000; ++e) link(node(random), node(random));
    }
    return document;
}

TEST(LayoutProperties, AwkwardInputsLayOutSoundly) {
    for (const char* kind : {"self-loops only", "parallel edges and two-node cycles", "500 incoming edges",
                             "500 edges into one node from one node", "largest nodes", "1000 nodes and 5000 edges"}) {
        SCOPED_TRACE(kind);
        const Document document = awkward(kind);
        // The largest document once: it is slow without optimisation.
        const bool largest = document.nodes.size() == 1000;
        for (const auto direction : {LayoutDirection::Right, LayoutDirection::Down}) {
            if (largest && direction == LayoutDirection::Down) continue;
            LayoutOptions options;
            options.direction = direction;
            options.nodeSpacing = 1000;
            options.layerSpacing = 2000;
            // Acyclic is passed as false for every kind, since most contain cycles or self-loops;
            // overlap and spacing are still checked.
            expectSoundLayout(layoutDocument(document, options), options, false);
        }
    }
}

}  // namespace
}  // namespace quillory
