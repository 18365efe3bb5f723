/*
 * Runs the router on small hand-placed drawings and checks which sides a connector uses, whether
 * it keeps its step path, is led round nodes or is drawn as stored, and where its label sits.
 * Connectors name nodes by index, and routes come back in the order of the connectors. Where exact
 * points would tie a test to one of several good answers, shared helpers check soundness,
 * crossings and overlapping runs instead. The tests of moves feed an earlier result back in:
 * connectorsToReroute picks from it what a moved node touches, and rerouteConnectors redoes those
 * routes.
 */
#include "routing/ConnectorRouter.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "routing/RoutingTestSupport.h"

namespace quillory::routing {
namespace {

using testing::box;
using testing::link;

// Three nodes in a row, the middle one between the outer two.
RoutingInput row() { return {{box(0, 0), box(300, 0), box(600, 0)}, {}}; }

// The expected points come from stepRoute itself, called between the attachment points of the
// expected sides, so the router may not alter a step path that is already clear.
TEST(ConnectorRouter, CleanStepPathsAreKeptExactly) {
    struct Case {
        const char* name;
        RoutingInput input;
        Side source;
        Side target;
    };
    std::vector<Case> cases;
    cases.push_back({"neighbours in a row", {{box(0, 0), box(300, 0)}, {link(0, 1)}}, Side::Right, Side::Left});
    cases.push_back({"one below the other", {{box(0, 0), box(0, 200)}, {link(0, 1)}}, Side::Bottom, Side::Top});
    cases.push_back({"a lone diagonal", {{box(0, 0), box(400, 300)}, {link(0, 1)}}, Side::Right, Side::Left});
    // Stored sides that take the connector round a corner, with nothing in the way.
    RoutingInput corner{{box(0, 0), box(400, 300)}, {link(0, 1)}};
    // Without these the connector would go right to left, as the lone diagonal above does with the
    // same two boxes.
    corner.connectors[0].source.storedSide = Side::Bottom;
    corner.connectors[0].target.storedSide = Side::Left;
    cases.push_back({"stored sides round a corner", corner, Side::Bottom, Side::Left});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutingResult result = routeConnectors(c.input);
        ASSERT_EQ(result.routes.size(), 1u);
        const ConnectorRoute& route = result.routes[0];
        EXPECT_EQ(route.kind, RouteKind::Step);
        EXPECT_EQ(route.sourceSide, c.source);
        EXPECT_EQ(route.targetSide, c.target);
        const Box a = Box::of(c.input.nodes[0].position, c.input.nodes[0].size);
        const Box b = Box::of(c.input.nodes[1].position, c.input.nodes[1].size);
        EXPECT_EQ(route.points,
                  stepRoute(attachmentPoint(a, c.source), c.source, attachmentPoint(b, c.target), c.target).points);
        // No connector here has a label size, so there is no label to place.
        EXPECT_FALSE(route.labelCentre);
    }
}

// The plain path is blocked in these cases, so the kind has to be Routed. The exact way round is
// left open; only soundness and length are checked.
TEST(ConnectorRouter, RoutesAroundNodesInTheWay) {
    struct Case {
        const char* name;
        RoutingInput input;
    };
    std::vector<Case> cases;
    RoutingInput past = row();
    past.connectors = {link(0, 2)};
    cases.push_back({"past the middle of a row", past});
    RoutingInput stored = row();
    stored.connectors = {link(0, 2)};
    stored.connectors[0].source.storedSide = Side::Right;
    stored.connectors[0].target.storedSide = Side::Left;
    cases.push_back({"past the middle with stored sides", stored});
    // A layered drawing: the target lies far down the next column, with the
    // source's siblings below it; the unrouted sides run down through them.
    RoutingInput layered{{box(0, 0), box(0, 150), box(0, 300), box(0, 450), box(300, 600)}, {link(0, 4)}};
    cases.push_back({"far down the next column", layered});
    // The target behind the source: unrouted, the step path runs through both.
    RoutingInput behind{{box(300, 0), box(0, 40)}, {link(0, 1)}};
    behind.connectors[0].source.storedSide = Side::Right;
    behind.connectors[0].target.storedSide = Side::Left;
    cases.push_back({"target behind its source", behind});
    RoutingInput free{{box(0, 0), box(300, 0)}, {}};
    RouteConnector toPoint;
    toPoint.source.node = 0;
    // Level with the middle of both nodes, so a straight line from the first would run through the
    // second. The target has no node, so this point is where the connector ends.
    toPoint.target.point = {600, 45};
    free.connectors = {toPoint};
    cases.push_back({"to a free end past a node", free});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutingResult result = routeConnectors(c.input);
        ASSERT_EQ(result.routes.size(), 1u);
        EXPECT_EQ(result.routes[0].kind, RouteKind::Routed);
        testing::expectSoundRoutes(c.input, result);
        const auto& points = result.routes[0].points;
        // Measured between the ends the route really has, since the router may have chosen other
        // sides. Ends 410 apart allow a length of 1.8 * 410 + 80 = 818; the fixed 80 leaves room
        // for a detour when the ends are close together.
        const double direct = std::hypot(points.back().x - points.front().x, points.back().y - points.front().y);
        EXPECT_LE(polylineLength(points), 1.8 * direct + 80);
    }
}

