// Each phase of the layered pipeline on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "operations/layout/ComponentPacking.h"
#include "operations/layout/CoordinateAssignment.h"
#include "operations/layout/CrossingReduction.h"
#include "operations/layout/CycleBreaking.h"
#include "operations/layout/LayeredGraph.h"
#include "operations/layout/Layering.h"

namespace quillory::layered {
namespace {

// Turns the flagged edges round and drops self-loops, which no reversal could make acyclic. The
// result may be shorter than the input, so its indices no longer match the reversed flags;
// splitLongEdges therefore gets the raw edges and not this list.
std::vector<LayoutEdge> acyclicEdges(const std::vector<LayoutEdge>& edges, const std::vector<bool>& reversed) {
    std::vector<LayoutEdge> result;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].source == edges[e].target) continue;
        result.push_back(reversed[e] ? LayoutEdge{edges[e].target, edges[e].source} : edges[e]);
    }
    return result;
}

// Removes nodes that have no incoming edge left, one after another, and checks that this reaches
// all n. Nodes on a cycle, or reached from one, keep an incoming edge and are missing from the
// count. Parallel edges are counted on both sides and cancel out.
bool isAcyclic(int n, const std::vector<LayoutEdge>& edges) {
    std::vector<int> in(static_cast<std::size_t>(n), 0);
    std::vector<std::vector<int>> out(static_cast<std::size_t>(n));
    for (const auto& e : edges) {
        out[static_cast<std::size_t>(e.source)].push_back(e.target);
        ++in[static_cast<std::size_t>(e.target)];
    }
    std::vector<int> ready;
    for (int v = 0; v < n; ++v)
        if (in[static_cast<std::size_t>(v)] == 0) ready.push_back(v);
    // The list grows while it is walked, so the loop goes by index and reads the size anew; a
    // range-based loop would break when push_back moves the storage.
    for (std::size_t i = 0; i < ready.size(); ++i)
        for (int w : out[static_cast<std::size_t>(ready[i])])
            if (--in[static_cast<std::size_t>(w)] == 0) ready.push_back(w);
    return static_cast<int>(ready.size()) == n;
}

// The result may hold self-loops, parallel edges and cycles, and n must be at least 1. The
// standard leaves the distribution's algorithm open, so another standard library may give other
// graphs for a seed; the tests that use this check properties and not fixed results.
std::vector<LayoutEdge> randomEdges(int n, int m, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> node(0, n - 1);
    std::vector<LayoutEdge> edges;
    for (int i = 0; i < m; ++i) edges.push_back({node(random), node(random)});
    return edges;
}

// One flag per edge, in the order of the edges. Both ways of choosing the edges to reverse are
// tested with this type.
struct CycleCase {
    const char* name;
    int nodeCount;
    std::vector<LayoutEdge> edges;
    std::vector<bool> reversed;
};

// The chain listed backwards shows that the order of the edges alone causes no reversal. With two
// edges 0 -> 1 against one 1 -> 0, turning the single one is cheaper, and a self-loop is not
// flagged at all.
TEST(CycleBreaking, ReversesOnlyWhatCyclesRequire) {
    const std::vector<CycleCase> cases = {
        {"chain", 3, {{0, 1}, {1, 2}}, {false, false}},
        {"chain listed backwards", 3, {{1, 2}, {0, 1}}, {false, false}},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {false, false, false, false}},
        {"self-loop stays", 2, {{0, 0}, {0, 1}}, {false, false}},
        {"two-node cycle reverses the later edge", 2, {{0, 1}, {1, 0}}, {false, true}},
        // All three nodes tie; the first in document order goes first.
        {"triangle follows document order", 3, {{0, 1}, {1, 2}, {2, 0}}, {false, false, true}},
        {"parallel edges stay together", 2, {{0, 1}, {0, 1}, {1, 0}}, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findReversedEdges(c.nodeCount, c.edges), c.reversed);
    }
}

// The graphs grow from 8 to 95 nodes with three edges per node, dense enough for many overlapping
// cycles. Self-loops are left out before the check, as acyclicEdges drops them.
TEST(CycleBreaking, LeavesRandomDigraphsAcyclic) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const int n = 5 + static_cast<int>(seed) * 3;
        const auto edges = randomEdges(n, n * 3, seed);
        const auto reversed = findReversedEdges(n, edges);
        EXPECT_TRUE(isAcyclic(n, acyclicEdges(edges, reversed)));
    }
}

