/*
 * Checks that trimRouteEnds shortens a connector route at its two ends by given distances.
 * Straight routes are compared with exact expected points, and curves are checked by the distance
 * of their new ends and by whether these still lie on the original curve.
 */
#include "canvas/model/RouteEnds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillory {
namespace {

// A move or a line has no control points, so both slots stay empty and only the end point is set.
RouteCommand move(Point p) { return {PathCommandType::Move, {}, {}, p}; }
RouteCommand line(Point p) { return {PathCommandType::Line, {}, {}, p}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A cut touches only the first or last piece: taking 30 off the 80 long last piece of the bent
// route ends it at x = 50. A cut of 10 on a line of length 6 shrinks it to nothing but keeps the
// command, so the number of commands does not change.
TEST(RouteEnds, CutsLinesAtTheirEnds) {
    const double nan = std::nan("");
    const ConnectorPath straight{{move({0, 0}), line({100, 0})}};
    const ConnectorPath bent{{move({0, 0}), line({0, 50}), line({80, 50})}};
    const struct {
        const char* name;
        ConnectorPath path;
        double startCut, endCut;
        ConnectorPath want;
    } cases[] = {
        {"the end", straight, 0, 10, {{move({0, 0}), line({90, 0})}}},
        {"both ends", straight, 5, 10, {{move({5, 0}), line({90, 0})}}},
        {"only the last piece", bent, 0, 30, {{move({0, 0}), line({0, 50}), line({50, 50})}}},
        {"only the first piece", bent, 20, 0, {{move({0, 20}), line({0, 50}), line({80, 50})}}},
        {"a piece shorter than its cut shrinks to its start",
         {{move({0, 0}), line({6, 0})}},
         0,
         10,
         {{move({0, 0}), line({0, 0})}}},
        {"no cut, a cut of NaN or below 0", straight, nan, -3, straight},
        {"a move alone", {{move({1, 2})}}, 5, 5, {{move({1, 2})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectorPath trimmed = trimRouteEnds(c.path, c.startCut, c.endCut);
        ASSERT_EQ(trimmed.commands.size(), c.want.commands.size());
        for (std::size_t i = 0; i < trimmed.commands.size(); ++i) {
            SCOPED_TRACE(i);
            // Lines have no controls, so type and end point describe them fully.
            EXPECT_EQ(trimmed.commands[i].type, c.want.commands[i].type);
            EXPECT_NEAR(trimmed.commands[i].to.x, c.want.commands[i].to.x, 1e-9);
            EXPECT_NEAR(trimmed.commands[i].to.y, c.want.commands[i].to.y, 1e-9);
        }
    }
}

// A curve keeps its own course: the part kept is the same curve up to a
// point the cut's distance from the end.
TEST(RouteEnds, CutsCurvesAlongTheirCourse) {
    // The cubic is a symmetric arch, with both controls 80 away from the ends they belong to.
    const Point s{0, 0}, c1{0, 80}, c2{120, 80}, t{120, 0};
    const ConnectorPath cubic{{move(s), {PathCommandType::Cubic, c1, c2, t}}};
    const ConnectorPath quad{{move(s), {PathCommandType::Quadratic, {60, 90}, {}, t}}};
    // The cubic's point at parameter u in Bernstein form, worked out here independently of the
    // code under test.
    const auto cubicAt = [&](double u) {
        const double v = 1 - u;
        return Point{v * v * v * s.x + 3 * v * v * u * c1.x + 3 * v * u * u * c2.x + u * u * u * t.x,
                     v * v * v * s.y + 3 * v * v * u * c1.y + 3 * v * u * u * c2.y + u * u * u * t.y};
    };
    for (const ConnectorPath& path : {cubic, quad}) {
        SCOPED_TRACE(path.commands[1].type == PathCommandType::Cubic ? "cubic" : "quadratic");
        const ConnectorPath trimmed = trimRouteEnds(path, 4, 7.5);
        ASSERT_EQ(trimmed.commands.size(), 2u);
        EXPECT_EQ(trimmed.commands[1].type, path.commands[1].type);
        // The cut is the straight distance to the old end, not the length along the curve.
        EXPECT_NEAR(distance(trimmed.commands.back().to, t), 7.5, 1e-6);
        EXPECT_NEAR(distance(trimmed.commands.front().to, s), 4, 1e-6);
    }
    // The cut ends of the cubic lie on the original curve.
    const ConnectorPath trimmed = trimRouteEnds(cubic, 4, 7.5);
    for (const Point end : {trimmed.commands.front().to, trimmed.commands.back().to}) {
        double nearest = INFINITY;
        // The longest step between neighbouring control points is 120, so the curve moves at most
        // 3 × 120 / 100000 = 0.0036 between samples. A point on the curve is therefore within
        // 0.0018 of a sample, well below the 0.01 allowed.
        for (int i = 0; i <= 100000; ++i) nearest = std::min(nearest, distance(cubicAt(i / 100000.0), end));
        EXPECT_LT(nearest, 1e-2);
    }
}

}  // namespace
}  // namespace quillory