TEST(ConnectorRouter, FarDownTheNextColumnLeavesTowardsIt) {
    // The first connector goes 300 across and 600 down, so by the centres alone it would leave at
    // the bottom, through the nodes below. Free to choose, the router has to take the sides that
    // face the gap between the columns.
    RoutingInput layered{{box(0, 0), box(0, 150), box(0, 300), box(0, 450), box(300, 600), box(300, 0)},
                         {link(0, 4), link(0, 5), link(1, 5)}};
    const RoutingResult result = routeConnectors(layered);
    EXPECT_EQ(result.routes[0].sourceSide, Side::Right);
    EXPECT_EQ(result.routes[0].targetSide, Side::Left);
    testing::expectSoundRoutes(layered, result);
}

TEST(ConnectorRouter, StraightBezierAndBentConnectorsAreDrawnAsStored) {
    RoutingInput input = row();
    input.connectors = {link(0, 2, LineType::Straight), link(0, 2, LineType::Bezier), link(0, 2)};
    // The control points alone make this one Fixed; its line type is the same default that gets
    // routed elsewhere.
    input.connectors[2].controlPoints = {{90, 200}, {690, 200}};
    const RoutingResult result = routeConnectors(input);
    ASSERT_EQ(result.routes.size(), 3u);
    for (const auto& route : result.routes) EXPECT_EQ(route.kind, RouteKind::Fixed);
    // The line stands 5 off both nodes: the first ends at x = 180 and the third begins at 600,
    // which gives 185 and 595. It runs straight through the middle node, as stored lines are not
    // led round anything.
    EXPECT_EQ(result.routes[0].points, (std::vector<Point>{{185, 45}, {595, 45}}));
    // The second and third are parallel: bottom to bottom, then top to top.
    EXPECT_EQ(result.routes[1].sourceSide, Side::Bottom);
    EXPECT_EQ(result.routes[1].targetSide, Side::Bottom);
    EXPECT_EQ(result.routes[2].sourceSide, Side::Top);
    // The stored bends are kept in order between the two top ends, even though they lie below the
    // nodes.
    EXPECT_EQ(result.routes[2].points, (std::vector<Point>{{90, -5}, {90, 200}, {690, 200}, {690, -5}}));
}

TEST(ConnectorRouter, SharedSidesSpreadPortsInTheOrderOfTheOtherEnds) {
    // One source, three targets in the next column: above, level, below.
    RoutingInput fan{{box(0, 200), box(400, 0), box(400, 200), box(400, 400)}, {link(0, 3), link(0, 1), link(0, 2)}};
    const RoutingResult result = routeConnectors(fan);
    testing::expectSoundRoutes(fan, result);
    for (const auto& route : result.routes) {
        // This includes the level target, whose plain path is free: sharing a side is enough to
        // have a connector routed.
        EXPECT_EQ(route.kind, RouteKind::Routed);
        EXPECT_EQ(route.sourceSide, Side::Right);
        EXPECT_EQ(route.targetSide, Side::Left);
    }
    // The route to the top target leaves highest, to the bottom one lowest.
    EXPECT_LT(result.routes[1].points.front().y, result.routes[2].points.front().y);
    EXPECT_LT(result.routes[2].points.front().y, result.routes[0].points.front().y);
    EXPECT_EQ(testing::crossingPairs(result), 0);
    // The small slack lets runs that are exactly kTrackSpacing apart pass in spite of rounding.
    EXPECT_EQ(testing::sharedRuns(result, kTrackSpacing - 1e-6), 0);
}

