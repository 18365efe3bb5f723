// Routes of laid-out drawings: whatever the graph, every routed connector
// keeps clear of every node and off the lines of unrelated connectors, and
// the drawing routes the same twice.

#include <gtest/gtest.h>

#include <random>

#include "operations/layout/Layout.h"
#include "routing/ConnectorRouter.h"
#include "routing/DocumentRouting.h"
#include "routing/RoutingTestSupport.h"

namespace quillory::routing {
namespace {

// A seeded graph: mostly edges to the next few nodes, some back, some far.
Document graph(int nodes, int edges, unsigned seed) {
    // The standard fixes the sequence of mt19937 for a seed, and plain remainders are used instead
    // of library distributions, whose results may differ between implementations. The same
    // arguments therefore give the same graph, as long as the order of the draws stays as it is.
    std::mt19937 random(seed);
    Document document;
    for (int i = 0; i < nodes; ++i) {
        auto node = std::make_shared<DiagramNode>();
        node->id = "n" + std::to_string(i);
        node->size = random() % 5 == 0 ? Size{240, 120} : Size{180, 90};
        document.nodes.push_back(std::move(node));
    }
    for (int e = 0; e < edges; ++e) {
        const int from = static_cast<int>(random() % static_cast<unsigned>(nodes));
        const int roll = static_cast<int>(random() % 10);
        // Seven rolls in ten lead one to three nodes ahead, the others to a node picked from the
        // whole graph.
        int to = roll < 7 ? from + 1 + static_cast<int>(random() % 3)
                          : static_cast<int>(random() % static_cast<unsigned>(nodes));
        // Targets past the end fall back to the last node. With 30 nodes, an edge from 28 that
        // draws 31 goes to 29, while one from 29 becomes a self-loop and is skipped, so a graph
        // can have fewer edges than asked for and gaps in its edge ids.
        to = std::min(to, nodes - 1);
        if (to == from) continue;
        auto edge = std::make_shared<DiagramEdge>();
        edge->id = "e" + std::to_string(e);
        edge->sourceNodeId = "n" + std::to_string(from);
        edge->targetNodeId = "n" + std::to_string(to);
        if (e % 3 == 0) edge->label = "label";
        document.edges.push_back(std::move(edge));
    }
    return document;
}

TEST(LaidOutRouting, EveryRouteKeepsClearOfEveryNode) {
    for (const unsigned seed : {1u, 2u, 3u, 4u})
        for (const auto direction : {LayoutDirection::Right, LayoutDirection::Down}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (direction == LayoutDirection::Right ? " right" : " down"));
            LayoutOptions options;
            options.direction = direction;
            const Document laidOut = layoutDocument(graph(30, 45, seed), options);
            // The callback answers with one fixed label size whatever the edge, so the test needs
            // no font measurement.
            const DocumentRouting routing = routingInput(laidOut, [](const DiagramEdge&) {
                return std::optional<Size>(Size{50, 23});
            });
            const RoutingResult result = routeConnectors(routing.input);
            testing::expectSoundRoutes(routing.input, result);
            // expectSoundRoutes passes over routes whose kind is not Routed. This loop holds every
            // route, of whatever kind, to a smaller clearance of 3.
            for (std::size_t c = 0; c < result.routes.size(); ++c)
                EXPECT_EQ(testing::nodeTooClose(routing.input, c, result.routes[c], 3), -1) << c;
            // Routing the same input again must give exactly equal points and label places, with
            // no tolerance.
            const RoutingResult again = routeConnectors(routing.input);
            for (std::size_t c = 0; c < result.routes.size(); ++c) {
                EXPECT_EQ(again.routes[c].points, result.routes[c].points);
                EXPECT_EQ(again.routes[c].labelCentre, result.routes[c].labelCentre);
            }
        }
}

TEST(LaidOutRouting, UnrelatedConnectorsRunOnLinesOfTheirOwn) {
    for (const unsigned seed : {1u, 2u, 3u, 4u})
        for (const auto direction : {LayoutDirection::Right, LayoutDirection::Down}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (direction == LayoutDirection::Right ? " right" : " down"));
            LayoutOptions options;
            options.direction = direction;
            const Document laidOut = layoutDocument(graph(60, 80, seed), options);
            // The input is also handed to sharedRuns below, which needs the end nodes to leave out
            // pairs of connectors that share one.
            const DocumentRouting routing = routingInput(laidOut);
            // Within 3 units of each other for more than 10 units, two lines read as one.
            EXPECT_EQ(testing::sharedRuns(routeConnectors(routing.input), 3, 10, &routing.input), 0);
        }
}

// Edges that cannot be drawn are dropped, and edgeIndex maps each remaining connector back to its
// place in the document. Edges 2 and 3 go, for an unknown handle and a missing node, so connector
// 2 is document edge 4.
TEST(LaidOutRouting, DocumentsGiveOneConnectorPerDrawnEdge) {
    // With no edges asked for, this gives just the nodes n0, n1 and n2.
    Document document = graph(3, 0, 1);
    const auto add = [&](const char* id, std::optional<std::string> source, std::optional<std::string> target,
                         std::optional<std::string> sourceHandle) {
        auto edge = std::make_shared<DiagramEdge>();
        edge->id = id;
        edge->sourceNodeId = std::move(source);
        edge->targetNodeId = std::move(target);
        edge->sourceHandle = std::move(sourceHandle);
        document.edges.push_back(std::move(edge));
    };
    add("plain", "n0", "n1", std::nullopt);
    add("old handle name", "n0", "n2", "left-source");
    add("no such side", "n0", "n2", "middle");
    add("no such node", "n0", "zz", std::nullopt);
    // This edge starts at a bare point instead of a node, so its connector must have an empty
    // source node and carry the point.
    auto free = std::make_shared<DiagramEdge>();
    free->id = "free";
    free->sourcePoint = Point{5, 6};
    free->targetNodeId = "n1";
    document.edges.push_back(free);
    const DocumentRouting routing = routingInput(document);
    EXPECT_EQ(routing.edgeIndex, (std::vector<std::size_t>{0, 1, 4}));
    ASSERT_EQ(routing.input.connectors.size(), 3u);
    EXPECT_EQ(routing.input.connectors[1].source.storedSide, Side::Left);
    EXPECT_FALSE(routing.input.connectors[2].source.node);
    EXPECT_EQ(routing.input.connectors[2].source.point, (Point{5, 6}));
}

}  // namespace
}  // namespace quillory::routing
