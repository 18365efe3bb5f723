/*
 * Checks the geometry that joins two connector ends, mostly by turning a path into text with
 * pathText and comparing the whole string, so a moved control point, a lost corner or a changed
 * number format all fail. Straight, Bezier and step routing each return a path together with a
 * label point. stepCorners goes the other way and recovers corners from the text, so the step
 * cases cover both directions. shiftSegment and halfLengthPoint work on plain point lists, and
 * connectorRoute picks between the line types and a rounded polyline through given bends. Expected
 * coordinates are compared without a tolerance.
 */
#include "canvas/model/ConnectorPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillory {
namespace {

// Numbers take the shortest form that reads back as the same double, so 0.1 + 0.2 keeps its final
// 4. Plain decimals still hold at 0.000001, while 1.5e-7 and 1e21 get an exponent, and negative
// zero loses its sign. Control points are written before the end point.
TEST(ConnectorPath, TextUsesShortestNumbersAndSpaces) {
    ConnectorPath path;
    path.commands = {{PathCommandType::Move, {}, {}, {0.1 + 0.2, -40}},
                     {PathCommandType::Line, {}, {}, {1e21, 1.5e-7}},
                     {PathCommandType::Quadratic, {12.5, 0.000001}, {}, {-0.0, 180}},
                     {PathCommandType::Cubic, {1, 2}, {3, 4}, {5, 6}}};
    EXPECT_EQ(pathText(path), "M 0.30000000000000004 -40 L 1e+21 1.5e-7 Q 12.5 0.000001 0 180 C 1 2 3 4 5 6");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite coordinates become words instead of stopping the output. stepCorners skips such
    // words when it reads text back.
    EXPECT_EQ(pathText(straightPath({nan, inf}, {-inf, 0}).path), "M NaN Infinity L -Infinity 0");
    EXPECT_EQ(pathText(ConnectorPath{}), "");
}

TEST(ConnectorPath, StraightPathRunsEndToEndWithLabelInTheMiddle) {
    const RoutedPath routed = straightPath({0, 0}, {100, 50});
    EXPECT_EQ(pathText(routed.path), "M 0 0 L 100 50");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(routed.labelPoint, (Point{50, 25}));
}

// A control point moves only along the axis of its side: Right adds to x, Top subtracts from y.
// When the other end lies behind, half the signed distance would pull the control inwards, so the
// root formula pushes it out instead: 0.25 × 25 × √100 = 62.5, which gives 162.5 and -62.5.
TEST(ConnectorPath, BezierControlsFollowTheSides) {
    struct Case {
        const char* name;
        ConnectorEnd source;
        ConnectorEnd target;
        const char* text;
        // Equals the curve at its halfway parameter, (start + 3 × first control + 3 × second
        // control + end) / 8. For the facing sides x is (0 + 300 + 300 + 200) / 8 = 100.
        Point label;
    };
    const Case cases[] = {
        // Half the distance out along each side.
        {"facing sides",
         {{0, 0}, HandleSide::Right},
         {{200, 100}, HandleSide::Left},
         "M 0 0 C 100 0 100 100 200 100",
         {100, 50}},
        // The other end lies behind both sides: 0.25 × 25 × √distance.
        {"ends behind their sides",
         {{100, 0}, HandleSide::Right},
         {{0, 0}, HandleSide::Left},
         "M 100 0 C 162.5 0 -62.5 0 0 0",
         {50, 0}},
        {"top and bottom",
         {{0, 100}, HandleSide::Top},
         {{0, 0}, HandleSide::Bottom},
         "M 0 100 C 0 50 0 50 0 0",
         {0, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutedPath routed = bezierPath(c.source, c.target);
        EXPECT_EQ(pathText(routed.path), c.text);
        EXPECT_EQ(routed.labelPoint, c.label);
    }
}

// An end normally leaves its side by a stub of 20, and corners are rounded with radius 5. In the
// first case the stubs stop at x 20 and 80, so the turn is at 50 and its curve starts at 45. With
// the target behind, the stubs stop at 220 and -20 and the route crosses between them at y 50.
TEST(ConnectorPath, StepPathRoutes) {
    struct Case {
        const char* name;
        ConnectorEnd source;
        ConnectorEnd target;
        const char* text;
        // The middle of one straight run, measured from the stub ends rather than the connector
        // ends. With one corner that run goes from x 20 to 100, giving 60; with the shortened stub
        // it goes from y 20 to 1, giving 10.5.
        Point label;
        std::vector<Point> corners;
    };
    const Case cases[] = {
        {"opposite sides, target ahead: turn halfway",
         {{0, 0}, HandleSide::Right},
         {{100, 50}, HandleSide::Left},
         "M 0 0 L 20 0 L 45 0 Q 50 0 50 5 L 50 45 Q 50 50 55 50 L 80 50 L 100 50",
         {50, 25},
         {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
        {"opposite sides, target behind: out, around and back in",
         {{200, 0}, HandleSide::Right},
         {{0, 100}, HandleSide::Left},
         "M 200 0 L 215 0 Q 220 0 220 5 L 220 45 Q 220 50 215 50 L -15 50 Q -20 50 -20 55 L -20 95 Q -20 100 -15 100 "
         "L 0 100",
         {100, 50},
         {{200, 0}, {220, 0}, {220, 50}, {-20, 50}, {-20, 100}, {0, 100}}},
        {"same sides close together: the target stub is shortened",
         {{0, 0}, HandleSide::Bottom},
         {{10, 0}, HandleSide::Bottom},
         "M 0 0 L 0 15 Q 0 20 5 20 L 5 20 Q 10 20 10 15 L 10 1 L 10 0",
         {10, 10.5},
         {{0, 0}, {0, 20}, {10, 20}, {10, 0}}},
        {"differing sides: one corner",
         {{0, 0}, HandleSide::Right},
         {{100, 100}, HandleSide::Top},
         "M 0 0 L 20 0 L 95 0 Q 100 0 100 5 L 100 80 L 100 100",
         {60, 0},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"differing sides, target above: the corner switches",
         {{0, 100}, HandleSide::Right},
         {{100, 0}, HandleSide::Top},
         "M 0 100 L 15 100 Q 20 100 20 95 L 20 -15 Q 20 -20 25 -20 L 95 -20 Q 100 -20 100 -15 L 100 0",
         {20, 40},
         {{0, 100}, {20, 100}, {20, -20}, {100, -20}, {100, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutedPath routed = stepPath(c.source, c.target);
        EXPECT_EQ(pathText(routed.path), c.text);
        EXPECT_EQ(routed.labelPoint, c.label);
        // A rounded corner comes back as the control point of its quadratic, and points inside a
        // straight run are dropped. In the first case 20 0, 45 0 and 50 5 disappear while 50 0
        // stays.
        EXPECT_EQ(stepCorners(pathText(routed.path)), c.corners);
    }
}

TEST(ConnectorPath, StepPathsStayOrthogonalForEverySidePair) {
    // Whatever the sides and positions, every straight piece of a step path
    // is horizontal or vertical and the path starts and ends at the ends.
    const HandleSide sides[] = {HandleSide::Top, HandleSide::Right, HandleSide::Bottom, HandleSide::Left};
    // Four diagonal directions, then a target nearer than the 20-unit stubs, one on top of the
    // source and one straight below it.
    const Point targets[] = {{300, 200}, {-300, 200}, {300, -200}, {-300, -200}, {10, 5}, {0, 0}, {0, 300}};
    for (HandleSide s : sides) {
        for (HandleSide t : sides) {
            for (Point target : targets) {
                SCOPED_TRACE(std::string(toString(s)) + " to " + std::string(toString(t)) + " at " +
                             std::to_string(target.x) + "," + std::to_string(target.y));
                const RoutedPath routed = stepPath({{0, 0}, s}, {target, t});
                const auto& commands = routed.path.commands;
                // Must be fatal, because front() and back() are undefined on an empty list.
                ASSERT_GE(commands.size(), 2u);
                EXPECT_EQ(commands.front().to, (Point{0, 0}));
                EXPECT_EQ(commands.back().to, target);
                Point current = commands.front().to;
                for (const auto& command : commands) {
                    if (command.type == PathCommandType::Line) {
                        EXPECT_TRUE(command.to.x == current.x || command.to.y == current.y);
                    }
                    // Advances over curves too, since the next straight piece starts where the
                    // curve ended, not at the last line.
                    current = command.to;
                }
                // With the target at (0, 0) the ends coincide, so a division by their distance
                // would show up here as a non-finite label.
                EXPECT_TRUE(std::isfinite(routed.labelPoint.x) && std::isfinite(routed.labelPoint.y));
            }
        }
    }
}

// The radius is 12 but never more than half of either neighbouring segment, so two curves on a
// short segment cannot overlap. Unlike in a step path, a collinear middle point keeps its curve.
// With coincident points the shorter segment is 0 long, the radius becomes 0 and the curve
// collapses onto the point.
TEST(ConnectorPath, RoundedPolylineCorners) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        const char* text;
    };
    const Case cases[] = {
        {"no points", {}, ""},
        {"one point", {{1, 1}}, ""},
        {"two points", {{0, 0}, {30, 40}}, "M 0 0 L 30 40"},
        {"long segments use radius 12", {{0, 0}, {100, 0}, {100, 100}}, "M 0 0 L 88 0 Q 100 0 100 12 L 100 100"},
        {"a 10-unit segment limits the radius to 5", {{0, 0}, {10, 0}, {10, 40}}, "M 0 0 L 5 0 Q 10 0 10 5 L 10 40"},
        {"collinear points curve along the line", {{0, 0}, {50, 0}, {100, 0}}, "M 0 0 L 38 0 Q 50 0 62 0 L 100 0"},
        {"coincident points divide by one, not zero", {{0, 0}, {0, 0}, {10, 0}}, "M 0 0 L 0 0 Q 0 0 0 0 L 10 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathText(roundedPolyline(c.points)), c.text);
    }
}

// Walks the segments until half the total length is used up. For the second-segment case the total
// is 40, so 20 is wanted: the first segment takes 10 and the other 10 lead to (10, 10). A total of
// zero yields the shared point, and an empty list yields the origin.
TEST(ConnectorPath, HalfLengthPoint) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        Point want;
    };
    const Case cases[] = {
        {"no points", {}, {0, 0}},
        {"one point", {{3, 4}}, {3, 4}},
        {"one segment", {{0, 0}, {10, 0}}, {5, 0}},
        {"second segment", {{0, 0}, {10, 0}, {10, 30}}, {10, 10}},
        {"exactly at a corner", {{0, 0}, {10, 0}, {20, 0}}, {10, 0}},
        {"all coincident", {{2, 2}, {2, 2}, {2, 2}}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(halfLengthPoint(c.points), c.want);
    }
}

// Lower-case letters are read as absolute coordinates: q2e1,0 after 10,0 gives the corner (20, 0),
// not (30, 0). Numbers do not carry over between commands, so the lone 0 left after NaN is dropped
// instead of pairing with the 1 that follows.
TEST(ConnectorPath, StepCornersReadAnyTextForm) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Point> want;
    };
    const Case cases[] = {
        {"plain lines", "M 0 0 L 10 0 L 10 10", {{0, 0}, {10, 0}, {10, 10}}},
        {"commas, lower case and exponents", "m0,0 l1e1,0 q2e1,0 20,5 L20,30", {{0, 0}, {20, 0}, {20, 30}}},
        {"no separators before a minus", "M10-5L-3.5-2", {{10, -5}, {-3.5, -2}}},
        {"consecutive duplicates dropped", "M 0 0 L 0 0 L 5 5 L 5 5", {{0, 0}, {5, 5}}},
        {"a quadratic with two numbers is a plain point", "M 0 0 Q 4 4", {{0, 0}, {4, 4}}},
        {"non-numbers are skipped", "M NaN 0 L 1 2", {{1, 2}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stepCorners(c.text), c.want);
    }
}

// The outer points are attached to the connector ends and must not move. An inner segment shifts
// both its points, x 100 + 30 = 130, while an end segment keeps them and gains two shifted ones
// between. A two-point line is first and last at once and still gains just two.
TEST(ConnectorPath, SegmentShift) {
    const std::vector<Point> polyline{{0, 0}, {100, 0}, {100, 80}, {200, 80}};
    struct Case {
        const char* name;
        std::vector<Point> points;
        // Segment i joins points i and i + 1, so four points have segments 0 to 2 and index 3
        // matches none.
        std::size_t index;
        SegmentOrientation orientation;
        double offset;
        std::vector<Point> want;
    };
    const Case cases[] = {
        {"inner vertical segment moves bodily",
         polyline,
         1,
         SegmentOrientation::Vertical,
         30,
         {{0, 0}, {130, 0}, {130, 80}, {200, 80}}},
        {"first segment jogs out and back",
         polyline,
         0,
         SegmentOrientation::Horizontal,
         20,
         {{0, 0}, {0, 20}, {100, 20}, {100, 0}, {100, 80}, {200, 80}}},
        {"last segment jogs out and back",
         polyline,
         2,
         SegmentOrientation::Horizontal,
         -10,
         {{0, 0}, {100, 0}, {100, 80}, {100, 70}, {200, 70}, {200, 80}}},
        {"a two-point line gains two points",
         {{0, 0}, {100, 0}},
         0,
         SegmentOrientation::Horizontal,
         15,
         {{0, 0}, {0, 15}, {100, 15}, {100, 0}}},
        {"an index without a segment changes nothing", polyline, 3, SegmentOrientation::Vertical, 5, polyline},
        {"one point changes nothing", {{1, 1}}, 0, SegmentOrientation::Vertical, 5, {{1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftSegment(c.points, c.index, c.orientation, c.offset), c.want);
    }
}

TEST(ConnectorPath, RouteChoice) {
    const ConnectorEnd source{{0, 0}, HandleSide::Right};
    const ConnectorEnd target{{200, 80}, HandleSide::Left};
    const std::vector<Point> bends{{100, 0}, {100, 80}};
    // With bends the line type plays no part.
    const RoutedPath bent = connectorRoute(source, target, LineType::Bezier, bends);
    EXPECT_EQ(bent.path, connectorRoute(source, target, LineType::SmoothStep, bends).path);
    EXPECT_EQ(bent.path, roundedPolyline({{0, 0}, {100, 0}, {100, 80}, {200, 80}}));
    // The label sits at half the length of the unrounded polyline: 100 + 80 + 100 = 280, so 140
    // leads 40 down the middle segment.
    EXPECT_EQ(bent.labelPoint, (Point{100, 40}));
    // Without bends each line type has its own path.
    EXPECT_EQ(connectorRoute(source, target, LineType::Straight, {}).path, straightPath({0, 0}, {200, 80}).path);
    EXPECT_EQ(connectorRoute(source, target, LineType::Bezier, {}).path, bezierPath(source, target).path);
    EXPECT_EQ(connectorRoute(source, target, LineType::SmoothStep, {}).path, stepPath(source, target).path);
}

}  // namespace
}  // namespace quillory