// Here it matters which edge is turned, not just how few. In the last case the walk starts at 0,
// the one node without incoming edges, and goes 0 -> 1 -> 2; the edge 2 -> 1 then leads back to a
// node still on the path and is flagged, although 1 and 2 come first in the edge list.
TEST(CycleBreaking, LoopBacksAreTheEdgesAWalkFromTheStartMeetsAgain) {
    const std::vector<CycleCase> cases = {
        {"chain", 3, {{0, 1}, {1, 2}}, {false, false}},
        {"chain listed backwards", 3, {{1, 2}, {0, 1}}, {false, false}},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {false, false, false, false}},
        {"self-loop stays", 2, {{0, 0}, {0, 1}}, {false, false}},
        {"two-node cycle reverses the later edge", 2, {{0, 1}, {1, 0}}, {false, true}},
        {"parallel edges stay together", 2, {{0, 1}, {0, 1}, {1, 0}}, {false, false, true}},
        // The walk from the source 0 keeps the main path 0 1 2 3 and
        // reverses the retry 3 -> 1.
        {"a retry loops back, the main path stays",
         5,
         {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {2, 4}, {2, 4}, {3, 4}},
         {false, false, false, true, false, false, false}},
        // Node 2 has one edge more out than in: the walk from it reverses
        // only 1 -> 2, where one from 0 would reverse 2 -> 0 and 3 -> 0.
        {"without sources the walk starts where edges leave",
         4,
         {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}},
         {false, true, false, false, false}},
        {"a later source still walks from itself", 3, {{1, 2}, {2, 1}, {0, 1}}, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findLoopBacks(c.nodeCount, c.edges), c.reversed);
    }
}

// Uses the same seeds and sizes as the test of findReversedEdges, so both functions must break the
// cycles of the same graphs.
TEST(CycleBreaking, LoopBacksLeaveRandomDigraphsAcyclic) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const int n = 5 + static_cast<int>(seed) * 3;
        const auto edges = randomEdges(n, n * 3, seed);
        EXPECT_TRUE(isAcyclic(n, acyclicEdges(edges, findLoopBacks(n, edges))));
    }
}

// layers[v] is the layer expected for node v. The edges must be acyclic, as each has to lead to a
// higher layer.
struct LayerCase {
    const char* name;
    int nodeCount;
    std::vector<LayoutEdge> edges;
    std::vector<int> layers;
};

// What counts is the total length of the edges. For the late source, node 3 in layer 0 would give
// 1 + 1 + 2 = 4 and in layer 1 gives 3. A part that is not connected to the others has its own
// layer 0.
TEST(Layering, GivesShortestEdgesItCan) {
    const std::vector<LayerCase> cases = {
        {"chain", 3, {{0, 1}, {1, 2}}, {0, 1, 2}},
        {"shortcut spans the chain", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, {0, 1, 2, 3}},
        // A longest-path layering would put 3 in layer 0, two layers above its target.
        {"late source moves next to its target", 4, {{0, 1}, {1, 2}, {3, 2}}, {0, 1, 2, 1}},
        {"sink with one short and one long edge", 4, {{0, 1}, {1, 2}, {0, 3}}, {0, 1, 2, 1}},
        {"separate parts each start at 0", 4, {{0, 1}, {2, 3}}, {0, 1, 0, 1}},
        {"isolated node", 1, {}, {0}},
        {"no nodes", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assignLayers(c.nodeCount, c.edges), c.layers);
    }
}

TEST(Layering, KeepsEveryEdgeForwardOnRandomGraphs) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const int n = 10 + static_cast<int>(seed) * 5;
        const auto raw = randomEdges(n, n * 2, seed);
        // Layering needs acyclic input, so the cycles are broken first; the check below then runs
        // on the turned edges, for which forward is well defined.
        const auto edges = acyclicEdges(raw, findReversedEdges(n, raw));
        const auto layers = assignLayers(n, edges);
        ASSERT_EQ(layers.size(), static_cast<std::size_t>(n));
        // Strictly greater: two ends in one layer would fail as well. The size is asserted before
        // this, since these lines index by node.
        for (const auto& e : edges)
            EXPECT_GT(layers[static_cast<std::size_t>(e.target)], layers[static_cast<std::size_t>(e.source)]);
        // Layers count from 0, so no empty layers come before the first one.
        EXPECT_EQ(*std::min_element(layers.begin(), layers.end()), 0);
    }
}