TEST(ConnectorRouter, ParallelConnectorsRunSideBySide) {
    struct Case {
        const char* name;
        std::vector<RouteConnector> connectors;
    };
    // By plainSides the second and third of a horizontal group would go bottom to bottom and top
    // to top. The router has to keep the whole group between the facing sides instead.
    const Case cases[] = {
        {"three the same way", {link(0, 1), link(0, 1), link(0, 1)}},
        {"request and response", {link(0, 1), link(1, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutingInput input{{box(0, 0), box(400, 60)}, c.connectors};
        const RoutingResult result = routeConnectors(input);
        testing::expectSoundRoutes(input, result);
        for (std::size_t i = 0; i < result.routes.size(); ++i) {
            const auto& route = result.routes[i];
            EXPECT_EQ(route.kind, RouteKind::Routed);
            // Between the facing sides, not round the bottom or top.
            const bool forward = c.connectors[i].source.node == 0u;
            EXPECT_EQ(route.sourceSide, forward ? Side::Right : Side::Left);
            EXPECT_EQ(route.targetSide, forward ? Side::Left : Side::Right);
        }
        EXPECT_EQ(testing::crossingPairs(result), 0);
        EXPECT_EQ(testing::sharedRuns(result, kTrackSpacing - 1e-6), 0);
    }
}

TEST(ConnectorRouter, TracksInASharedChannelAreApart) {
    // Two columns of three; every left node calls the right node of the
    // next row down, so all cross the one channel between the columns.
    RoutingInput input{{box(0, 0), box(0, 150), box(0, 300), box(400, 150), box(400, 300), box(400, 450)},
                       {link(0, 3), link(1, 4), link(2, 5), link(0, 4), link(1, 5)}};
    const RoutingResult result = routeConnectors(input);
    testing::expectSoundRoutes(input, result);
    // Only overlap is ruled out here; crossings are not counted.
    EXPECT_EQ(testing::sharedRuns(result, kTrackSpacing - 1e-6), 0);
}

// Both ends have the same centre, and the loop goes from the top back to the top without being led
// round its own node.
TEST(ConnectorRouter, SelfLoopsKeepTheirStepPath) {
    const RoutingInput input{{box(0, 0)}, {link(0, 0)}};
    const RoutingResult result = routeConnectors(input);
    EXPECT_EQ(result.routes[0].kind, RouteKind::Step);
    EXPECT_EQ(result.routes[0].sourceSide, Side::Top);
    EXPECT_EQ(result.routes[0].targetSide, Side::Top);
}

TEST(ConnectorRouter, LabelsSitOffNodesLabelsAndOtherLines) {
    // The plain label place of the long connector lies on the middle node.
    RoutingInput input = row();
    input.nodes.push_back(box(300, 300));
    // One connector past the middle node, one down from it and one short one beside the first, so
    // labels compete with nodes, with each other and with foreign lines.
    input.connectors = {link(0, 2), link(1, 3), link(0, 1)};
    for (auto& connector : input.connectors) connector.labelSize = Size{60, 23};
    const RoutingResult result = routeConnectors(input);
    std::vector<Box> chips;
    for (std::size_t c = 0; c < result.routes.size(); ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(result.routes[c].labelCentre);
        const Point centre = *result.routes[c].labelCentre;
        // The label's box is rebuilt from its centre with half of 60 by 23 on either side.
        const Box chip{centre.x - 30, centre.y - 11.5, centre.x + 30, centre.y + 11.5};
        for (const auto& node : input.nodes) EXPECT_FALSE(boxesOverlap(chip, Box::of(node.position, node.size)));
        // Checking against the labels seen so far covers each pair once.
        for (const Box& other : chips) EXPECT_FALSE(boxesOverlap(chip, other));
        for (std::size_t d = 0; d < result.routes.size(); ++d) {
            // A label may lie on its own line; only the others have to keep clear of it.
            if (d == c) continue;
            const auto& points = result.routes[d].points;
            for (std::size_t i = 1; i < points.size(); ++i)
                EXPECT_FALSE(segmentMeetsBox(points[i - 1], points[i], chip, true));
        }
        chips.push_back(chip);
    }
    // A chip of a clean step path stays where it always was.
    RoutingInput plain{{box(0, 0), box(300, 0)}, {link(0, 1)}};
    plain.connectors[0].labelSize = Size{40, 23};
    // Halfway between the facing sides: (180 + 300) / 2 = 240, at the nodes' middle height of 45.
    EXPECT_EQ(routeConnectors(plain).routes[0].labelCentre, (Point{240, 45}));
}

TEST(ConnectorRouter, PlainSidesFollowTheCentresAndTheParallelIndex) {
    struct Case {
        const char* name;
        RouteNode target;
        int index;
        Side source;
        Side targetSide;
    };
    // The larger distance between the centres decides between horizontal and vertical, and 100
    // against 100 goes to vertical. The index then moves later parallels off the facing sides: 1
    // takes bottom or right at both ends, 2 takes the top for a horizontal pair.
    const Case cases[] = {
        {"right of", box(300, 0), 0, Side::Right, Side::Left},
        {"left of", box(-300, 0), 0, Side::Left, Side::Right},
        {"below, a tie counts as vertical", box(100, 100), 0, Side::Bottom, Side::Top},
        {"above", box(0, -300), 0, Side::Top, Side::Bottom},
        {"second of a horizontal pair", box(300, 0), 1, Side::Bottom, Side::Bottom},
        {"third of a horizontal pair", box(300, 0), 2, Side::Top, Side::Top},
        {"second of a vertical pair", box(0, 300), 1, Side::Right, Side::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // There is just one connector in the input; its place among parallels is passed by hand,
        // so the index is tested apart from the counting.
        const RoutingInput input{{box(0, 0), c.target}, {link(0, 1)}};
        EXPECT_EQ(plainSides(input, 0, c.index), (std::pair{c.source, c.targetSide}));
    }
}

TEST(ConnectorRouter, AMoveReroutesWhatItTouches) {
    // Two pairs far apart; a third connector passes below the first pair.
    RoutingInput input{{box(0, 0), box(300, 0), box(2000, 0), box(2300, 0), box(0, 400), box(300, 400)},
                       {link(0, 1), link(2, 3), link(4, 5)}};
    // Routed before any move. The cases compare the moved input with this result, so it must not
    // be made anew from the moved nodes.
    const RoutingResult before = routeConnectors(input);
    struct Case {
        const char* name;
        std::size_t node;
        Point to;
        std::vector<std::size_t> expected;
    };
    // A connector of the moved node is expected in each case. At {150, 380} the node covers y from
    // 380 to 470 across the gap between x = 180 and 300, where the lower connector runs at about
    // 445, so that one is added.
    const Case cases[] = {
        {"a small move of an end", 0, {0, 20}, {0}},
        {"onto the lower connector", 3, {150, 380}, {1, 2}},
        {"into empty space", 3, {2300, 1000}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutingInput moved = input;
        // Taken from the unmoved input: the old place is needed as well, since routes that went
        // round the node there may now be shorter.
        const Box old = Box::of(input.nodes[c.node].position, input.nodes[c.node].size);
        moved.nodes[c.node].position = c.to;
        EXPECT_EQ(connectorsToReroute(moved, before, c.node, old), c.expected);
    }
}

TEST(ConnectorRouter, OddInputsRouteWithoutFailing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        RoutingInput input;
    };
    RouteConnector bothFree;
    bothFree.source.point = {0, 0};
    bothFree.target.point = {500, 300};
    bothFree.labelSize = Size{40, 23};
    RouteConnector toNowhere = link(0, 1);
    // Takes the node away from the target, so that its point, which is not a number, is what the
    // router gets to see.
    toNowhere.target.node.reset();
    toNowhere.target.point = {nan, 5};
    // Little is asked of these: one route per connector with at least one point, and no exception.
    // Whether the points make a useful drawing is not checked.
    const Case cases[] = {
        {"no nodes and no connectors", {}},
        {"a node at no number", {{box(nan, 0), box(300, 0), box(600, 0)}, {link(0, 2), link(1, 0)}}},
        {"an endless node", {{box(0, 0), RouteNode{{300, 0}, {inf, 90}}, box(600, 0)}, {link(0, 2)}}},
        {"far out", {{box(0, 0), box(1e12, 1e12), box(-1e12, 5)}, {link(0, 1), link(1, 2)}}},
        {"nodes on top of each other", {{box(0, 0), box(0, 0), box(10, 10)}, {link(0, 1), link(1, 2), link(2, 0)}}},
        {"zero-sized nodes", {{box(0, 0, 0, 0), box(300, 0, 0, 0)}, {link(0, 1)}}},
        {"both ends free", {{box(200, 100)}, {bothFree}}},
        {"a free end at no number", {{box(0, 0), box(300, 0)}, {toNowhere}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutingResult result = routeConnectors(c.input);
        EXPECT_EQ(result.routes.size(), c.input.connectors.size());
        for (const auto& route : result.routes) EXPECT_FALSE(route.points.empty());
    }
    // A node index out of range is a mistake by the caller and not an odd drawing, so it throws
    // instead of giving some route.
    const RoutingInput wrong{{box(0, 0)}, {link(0, 3)}};
    EXPECT_THROW(routeConnectors(wrong), std::out_of_range);
}

TEST(ConnectorRouter, RerouteChangesOnlyWhatAMoveTouches) {
    // A row of three with connectors round and between them, and a pair
    // far away; the middle node moves down onto the long connector's way.
    RoutingInput input{{box(0, 0), box(300, 0), box(600, 0), box(0, 300), box(300, 300), box(3000, 0), box(3300, 0)},
                       {link(0, 2), link(0, 1), link(3, 4), link(1, 4), link(5, 6)}};
    const RoutingResult before = routeConnectors(input);
    RoutingInput moved = input;
    const Box old = Box::of(input.nodes[1].position, input.nodes[1].size);
    // Now spans y from 150 to 240, between the two rows, with 60 left above the node at {300, 300}
    // that it is connected to.
    moved.nodes[1].position = {300, 150};
    const auto which = connectorsToReroute(moved, before, 1, old);
    // The far pair has nothing to do with the move, so finding its index in the list would mean
    // that too much is rerouted.
    EXPECT_EQ(std::find(which.begin(), which.end(), 4u), which.end());
    const RoutingResult after = rerouteConnectors(moved, before, which);
    testing::expectSoundRoutes(moved, after);
    for (std::size_t c = 0; c < input.connectors.size(); ++c) {
        SCOPED_TRACE(c);
        // Those not listed must come back point for point, or connectors would jump about while
        // some other node is dragged.
        if (std::find(which.begin(), which.end(), c) != which.end()) continue;
        EXPECT_EQ(after.routes[c].points, before.routes[c].points);
        EXPECT_EQ(after.routes[c].kind, before.routes[c].kind);
    }
    // Goes over the kept routes too: if the list had missed a connector that the moved node now
    // blocks, its old route would show up here. The helper gives -1 when no node is too close.
    for (std::size_t c = 0; c < after.routes.size(); ++c)
        EXPECT_EQ(testing::nodeTooClose(moved, c, after.routes[c], 3), -1) << c;
    // Rerouting everything is routing afresh.
    std::vector<std::size_t> all(input.connectors.size());
    for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
    const RoutingResult fresh = routeConnectors(moved);
    // With every index listed, nothing of the earlier result may show through, so the points have
    // to equal those of a fresh run.
    const RoutingResult everything = rerouteConnectors(moved, before, all);
    for (std::size_t c = 0; c < all.size(); ++c) EXPECT_EQ(everything.routes[c].points, fresh.routes[c].points);
}

}  // namespace
}  // namespace quillory::routing
