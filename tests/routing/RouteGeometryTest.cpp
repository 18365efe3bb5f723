/*
 * Checks the geometry helpers under the router: the plain step route against the canvas's own
 * path, the test of a segment against a box, and the simplifying of polylines. The first
 * comparison also relies on simplifyPolyline, so a failure there can show up in both tests.
 */
#include "routing/RouteGeometry.h"

#include <gtest/gtest.h>

#include "canvas/model/ConnectorPath.h"

namespace quillory::routing {
namespace {

constexpr Side kAll[] = {Side::Top, Side::Right, Side::Bottom, Side::Left};

HandleSide canvasSide(Side side) {
    switch (side) {
        case Side::Top: return HandleSide::Top;
        case Side::Right: return HandleSide::Right;
        case Side::Bottom: return HandleSide::Bottom;
        case Side::Left: return HandleSide::Left;
    }
    // Every named side returns above; this covers a value outside the enumeration, so that control
    // cannot run off the end of the function.
    return HandleSide::Top;
}

// The router's plain route is the canvas's step path: same corners, same
// label place, for every pair of sides and ends near, far, level and behind.
TEST(RouteGeometry, StepRouteIsTheCanvasStepPath) {
    // With the source fixed at (0, 0), these eight targets and sixteen pairs of sides give 128
    // combinations, including one where both ends coincide.
    const Point targets[] = {{300, 0}, {300, 200}, {-300, 120}, {10, 15}, {0, -250}, {15, 0}, {0, 0}, {-40, 300}};
    for (const Point target : targets)
        for (const Side s : kAll)
            for (const Side t : kAll) {
                SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y) + " sides " +
                             std::to_string(static_cast<int>(s)) + std::to_string(static_cast<int>(t)));
                const StepRoute route = stepRoute({0, 0}, s, target, t);
                const RoutedPath drawn = stepPath({{0, 0}, canvasSide(s)}, {target, canvasSide(t)});
                // The canvas path is turned into text and its corners read back. Both sides are
                // simplified so that repeated or in-line points do not count as a difference.
                EXPECT_EQ(simplifyPolyline(route.points), simplifyPolyline(stepCorners(pathText(drawn.path))));
                EXPECT_EQ(route.label, drawn.labelPoint);
            }
}

TEST(RouteGeometry, SegmentsMeetBoxesByInteriorOrBorder) {
    const Box b{0, 0, 100, 50};
    struct Case {
        const char* name;
        Point a;
        Point c;
        bool open;
        bool border;
    };
    // The corner case runs through (0, 0) exactly, so it meets the border but never the interior.
    const Case cases[] = {
        {"through the middle", {-10, 25}, {110, 25}, true, true},
        {"along the top border", {-10, 0}, {110, 0}, false, true},
        {"ending on the left border", {-10, 25}, {0, 25}, false, true},
        {"outside", {-10, -5}, {110, -5}, false, false},
        {"a corner only", {-10, 10}, {10, -10}, false, true},
        {"inside entirely", {10, 10}, {20, 20}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentMeetsBox(c.a, c.c, b, true), c.open);
        EXPECT_EQ(segmentMeetsBox(c.a, c.c, b, false), c.border);
    }
}

TEST(RouteGeometry, SimplifyDropsRepeatsAndStraightRunsButKeepsFolds) {
    EXPECT_EQ(simplifyPolyline({{0, 0}, {0, 0}, {10, 0}, {20, 0}, {20, 5}}),
              (std::vector<Point>{{0, 0}, {20, 0}, {20, 5}}));
    // The point (10, 0) lies on the same line as its neighbours, but the path turns back there,
    // and dropping it would lose the stretch from 5 to 10.
    EXPECT_EQ(simplifyPolyline({{0, 0}, {10, 0}, {5, 0}}), (std::vector<Point>{{0, 0}, {10, 0}, {5, 0}}));
}

}  // namespace
}  // namespace quillory::routing