// The default box is not square, which makes a mix-up of width and height show in the coordinates:
// 50 across the flow for Right, 100 for Down.
LayoutGraph graphOf(int n, std::vector<LayoutEdge> edges, Size size = {100, 50}) {
    return {std::vector<Size>(static_cast<std::size_t>(n), size), std::move(edges)};
}

TEST(LayeredGraph, SplitsLongEdgesIntoOneDummyPerLayer) {
    // 0 -> 1 -> 2 and the long edge 0 -> 2, listed first; 2 -> 0 comes back reversed.
    const auto graph = graphOf(3, {{0, 2}, {0, 1}, {1, 2}, {2, 0}, {1, 1}});
    // The flags run parallel to the graph's own edge list, self-loop included, so there are five
    // of them for five edges.
    const auto layered = splitLongEdges(graph, {0, 1, 2}, {false, false, false, true, false}, LayoutDirection::Right);
    ASSERT_EQ(layered.nodes.size(), 5u);  // two dummies: one per long edge
    // Dummies are numbered after the real nodes, in edge order: 3 belongs to edge 0 and 4 to edge
    // 3. They also follow the real node 1 within the layer.
    EXPECT_EQ(layered.layers[1], (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(layered.nodes[3].edge, 0);
    EXPECT_EQ(layered.nodes[4].edge, 3);
    EXPECT_TRUE(layered.nodes[3].isDummy());
    // Neighbours come in edge order, not in node order: edge 0 leads to dummy 3, edge 1 to node 1,
    // and the reversed edge 3 to dummy 4.
    EXPECT_EQ(std::vector<int>(layered.lower(0).begin(), layered.lower(0).end()), (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(std::vector<int>(layered.upper(2).begin(), layered.upper(2).end()), (std::vector<int>{3, 1, 4}));
    // The ends of a chain go by layer and not by the edge's direction, so for 2 -> 0 the upper end
    // is 0 and the lower end is 2.
    EXPECT_EQ(layered.chains[3].upper, 0);
    EXPECT_EQ(layered.chains[3].lower, 2);
    EXPECT_EQ(layered.chains[4].upper, -1);  // the self-loop takes no part
    // Node 1 has just 0 above and 2 below; the self-loop 1 -> 1 adds itself to neither side.
    EXPECT_TRUE(layered.lower(1).size() == 1 && layered.upper(1).size() == 1);
}

// The main size runs along the flow: the width 300 for Right, the height 70 for Down.
TEST(LayeredGraph, SizesFollowTheDirection) {
    const auto graph = graphOf(1, {}, {300, 70});
    EXPECT_EQ(splitLongEdges(graph, {0}, {}, LayoutDirection::Right).nodes[0].mainSize, 300);
    EXPECT_EQ(splitLongEdges(graph, {0}, {}, LayoutDirection::Down).nodes[0].mainSize, 70);
}

// Nodes 0 to upper - 1 form the first layer and the next lower nodes the second, so in
// twoLayers(3, 3, ...) the lower ones are 3, 4 and 5. Edges must lead from the first layer to the
// second; they then span one layer and need no dummies.
LayeredGraph twoLayers(int upper, int lower, const std::vector<LayoutEdge>& edges) {
    std::vector<int> layerOf(static_cast<std::size_t>(upper), 0);
    // Resizing fills in 1 for the added nodes only; the first ones keep their 0.
    layerOf.resize(static_cast<std::size_t>(upper + lower), 1);
    return splitLongEdges(graphOf(upper + lower, edges), layerOf, std::vector<bool>(edges.size(), false),
                          LayoutDirection::Right);
}

// Crossings are counted per pair of edges. Full reversal has three edges that all cross each
// other, hence 3, and a doubled edge crossed by one other counts 2. Edges that share an end do not
// cross there.
TEST(CrossingReduction, CountsCrossingsBetweenLayers) {
    struct Case {
        const char* name;
        std::vector<LayoutEdge> edges;
        std::int64_t crossings;
    };
    const std::vector<Case> cases = {
        {"parallel", {{0, 3}, {1, 4}, {2, 5}}, 0},
        {"one cross", {{0, 4}, {1, 3}}, 1},
        {"full reversal", {{0, 5}, {1, 4}, {2, 3}}, 3},
        {"shared ends do not cross", {{0, 3}, {0, 4}, {1, 4}}, 0},
        {"parallel edges cross together", {{0, 4}, {0, 4}, {1, 3}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countCrossings(twoLayers(3, 3, c.edges)), c.crossings);
    }
}

TEST(CrossingReduction, RemovesAvoidableCrossingsAndKeepsDocumentOrderOtherwise) {
    // Two independent pairs drawn crossed: 0 -> 4, 1 -> 3.
    auto crossed = twoLayers(3, 3, {{0, 4}, {1, 3}, {2, 5}});
    // Works in place and changes the order within the layers, which is why the count can be taken
    // again from the same object.
    reduceCrossings(crossed);
    EXPECT_EQ(countCrossings(crossed), 0);

    // No edge prefers any order: document order stays.
    auto free = twoLayers(3, 3, {{0, 3}, {1, 4}, {2, 5}});
    reduceCrossings(free);
    EXPECT_EQ(free.layers[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(free.layers[1], (std::vector<int>{3, 4, 5}));
    // Agrees with the two layers above: where no pair has changed places, there are no inversions
    // against the document order.
    EXPECT_EQ(countOrderInversions(free), 0);

    // 0 feeds 3, 4 and 5, so 3, 4 and 5 tie: they keep document order.
    auto fan = twoLayers(1, 3, {{0, 3}, {0, 1}, {0, 2}});
    // The edges name node 3 first, so node 0 lists its neighbours as 3, 1, 2. The result 1, 2, 3
    // shows that a tie is settled by node order and not by edge order.
    reduceCrossings(fan);
    EXPECT_EQ(fan.layers[1], (std::vector<int>{1, 2, 3}));
}

TEST(CrossingReduction, DocumentOrderStartMovesOnlyDummies) {
    // Real nodes drawn crossed stay as they are.
    auto crossed = twoLayers(3, 3, {{0, 4}, {1, 3}, {2, 5}});
    reduceCrossings(crossed, CrossingStart::DocumentOrder);
    EXPECT_EQ(crossed.layers[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(crossed.layers[1], (std::vector<int>{3, 4, 5}));
    // Swapping 3 and 4 would remove this crossing, so its staying shows that this start leaves
    // real nodes where they are.
    EXPECT_EQ(countCrossings(crossed), 1);

    // The long edge 0 -> 3 starts below 2 in the middle layer, crossing
    // 1 -> 2; its dummy moves up past 2.
    auto longEdge = splitLongEdges(graphOf(4, {{0, 3}, {1, 2}}), {0, 0, 1, 2}, {false, false}, LayoutDirection::Right);
    // Asserted before the call so that the test really starts from a crossing; otherwise the
    // result below could hold without any dummy having moved. Node 4 is the dummy of the long
    // edge, numbered after the four real nodes.
    ASSERT_EQ(longEdge.layers[1], (std::vector<int>{2, 4}));
    ASSERT_EQ(countCrossings(longEdge), 1);
    reduceCrossings(longEdge, CrossingStart::DocumentOrder);
    EXPECT_EQ(longEdge.layers[0], (std::vector<int>{0, 1}));
    EXPECT_EQ(longEdge.layers[1], (std::vector<int>{4, 2}));
    EXPECT_EQ(countCrossings(longEdge), 0);
}

// Random graphs may have crossings that no order removes, so the test asks only that the count
// does not grow. It also runs the phases in the order they depend on each other: break cycles,
// assign layers, split edges, reorder.
TEST(CrossingReduction, NeverEndsWorseThanTheDocumentOrder) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const int n = 30;
        const auto raw = randomEdges(n, 60, seed);
        const auto reversed = findReversedEdges(n, raw);
        const auto layers = assignLayers(n, acyclicEdges(raw, reversed));
        auto layered = splitLongEdges(graphOf(n, raw), layers, reversed, LayoutDirection::Right);
        const auto before = countCrossings(layered);
        const auto nodeCount = layered.nodes.size();
        reduceCrossings(layered);
        EXPECT_LE(countCrossings(layered), before);
        // A lost node could lower the number of crossings too, so the total over the layers is
        // compared with the number of nodes, dummies included.
        std::size_t placed = 0;
        for (const auto& layer : layered.layers) placed += layer.size();
        EXPECT_EQ(placed, nodeCount);
    }
}

TEST(CrossingReduction, UntanglesTreesListedInAnyOrder) {
    // Trees whose nodes and edges come in random order: barycentre sweeps
    // from document order left crossings in some of them.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const int n = 60;
        std::vector<int> label(static_cast<std::size_t>(n));
        // Shuffled labels part the node numbers from the depth in the tree; without them a parent
        // would have a smaller number than its children, and document order would already help.
        std::iota(label.begin(), label.end(), 0);
        std::shuffle(label.begin(), label.end(), random);
        std::vector<LayoutEdge> edges;
        for (int child = 1; child < n; ++child) {
            // Taking the parent from the nodes before the child gives a connected tree without
            // cycles. Such a tree can be drawn with edges one layer long and no crossings, so
            // exactly 0 may be demanded below.
            const int parent = std::uniform_int_distribution<int>(0, child - 1)(random);
            edges.push_back({label[static_cast<std::size_t>(parent)], label[static_cast<std::size_t>(child)]});
        }
        std::shuffle(edges.begin(), edges.end(), random);
        const auto reversed = findReversedEdges(n, edges);
        const auto layers = assignLayers(n, acyclicEdges(edges, reversed));
        const auto layered = splitLongEdges(graphOf(n, edges), layers, reversed, LayoutDirection::Right);
        for (const bool onlyDepthFirst : {false, true}) {
            SCOPED_TRACE(onlyDepthFirst ? "depth-first start" : "all starts");
            // Each run gets its own copy, since the reordering works in place and the second run
            // would otherwise start from the first one's result.
            auto ordered = layered;
            if (onlyDepthFirst)
                reduceCrossings(ordered, CrossingStart::DepthFirst);
            else
                reduceCrossings(ordered);
            EXPECT_EQ(countCrossings(ordered), 0);
        }
    }
}

TEST(CrossingReduction, EveryStartKeepsEachNodeOnceInItsOwnLayer) {
    struct Start {
        const char* name;
        CrossingStart start;
    };
    const Start starts[] = {{"real nodes first", CrossingStart::RealNodesFirst},
                            {"dummies first", CrossingStart::DummiesFirst},
                            {"document order", CrossingStart::DocumentOrder},
                            {"depth-first", CrossingStart::DepthFirst},
                            {"depth-first up", CrossingStart::DepthFirstUp},
                            {"depth-first up and down", CrossingStart::DepthFirstUpAndDown}};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Cycles, long edges and nodes no edge reaches.
        const int n = 40;
        // Edges use nodes 0 to 34 only, which leaves 35 to 39 without any; the later phases still
        // get the full n of 40.
        const auto raw = randomEdges(n - 5, 70, seed);
        const auto reversed = findReversedEdges(n, raw);
        const auto layers = assignLayers(n, acyclicEdges(raw, reversed));
        const auto layered = splitLongEdges(graphOf(n, raw), layers, reversed, LayoutDirection::Down);
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(start.name) + ", seed " + std::to_string(seed));
            auto ordered = layered;
            reduceCrossings(ordered, start.start);
            ASSERT_EQ(ordered.layers.size(), layered.layers.size());
            for (std::size_t l = 0; l < layered.layers.size(); ++l) {
                // Sorting both sides takes the order out of the comparison. What remains shows a
                // node that was lost, listed twice or put into another layer, which a comparison
                // of sizes would miss in part.
                auto before = layered.layers[l];
                auto after = ordered.layers[l];
                std::sort(before.begin(), before.end());
                std::sort(after.begin(), after.end());
                EXPECT_EQ(after, before) << "layer " << l;
            }
        }
    }
}

TEST(CoordinateAssignment, KeepsSpacingBoxToBoxAndBetweenLayers) {
    // Layer 0: a tall and a short node; layer 1: two nodes with a long edge's
    // dummy between them; layer 2: the long edge's end.
    LayoutGraph graph{{{80, 300}, {120, 40}, {50, 60}, {200, 90}, {60, 60}}, {{0, 2}, {1, 3}, {0, 4}}};
    const std::vector<int> layerOf{0, 0, 1, 1, 2};
    auto layered = splitLongEdges(graph, layerOf, {false, false, false}, LayoutDirection::Right);
    // Splitting puts the dummy 5 behind the real nodes, as 2, 3, 5. It is moved between them by
    // hand, because coordinates are assigned for the order given here.
    layered.layers[1] = {2, 5, 3};  // real, dummy, real
    for (const double spacing : {0.0, 7.5, 60.0, 1000.0}) {
        SCOPED_TRACE(spacing);
        const auto placement = assignCoordinates(layered, spacing, 2 * spacing);
        const auto box = [&](int v, bool low) {
            const auto& node = layered.nodes[static_cast<std::size_t>(v)];
            // The cross coordinate is a node's centre, so half its size leads to either side. With
            // the flow to the right this size is the height: node 0 reaches 150 to both sides of
            // its centre.
            return placement.cross[static_cast<std::size_t>(v)] + (low ? -1 : 1) * node.crossSize / 2;
        };
        // The distance is measured from box to box, so the tall node 0 must push node 1 further
        // away than a centre distance would. The small tolerance absorbs rounding.
        EXPECT_GE(box(1, true) - box(0, false), spacing - 1e-9);
        EXPECT_GE(box(3, true) - box(2, false), spacing - 1e-9);
        // A dummy has to lie between the boxes of its neighbours, but the full spacing is not
        // asked of it.
        EXPECT_LE(box(2, false), placement.cross[5]);
        EXPECT_LE(placement.cross[5], box(3, true));
        // The placement is shifted so that the lowest box side over all layers, not the lowest
        // centre, lies at 0.
        EXPECT_DOUBLE_EQ(std::min({box(0, true), box(1, true), box(2, true), box(3, true), box(4, true)}), 0);
        EXPECT_EQ(placement.layerStart[0], 0);
        // A layer is as deep as its deepest node: the larger of the widths 80 and 120.
        EXPECT_EQ(placement.layerSize[0], 120);
        // At least and not exactly, as the gap between layers may be wider than the layer spacing
        // passed in.
        for (std::size_t l = 1; l < 3; ++l)
            EXPECT_GE(placement.layerStart[l] - placement.layerStart[l - 1] - placement.layerSize[l - 1], 2 * spacing);
    }
}

TEST(CoordinateAssignment, StraightensAChain) {
    const auto graph = graphOf(3, {{0, 1}, {1, 2}});
    const auto layered = splitLongEdges(graph, {0, 1, 2}, {false, false}, LayoutDirection::Down);
    const auto placement = assignCoordinates(layered, 60, 100);
    // With the flow down, the cross axis is x, and boxes 100 wide that start at 0 have their
    // centres at 50. The rows step by the height 50 plus the layer spacing 100; the node spacing
    // 60 has no effect with one node per layer.
    EXPECT_EQ(placement.cross, (std::vector<double>{50, 50, 50}));
    EXPECT_EQ(placement.layerStart, (std::vector<double>{0, 150, 300}));
}

// The direction of an edge does not matter: 0 and 3 are joined through 5. Parts are ordered by
// their smallest node, and node 2 with nothing but a self-loop is a part of its own.
TEST(ComponentPacking, FindsPartsInDocumentOrder) {
    const auto parts = connectedComponents(graphOf(6, {{4, 1}, {2, 2}, {3, 5}, {5, 0}}));
    EXPECT_EQ(parts, (std::vector<std::vector<int>>{{0, 3, 5}, {1, 4}, {2}}));
}

TEST(ComponentPacking, PacksInRowsWithoutOverlap) {
    const std::vector<Size> sizes{{400, 300}, {100, 100}, {100, 100}, {100, 100}, {100, 100}, {50, 800}};
    const auto corners = packComponents(sizes, 20);
    EXPECT_EQ(corners[0], (Point{0, 0}));
    for (std::size_t i = 0; i < sizes.size(); ++i)
        for (std::size_t j = i + 1; j < sizes.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            // The gap along one axis, negative where the boxes overlap on it. Boxes 100 wide at x
            // 0 and 120 give max(20, -220) = 20, whichever of the two comes first.
            const double gapX =
                std::max(corners[j].x - corners[i].x - sizes[i].width, corners[i].x - corners[j].x - sizes[j].width);
            const double gapY =
                std::max(corners[j].y - corners[i].y - sizes[i].height, corners[i].y - corners[j].y - sizes[j].height);
            // One axis with enough distance suffices: boxes in one row may share their y range and
            // boxes in different rows their x range.
            EXPECT_GE(std::max(gapX, gapY), 20);
        }
    EXPECT_TRUE(packComponents({}, 20).empty());
}

}  // namespace
}  // namespace quillory::layered
