// Refinement of finished drawings, whose connectors run straight from node
// centre to node centre, and what it gives the whole pipeline.

#include "operations/layout/DrawingRefinement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "operations/layout/LayeredLayout.h"

namespace quillory::layered {
namespace {

constexpr double kLayerStep = 300;  // x of layer l is l * kLayerStep
constexpr double kSpacing = 40;

// A drawing laid out to the right: each node given as (layer, y of its top).
struct Fixture {
    LayoutGraph graph;
    std::vector<int> layerOf;
    std::vector<Point> corners;

    void node(int layer, double top, Size size = {100, 50}) {
        graph.nodeSizes.push_back(size);
        layerOf.push_back(layer);
        corners.push_back({layer * kLayerStep, top});
    }
    DrawingScore score() const { return scoreDrawing(graph, layerOf, LayoutDirection::Right, corners); }
    DrawingScore refined() {
        refineDrawing(graph, layerOf, LayoutDirection::Right, kSpacing, corners);
        return score();
    }
    double centre(int v) const {
        const auto i = static_cast<std::size_t>(v);
        return corners[i].y + graph.nodeSizes[i].height / 2;
    }
};

// Along the direction nothing moves; within a layer boxes stay kSpacing apart.
void expectSound(const Fixture& before, const Fixture& after) {
    for (std::size_t v = 0; v < after.corners.size(); ++v) EXPECT_EQ(after.corners[v].x, before.corners[v].x) << v;
    std::map<int, std::vector<std::size_t>> layers;
    for (std::size_t v = 0; v < after.corners.size(); ++v) layers[after.layerOf[v]].push_back(v);
    for (auto& [layer, members] : layers) {
        std::sort(members.begin(), members.end(),
                  [&](std::size_t a, std::size_t b) { return after.corners[a].y < after.corners[b].y; });
        for (std::size_t k = 1; k < members.size(); ++k) {
            const double gap = after.corners[members[k]].y -
                               (after.corners[members[k - 1]].y + after.graph.nodeSizes[members[k - 1]].height);
            EXPECT_GE(gap, kSpacing - 1e-9) << "layer " << layer;
        }
    }
}

TEST(DrawingRefinement, ScoresStraightConnectors) {
    struct Case {
        const char* name;
        std::vector<LayoutEdge> edges;
        DrawingScore score;
    };
    // 0 above 1 in layer 0, 3 above 2 in layer 1.
    const std::vector<Case> cases = {
        {"parallel lines", {{0, 3}, {1, 2}}, {0, 1}},
        {"crossed lines", {{0, 2}, {1, 3}}, {1, 1}},
        {"shared end", {{0, 2}, {0, 3}}, {0, 1}},
        {"self-loops cross nothing", {{0, 0}, {1, 1}, {0, 3}, {1, 2}}, {0, 1}},
        {"parallel edges cross together", {{0, 2}, {0, 2}, {1, 3}}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.node(0, 0);
        f.node(0, 100);
        f.node(1, 100);
        f.node(1, 0);
        f.graph.edges = c.edges;
        EXPECT_EQ(f.score(), c.score);
    }
}

TEST(DrawingRefinement, ExchangesNeighboursThatCross) {
    Fixture f;
    f.node(0, 0);
    f.node(0, 100, {100, 80});
    f.node(1, 0);
    f.node(1, 100);
    f.graph.edges = {{0, 3}, {1, 2}};
    ASSERT_EQ(f.score().crossings, 1);
    const Fixture before = f;
    EXPECT_EQ(f.refined().crossings, 0);
    expectSound(before, f);
    // The pair keeps the stretch it covered.
    const double top = std::min(f.corners[0].y, f.corners[1].y);
    const double bottom = std::max(f.corners[0].y + 50, f.corners[1].y + 80);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 180);
}

TEST(DrawingRefinement, PutsNeighboursIntoDocumentOrderWhereThatCostsNothing) {
    // 0 feeds both 1 and 2, drawn with 2 above 1.
    Fixture f;
    f.node(0, 50);
    f.node(1, 100);
    f.node(1, 0);
    f.graph.edges = {{0, 1}, {0, 2}};
    ASSERT_EQ(f.score(), (DrawingScore{0, 1}));
    EXPECT_EQ(f.refined(), (DrawingScore{0, 0}));
    EXPECT_LT(f.centre(1), f.centre(2));
}

TEST(DrawingRefinement, ExchangesInNeighbouringLayersTogether) {
    // Two chains 0 -> 2 and 1 -> 3, both drawn upside down: exchanging
    // either layer alone crosses them, exchanging both does not.
    Fixture f;
    f.node(0, 100);
    f.node(0, 0);
    f.node(1, 100);
    f.node(1, 0);
    f.graph.edges = {{0, 2}, {1, 3}};
    ASSERT_EQ(f.score(), (DrawingScore{0, 2}));
    const Fixture before = f;
    EXPECT_EQ(f.refined(), (DrawingScore{0, 0}));
    expectSound(before, f);
}

TEST(DrawingRefinement, SlidesALoneNodeOffALongLine) {
    // One node per layer, so nothing can be exchanged: the long line 0 -> 3
    // crosses 1 -> 2 until a node moves across.
    Fixture f;
    f.node(0, 200);
    f.node(1, 300);
    f.node(2, 0);
    f.node(3, 0);
    f.graph.edges = {{0, 3}, {1, 2}};
    ASSERT_EQ(f.score().crossings, 1);
    const Fixture before = f;
    EXPECT_EQ(f.refined().crossings, 0);
    expectSound(before, f);
}

TEST(DrawingRefinement, NeverWorsensGeneratedDrawings) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        Fixture f;
        const int layers = pick(2, 6);
        const int n = pick(layers, 40);
        std::vector<double> next(static_cast<std::size_t>(layers), 0);
        for (int v = 0; v < n; ++v) {
            const int layer = v < layers ? v : pick(0, layers - 1);
            const Size size{100, static_cast<double>(pick(0, 150))};
            auto& top = next[static_cast<std::size_t>(layer)];
            top += pick(0, 100);
            f.node(layer, top, size);
            top += size.height + kSpacing;
        }
        for (int e = pick(0, 3 * n); e > 0; --e) f.graph.edges.push_back({pick(0, n - 1), pick(0, n - 1)});
        const Fixture before = f;
        const DrawingScore start = f.score();
        EXPECT_LE(f.refined(), start);
        expectSound(before, f);
        Fixture again = before;
        again.refined();
        EXPECT_EQ(again.corners, f.corners);
    }
}

