/*
 * Checks the path commands shared by shapes and connectors: their SVG text, their conversion from
 * connector routes, and the directions in which a path's two ends point. Each command keeps its
 * end point in the last field it uses, after its control points, and the tables below are written
 * in that layout. The tests do not depend on each other.
 */
#include "canvas/model/PathCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillory {
namespace {

using Kind = PathCommand::Kind;

TEST(PathCommands, SvgDataWritesEveryCommand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        PathCommands path;
        const char* want;
    } cases[] = {
        {"nothing", {}, ""},
        {"all kinds",
         {{Kind::MoveTo, {0, 0}},
          {Kind::LineTo, {1.5, -2}},
          {Kind::QuadTo, {3, 4}, {5, 6}},
          {Kind::CubicTo, {7, 8}, {9, 10}, {0.1 + 0.2, 12}},
          {Kind::Close}},
         "M 0 0 L 1.5 -2 Q 3 4 5 6 C 7 8 9 10 0.30000000000000004 12 Z"},
        {"non-finite numbers stay visible", {{Kind::MoveTo, {nan, 1e21}}}, "M NaN 1e+21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svgPathData(c.path), c.want);
    }
}

TEST(PathCommands, ConnectorRoutesConvertCommandForCommand) {
    // A route command has its two control points first and its end point last, with unused
    // controls left empty. Conversion moves the end point to a, b or c according to the kind.
    ConnectorPath route;
    route.commands = {{PathCommandType::Move, {}, {}, {0, 0}},
                      {PathCommandType::Line, {}, {}, {10, 0}},
                      {PathCommandType::Quadratic, {15, 0}, {}, {15, 5}},
                      {PathCommandType::Cubic, {15, 10}, {20, 20}, {30, 20}}};
    const PathCommands want{{Kind::MoveTo, {0, 0}},
                            {Kind::LineTo, {10, 0}},
                            {Kind::QuadTo, {15, 0}, {15, 5}},
                            {Kind::CubicTo, {15, 10}, {20, 20}, {30, 20}}};
    EXPECT_EQ(toPathCommands(route), want);
    // Both writers must produce the same text for the same route.
    EXPECT_EQ(svgPathData(toPathCommands(route)), pathText(route));
}

// Both directions are unit vectors pointing away from the path, so the start is the reverse of the
// drawing direction: a line from (0, 0) to (10, 0) starts with (−1, 0) and ends with (1, 0). In
// the cubic, the first control sits on the start, so the second one, (0, 30), decides and gives
// (0, −1). Without any length, or with a non-finite point, there is no direction.
TEST(PathCommands, EndDirectionsPointOutwardsPastZeroLengthPieces) {
    const struct {
        const char* name;
        PathCommands path;
        std::optional<Point> start;
        std::optional<Point> end;
    } cases[] = {
        {"line", {{Kind::MoveTo, {0, 0}}, {Kind::LineTo, {10, 0}}}, Point{-1, 0}, Point{1, 0}},
        // A cubic whose last control sits on its end arrives from the one before.
        {"cubic with a control on each end",
         {{Kind::MoveTo, {0, 0}}, {Kind::CubicTo, {0, 0}, {0, 30}, {40, 30}}},
         Point{0, -1},
         Point{1, 0}},
        {"trailing zero-length line",
         {{Kind::MoveTo, {0, 0}}, {Kind::LineTo, {0, 10}}, {Kind::LineTo, {0, 10}}},
         Point{0, -1},
         Point{0, 1}},
        {"quadratic corner", {{Kind::MoveTo, {0, 0}}, {Kind::QuadTo, {10, 0}, {10, 10}}}, Point{-1, 0}, Point{0, 1}},
        {"only the last subpath ends the path",
         {{Kind::MoveTo, {0, 0}}, {Kind::LineTo, {10, 0}}, {Kind::MoveTo, {50, 50}}, {Kind::LineTo, {50, 20}}},
         Point{-1, 0},
         Point{0, -1}},
        {"empty", {}, std::nullopt, std::nullopt},
        {"a single point", {{Kind::MoveTo, {3, 3}}, {Kind::LineTo, {3, 3}}}, std::nullopt, std::nullopt},
        {"non-finite",
         {{Kind::MoveTo, {0, 0}}, {Kind::LineTo, {std::numeric_limits<double>::infinity(), 0}}},
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathStartDirection(c.path), c.start);
        EXPECT_EQ(pathEndDirection(c.path), c.end);
    }
}

}  // namespace
}  // namespace quillory
