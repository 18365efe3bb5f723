/*
 * Builds routing input from plain numbers and judges the routes by geometry alone.
 * expectSoundRoutes reports through gtest itself, with nodeTooClose and describe to find and
 * explain a failure, while sharedRuns and crossingPairs return counts for the caller to judge.
 * Routes and connectors are matched by index, so a result must be checked with the input it came
 * from.
 */
#pragma once

// Small drawings for the router's tests: nodes as boxes, connectors between
// node indices, and checks of what a good route must never do.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "routing/ConnectorRouter.h"

namespace quillory::routing::testing {

inline RouteNode box(double x, double y, double width = 180, double height = 90) { return {{x, y}, {width, height}}; }

inline RouteConnector link(std::size_t source, std::size_t target, LineType lineType = LineType::SmoothStep) {
    RouteConnector connector;
    connector.source.node = source;
    connector.target.node = target;
    connector.lineType = lineType;
    return connector;
}

// A segment of no length passes as well, since both differences are zero.
inline bool axisParallel(Point a, Point b) { return std::abs(a.x - b.x) < 1e-9 || std::abs(a.y - b.y) < 1e-9; }

// The index of the first node other than the connector's ends that a route
// comes nearer than `margin` to (inside its box grown by the margin), or -1.
inline int nodeTooClose(const RoutingInput& input, std::size_t c, const ConnectorRoute& route, double margin) {
    const auto& connector = input.connectors[c];
    const auto& points = route.points;
    for (std::size_t b = 0; b < input.nodes.size(); ++b) {
        // A free end holds no node and equals no index, so it exempts nothing.
        if (connector.source.node == b || connector.target.node == b) continue;
        // The box grows by slightly less than the margin, so a route running exactly at the margin
        // passes in spite of rounding. A margin of 3 grows it by 2.999999.
        const Box grown = Box::of(input.nodes[b].position, input.nodes[b].size).inflated(margin - 1e-6);
        for (std::size_t i = 1; i < points.size(); ++i)
            if (segmentMeetsBox(points[i - 1], points[i], grown, true)) return static_cast<int>(b);
    }
    return -1;
}

inline std::string describe(const RoutingInput& input, const ConnectorRoute& route) {
    std::string text = "route";
    for (const Point p : route.points) text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    text += "; nodes";
    for (const auto& node : input.nodes)
        text += " [" + std::to_string(node.position.x) + " " + std::to_string(node.position.y) + " " +
                std::to_string(node.size.width) + " " + std::to_string(node.size.height) + "]";
    return text;
}

// Checks every routed connector: orthogonal, from its source end on its
// source side to its target end on its target side, leaving and entering
// through those sides, clear of every other node by the margin and of its
// own nodes' boxes.
inline void expectSoundRoutes(const RoutingInput& input, const RoutingResult& result) {
    // The loop uses one index for both lists, so it must not start unless their sizes agree.
    ASSERT_EQ(result.routes.size(), input.connectors.size());
    for (std::size_t c = 0; c < result.routes.size(); ++c) {
        SCOPED_TRACE("connector " + std::to_string(c));
        const ConnectorRoute& route = result.routes[c];
        if (route.kind != RouteKind::Routed) continue;
        const auto& points = route.points;
        // The end checks below read points[1] and the last point but one, which need at least two
        // points.
        ASSERT_GE(points.size(), 2u);
        for (std::size_t i = 1; i < points.size(); ++i) EXPECT_TRUE(axisParallel(points[i - 1], points[i])) << i;
        EXPECT_EQ(nodeTooClose(input, c, route, kNodeMargin), -1) << describe(input, route);
        const auto& connector = input.connectors[c];
        for (const bool source : {true, false}) {
            const RouteEnd& end = source ? connector.source : connector.target;
            if (!end.node) continue;
            const Box own = Box::of(input.nodes[*end.node].position, input.nodes[*end.node].size);
            const Side side = source ? route.sourceSide : route.targetSide;
            const Point at = source ? points.front() : points.back();
            // The neighbour of the end point along the route; for the target this is the point
            // before the last, so both ends are judged as if leaving their node.
            const Point next = source ? points[1] : points[points.size() - 2];
            const Point o = outward(side);
            // On the handle's outer edge, within the side, and leaving outwards.
            const Point middle = attachmentPoint(own, side);
            if (isHorizontal(side)) {
                EXPECT_DOUBLE_EQ(at.x, middle.x);
                EXPECT_GE(at.y, own.top);
                EXPECT_LE(at.y, own.bottom);
            } else {
                EXPECT_DOUBLE_EQ(at.y, middle.y);
                EXPECT_GE(at.x, own.left);
                EXPECT_LE(at.x, own.right);
            }
            // The dot product is positive only if the first step goes the way the side faces. With
            // an outward direction of (1, 0), a step from x 180 to 200 gives 20, while a step
            // along the side or of no length gives 0 and fails.
            EXPECT_GT((next.x - at.x) * o.x + (next.y - at.y) * o.y, 0) << (source ? "source" : "target");
            // nodeTooClose skips the connector's own nodes, so they are checked here, without a
            // margin because the route has to begin at them. Touching the border is allowed,
            // passing through the interior is not.
            for (std::size_t i = 1; i < points.size(); ++i)
                EXPECT_FALSE(segmentMeetsBox(points[i - 1], points[i], own, true));
        }
    }
}

// Pairs of connectors with parallel segments nearer than `reach` that
// overlap along by more than `least`; with `input`, only pairs without a
// common end node.
inline int sharedRuns(const RoutingResult& result, double reach = 3, double least = 1,
                      const RoutingInput* input = nullptr) {
    // Without an input no pair counts as related, so all pairs are compared. Free ends have no
    // node and never make two connectors related.
    const auto related = [&](std::size_t a, std::size_t b) {
        if (!input) return false;
        const auto& x = input->connectors[a];
        const auto& y = input->connectors[b];
        for (const auto& one : {x.source.node, x.target.node})
            for (const auto& other : {y.source.node, y.target.node})
                if (one && other && *one == *other) return true;
        return false;
    };
    int pairs = 0;
    for (std::size_t a = 0; a < result.routes.size(); ++a)
        for (std::size_t b = a + 1; b < result.routes.size(); ++b) {
            if (related(a, b)) continue;
            const auto& p = result.routes[a].points;
            const auto& q = result.routes[b].points;
            bool shared = false;
            for (std::size_t i = 1; i < p.size() && !shared; ++i)
                for (std::size_t j = 1; j < q.size() && !shared; ++j) {
                    // A segment of no length is both horizontal and vertical. The conditions below
                    // ask for exactly one of the two, which rules such segments out and keeps the
                    // second check from overwriting the first.
                    const bool ph = std::abs(p[i - 1].y - p[i].y) < 1e-9;
                    const bool qh = std::abs(q[j - 1].y - q[j].y) < 1e-9;
                    const bool pv = std::abs(p[i - 1].x - p[i].x) < 1e-9;
                    const bool qv = std::abs(q[j - 1].x - q[j].x) < 1e-9;
                    // The overlap is the smaller of the right ends minus the larger of the left
                    // ends. Runs over x 0 to 100 and 60 to 200 share 100 - 60 = 40; runs that lie
                    // apart give a negative number. A distance of exactly `reach` still counts as
                    // near.
                    if (ph && qh && !pv && !qv && std::abs(p[i].y - q[j].y) <= reach)
                        shared = std::min(std::max(p[i - 1].x, p[i].x), std::max(q[j - 1].x, q[j].x)) -
                                     std::max(std::min(p[i - 1].x, p[i].x), std::min(q[j - 1].x, q[j].x)) >
                                 least;
                    if (pv && qv && !ph && !qh && std::abs(p[i].x - q[j].x) <= reach)
                        shared = std::min(std::max(p[i - 1].y, p[i].y), std::max(q[j - 1].y, q[j].y)) -
                                     std::max(std::min(p[i - 1].y, p[i].y), std::min(q[j - 1].y, q[j].y)) >
                                 least;
                }
            // A pair counts once, however many stretches it shares, as both loops stop at the
            // first.
            if (shared) ++pairs;
        }
    return pairs;
}

inline int crossingPairs(const RoutingResult& result) {
    // The sign tells on which side of the line from p to q the point r lies, and zero means on the
    // line.
    const auto cross = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    int pairs = 0;
    for (std::size_t a = 0; a < result.routes.size(); ++a)
        for (std::size_t b = a + 1; b < result.routes.size(); ++b) {
            const auto& p = result.routes[a].points;
            const auto& q = result.routes[b].points;
            // Two segments cross when each has its ends on opposite sides of the other, which
            // makes both products negative. For (0, 0) to (10, 0) and (5, -5) to (5, 5) each
            // product is -50 times 50. Segments that only touch, or lie on one line, give a zero
            // and do not count.
            bool crossed = false;
            for (std::size_t i = 1; i < p.size() && !crossed; ++i)
                for (std::size_t j = 1; j < q.size() && !crossed; ++j)
                    crossed = cross(p[i - 1], p[i], q[j - 1]) * cross(p[i - 1], p[i], q[j]) < 0 &&
                              cross(q[j - 1], q[j], p[i - 1]) * cross(q[j - 1], q[j], p[i]) < 0;
            if (crossed) ++pairs;
        }
    return pairs;
}

}  // namespace quillory::routing::testing