// Crossings and neighbours out of document order in a pipeline drawing to the
// right, layers found from the columns.
DrawingScore scorePipeline(const LayoutGraph& graph) {
    const auto corners = layoutGraph(graph, {});
    std::vector<double> columns;
    for (const auto& corner : corners) columns.push_back(corner.x);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<int> layerOf;
    for (const auto& corner : corners)
        layerOf.push_back(
            static_cast<int>(std::lower_bound(columns.begin(), columns.end(), corner.x) - columns.begin()));
    return scoreDrawing(graph, layerOf, LayoutDirection::Right, corners);
}

TEST(LayeredPipeline, KeepsDocumentOrderWithoutCrossingsOnLoopsAndParallelEdges) {
    // A feedback edge 4 -> 0 closes a long cycle; 5 and 6 form a two-node
    // cycle fed twice by 2; self-loops and parallel edges throughout. A
    // drawing without crossings keeps every layer in document order.
    LayoutGraph graph;
    graph.nodeSizes.assign(10, Size{180, 90});
    graph.nodeSizes[5] = {180, 140};
    graph.edges = {{0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 0}, {2, 5}, {2, 5},
                   {5, 6}, {6, 5}, {6, 7}, {7, 7}, {7, 8}, {2, 8}, {2, 8}, {8, 9}, {9, 9}, {0, 9}};
    EXPECT_EQ(scorePipeline(graph), (DrawingScore{0, 0}));
}

TEST(LayeredPipeline, DrawsAServiceArchitectureWithFewCrossings) {
    // Clients, a gateway and load balancer, services, stores and jobs; node
    // sizes vary. Sweeps over the layers alone left 26 straight-line
    // crossings here.
    const std::vector<Size> sizes = {{180, 90},  {180, 90}, {180, 90},  {180, 90},  {180, 90},  {180, 90},
                                     {240, 90},  {120, 60}, {180, 90},  {180, 90},  {180, 90},  {180, 90},
                                     {180, 90},  {180, 90}, {180, 90},  {180, 90},  {180, 90},  {180, 90},
                                     {300, 120}, {120, 60}, {180, 90},  {180, 90},  {180, 90},  {180, 90},
                                     {180, 90},  {180, 90}, {140, 100}, {140, 100}, {140, 100}, {140, 100}};
    LayoutGraph graph;
    graph.nodeSizes = sizes;
    graph.edges = {{0, 6},   {1, 6},   {2, 6},   {3, 6},   {4, 6},   {0, 5},   {1, 5},   {5, 21},  {6, 7},   {7, 8},
                   {7, 9},   {7, 10},  {7, 11},  {7, 12},  {7, 13},  {7, 15},  {7, 16},  {4, 17},  {6, 8},   {8, 19},
                   {8, 26},  {9, 26},  {9, 19},  {10, 27}, {10, 18}, {10, 12}, {10, 15}, {11, 28}, {11, 22}, {11, 21},
                   {12, 18}, {12, 27}, {13, 22}, {13, 19}, {14, 20}, {15, 28}, {15, 18}, {16, 18}, {16, 27}, {17, 29},
                   {18, 14}, {18, 25}, {18, 17}, {20, 23}, {20, 24}, {25, 29}, {24, 29}, {25, 22}, {23, 21}};
    EXPECT_LE(scorePipeline(graph).crossings, 12);
}

}  // namespace
}  // namespace quillory::layered
