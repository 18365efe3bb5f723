/*
 * Checks how a connector route is measured and cut into evenly spaced points. The interval count
 * comes from the route's length, and the points are then placed by distance along the route, so
 * the tests take the count, the length and the sampled points in that order. Lengths are compared
 * with closed forms, and curve samples with a slow fine polyline built here. The last test covers
 * routes whose length is zero commands' worth, infinite or not a number.
 */
#include "export/PathSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillory {
namespace {

ConnectorPath line(Point from, Point to) { return straightPath(from, to).path; }

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The table fits one interval per 8 units of length, rounded up and held between 2 and 400. For
// example 16.01 / 8 is just over 2 and gives 3, 100 / 8 = 12.5 gives 13, and 4000 / 8 = 500 is cut
// to 400. Negative and NaN lengths land on the minimum, infinity on the maximum.
TEST(PathSampling, IntervalCount) {
    struct Case {
        double length;
        std::size_t intervals;
    };
    const Case cases[] = {{0, 2},
                          {8, 2},
                          {16, 2},
                          {16.01, 3},
                          {100, 13},
                          {3200, 400},
                          {4000, 400},
                          {-5, 2},
                          {std::numeric_limits<double>::infinity(), 400},
                          {std::numeric_limits<double>::quiet_NaN(), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(sampleIntervals(c.length), c.intervals);
    }
}

TEST(PathSampling, StraightConnectors) {
    struct Case {
        const char* name;
        Point from;
        Point to;
        // Points, not intervals: one more than the interval count. The route from (0, 0) to (60,
        // 80) is 100 long, so it has 13 intervals and 14 points.
        std::size_t points;
    };
    const Case cases[] = {
        {"ends coincide", {5, 5}, {5, 5}, 3},
        {"100 long", {0, 0}, {60, 80}, 14},
        {"4000 long", {0, 0}, {0, 4000}, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = samplePath(line(c.from, c.to));
        // Fatal on a mismatch, because front() and back() below need a non-empty result.
        ASSERT_EQ(points.size(), c.points);
        // The ends are compared exactly, so they must be the route's own coordinates and not
        // values that pick up rounding on the way.
        EXPECT_EQ(points.front(), c.from);
        EXPECT_EQ(points.back(), c.to);
        // At 4000 long the cap of 400 intervals stretches the step to 10. With coinciding ends the
        // step is 0 and the three points are the same.
        const double step = distance(c.from, c.to) / static_cast<double>(c.points - 1);
        for (std::size_t i = 1; i < points.size(); ++i) EXPECT_NEAR(distance(points[i - 1], points[i]), step, 1e-9);
    }
}

TEST(PathSampling, CurveLengthsAreAccurate) {
    // A quadratic curve whose arc length has a closed form.
    ConnectorPath quadratic;
    quadratic.commands = {{PathCommandType::Move, {}, {}, {0, 0}},
                          {PathCommandType::Quadratic, {50, 100}, {}, {100, 0}}};
    const double u = 200;
    const double a = 100;
    // The derivative is (100, 200 - 400t), so the speed is sqrt(a² + v²) with v running from u to
    // -u. Integrating over v gives the bracket, and the 400 comes from dv = -400 dt. The result is
    // about 147.89.
    const double exact = (u * std::sqrt(u * u + a * a) + a * a * std::asinh(u / a)) / 400;
    EXPECT_NEAR(pathLength(quadratic), exact, 1e-6);

    // A cubic with controls on its chord is a straight line.
    ConnectorPath straightCubic;
    // The controls sit at thirds of the chord, so the speed is a constant 300.
    straightCubic.commands = {{PathCommandType::Move, {}, {}, {0, 0}},
                              {PathCommandType::Cubic, {100, 0}, {200, 0}, {300, 0}}};
    EXPECT_NEAR(pathLength(straightCubic), 300, 1e-9);

    // A cubic with both controls on its ends also is, even though its speed
    // drops to zero at both ends.
    ConnectorPath stalling;
    // The derivative is 6t(1 - t) times (30, 40), which is zero at t = 0 and t = 1. The length is
    // still the 3-4-5 chord, 50.
    stalling.commands = {{PathCommandType::Move, {}, {}, {0, 0}}, {PathCommandType::Cubic, {0, 0}, {30, 40}, {30, 40}}};
    EXPECT_NEAR(pathLength(stalling), 50, 1e-6);

    // A move adds nothing to the length.
    ConnectorPath jump;
    // Two drawn pieces of 10 each. Counting the jump from (10, 0) to (500, 500) would add about
    // 700.
    jump.commands = {{PathCommandType::Move, {}, {}, {0, 0}},
                     {PathCommandType::Line, {}, {}, {10, 0}},
                     {PathCommandType::Move, {}, {}, {500, 500}},
                     {PathCommandType::Line, {}, {}, {500, 510}}};
    EXPECT_DOUBLE_EQ(pathLength(jump), 20);
}

// Independent of the code under test: the route flattened into a very fine
// polyline and walked by chord length.
Point referencePointAt(const ConnectorPath& path, double target) {
    constexpr int kSteps = 20000;
    std::vector<Point> dense;
    Point current{0, 0};
    for (const auto& command : path.commands) {
        if (command.type == PathCommandType::Move || command.type == PathCommandType::Line) {
            if (command.type == PathCommandType::Line) dense.push_back(command.to);
            if (command.type == PathCommandType::Move) dense.push_back(command.to);
            current = command.to;
            continue;
        }
        // Starts at 1 because the point at t = 0 is the previous command's end, which is already
        // in the list.
        for (int i = 1; i <= kSteps; ++i) {
            const double t = static_cast<double>(i) / kSteps;
            const double u = 1 - t;
            if (command.type == PathCommandType::Quadratic) {
                dense.push_back({u * u * current.x + 2 * u * t * command.control1.x + t * t * command.to.x,
                                 u * u * current.y + 2 * u * t * command.control1.y + t * t * command.to.y});
            } else {
                dense.push_back({u * u * u * current.x + 3 * u * u * t * command.control1.x +
                                     3 * u * t * t * command.control2.x + t * t * t * command.to.x,
                                 u * u * u * current.y + 3 * u * u * t * command.control1.y +
                                     3 * u * t * t * command.control2.y + t * t * t * command.to.y});
            }
        }
        current = command.to;
    }
    double walked = 0;
    for (std::size_t i = 1; i < dense.size(); ++i) {
        const double len = distance(dense[i - 1], dense[i]);
        // The length check skips repeated points, which would otherwise divide by zero when the
        // target is 0.
        if (walked + len >= target && len > 0) {
            const double f = (target - walked) / len;
            return {dense[i - 1].x + (dense[i].x - dense[i - 1].x) * f,
                    dense[i - 1].y + (dense[i].y - dense[i - 1].y) * f};
        }
        walked += len;
    }
    // Chords are slightly shorter than the curve they span, so a target at the full length can lie
    // beyond the walked total. The route's end is then the answer.
    return dense.back();
}

TEST(PathSampling, SamplesLieAtEqualLengthsAlongCurves) {
    const RoutedPath curves[] = {
        bezierPath({{0, 0}, HandleSide::Right}, {{400, 300}, HandleSide::Left}),
        bezierPath({{100, 0}, HandleSide::Right}, {{0, 0}, HandleSide::Left}),  // doubles back on itself
        bezierPath({{0, 0}, HandleSide::Bottom}, {{-50, -300}, HandleSide::Right}),
        stepPath({{200, 0}, HandleSide::Right}, {{0, 100}, HandleSide::Left}),
        connectorRoute({{0, 0}, HandleSide::Bottom}, {{300, 300}, HandleSide::Top}, LineType::SmoothStep,
                       {{0, 150}, {300, 150}}),
    };
    for (const auto& routed : curves) {
        SCOPED_TRACE(pathText(routed.path));
        const double length = pathLength(routed.path);
        const auto points = samplePath(routed.path);
        // The count is derived from the measured length, which ties the number of samples to
        // pathLength() and sampleIntervals().
        const std::size_t n = sampleIntervals(length);
        ASSERT_EQ(points.size(), n + 1);
        EXPECT_EQ(points.front(), routed.path.commands.front().to);
        EXPECT_EQ(points.back(), routed.path.commands.back().to);
        // Steps by 11 because a reference lookup rebuilds the whole dense polyline. The two ends
        // are already checked exactly above.
        for (std::size_t i = 0; i <= n; i += 11) {
            SCOPED_TRACE(i);
            const Point want = referencePointAt(routed.path, length * static_cast<double>(i) / static_cast<double>(n));
            EXPECT_LT(distance(points[i], want), 0.01);
        }
    }
}

TEST(PathSampling, UnmeasurableRoutes) {
    EXPECT_TRUE(samplePath(ConnectorPath{}).empty());

    const double inf = std::numeric_limits<double>::infinity();
    const auto infinite = samplePath(line({0, 0}, {inf, 0}));
    // An infinite length takes the maximum of 400 intervals, hence 401 points. The start is kept
    // as given, while the middle has no meaningful position and is NaN.
    ASSERT_EQ(infinite.size(), 401u);
    EXPECT_EQ(infinite.front(), (Point{0, 0}));
    EXPECT_TRUE(std::isnan(infinite[200].x));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto notANumber = samplePath(line({0, 0}, {nan, 3}));
    // A NaN length takes the minimum of 2 intervals. The last point is the route's own end, whose
    // x is NaN; isnan() is needed because NaN does not compare equal to itself.
    ASSERT_EQ(notANumber.size(), 3u);
    EXPECT_TRUE(std::isnan(notANumber[1].x));
    EXPECT_TRUE(std::isnan(notANumber[2].x));
}

}  // namespace
}  // namespace quillory
