/*
 * Checks the outlines that nodeShapeGeometry builds for the node types: which parts a shape has,
 * which of them are filled or stroked, and where their points lie. Small helpers flatten a path
 * into its points so that tables can compare coordinates with a tolerance, while other tests
 * compare the SVG text of a path. Box-like shapes are also drawn with a stroke width, which moves
 * their border inside the node box. The last test runs the listed types through empty, huge and
 * non-finite sizes and requires finite points within the box.
 */
#include "canvas/model/NodeShapeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quillory {
namespace {

using Kind = PathCommand::Kind;

// The stress test at the end loops over this list, so a node type left out of it goes without the
// finiteness and box checks.
constexpr NodeType kAllTypes[] = {NodeType::Rectangle, NodeType::RoundedRectangle, NodeType::Ellipse, NodeType::Diamond,
                                  NodeType::Database,  NodeType::Client,           NodeType::Server,  NodeType::Cloud,
                                  NodeType::Note};

// Every point a path names, control points included.
std::vector<Point> pointsOf(const PathCommands& path) {
    // Control points count too because a Bézier curve stays within the hull of its control points:
    // if they all lie in the node box, so does the curve.
    std::vector<Point> points;
    for (const PathCommand& command : path) {
        switch (command.kind) {
            case Kind::MoveTo:
            case Kind::LineTo: points.push_back(command.a); break;
            case Kind::QuadTo: points.insert(points.end(), {command.a, command.b}); break;
            case Kind::CubicTo: points.insert(points.end(), {command.a, command.b, command.c}); break;
            case Kind::Close: break;
        }
    }
    return points;
}

// Gives the largest y, as y grows downwards. Control points take part, so the result is the true
// bottom only when a drawn point reaches as low as the lowest control point. A path without points
// gives minus infinity.
double bottomOf(const PathCommands& path) {
    double bottom = -std::numeric_limits<double>::infinity();
    for (Point p : pointsOf(path)) bottom = std::max(bottom, p.y);
    return bottom;
}

// Compares points only, not the commands they came from, so callers check Close themselves. The
// size check must come before the loop, which indexes both lists. A failed ASSERT leaves just this
// helper, and the calling test goes on.
void expectPoints(const PathCommands& path, const std::vector<Point>& want) {
    const std::vector<Point> got = pointsOf(path);
    ASSERT_EQ(got.size(), want.size()) << svgPathData(path);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
    }
}

// Rectangle and RoundedRectangle share one key, so the corner radius alone tells them apart.
// Diamond, Database and Cloud are the vector shapes, and their shadow has 7 as its third value
// where the other shapes have 14.
TEST(NodeShapeGeometry, TypesMapToShapeKeys) {
    const struct {
        NodeType type;
        ShapeKey key;
        bool vector;
    } cases[] = {
        {NodeType::Rectangle, ShapeKey::Rectangle, false}, {NodeType::RoundedRectangle, ShapeKey::Rectangle, false},
        {NodeType::Ellipse, ShapeKey::Ellipse, false},     {NodeType::Diamond, ShapeKey::Diamond, true},
        {NodeType::Database, ShapeKey::Database, true},    {NodeType::Client, ShapeKey::Client, false},
        {NodeType::Server, ShapeKey::Server, false},       {NodeType::Cloud, ShapeKey::Cloud, true},
        {NodeType::Note, ShapeKey::Note, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(shapeKey(c.type), c.key);
        EXPECT_EQ(isVectorShape(c.key), c.vector);
        const NodeShapeGeometry shape = nodeShapeGeometry(c.type, 200, 100, 10, 1);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(shape.shadow, c.vector ? (ShapeShadow{0, 5, 7, "#0f172a17"}) : (ShapeShadow{0, 5, 14, "#0f172a17"}));
    }
}

// A diamond's radius stops at a quarter of the shorter side, a box's at half of it. For 180 x 90
// and a radius of 100 that gives 22.5 and 45. A negative or NaN radius, and an empty or negative
// size, give 0.
TEST(NodeShapeGeometry, CornerRadiiAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double width, height, radius;
        double diamond, box;
    } cases[] = {
        {"diamond 80 x 48 radius 40", 80, 48, 40, 12, 24},
        {"fits both", 80, 48, 5, 5, 5},
        {"rectangle 180 x 90 radius 100", 180, 90, 100, 22.5, 45},
        {"negative radius", 80, 48, -3, 0, 0},
        {"radius not a number", 80, 48, nan, 0, 0},
        {"empty node", 0, 0, 10, 0, 0},
        {"negative size", -80, 48, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diamondCornerRadius(c.width, c.height, c.radius), c.diamond);
        EXPECT_EQ(boxCornerRadius(c.width, c.height, c.radius), c.box);
    }
}

// Each curve has the vertex as its control point and begins and ends one radius away from it on
// both axes. For 200 x 100 and radius 10 the top curve ends at (110, 10), although the plain
// rhombus side passes through (110, 5), so the sides tilt slightly. The path starts left of the
// top vertex, and Z draws the last side. With no radius the curves remain as zero-length commands,
// so the path keeps the same number of commands.
TEST(NodeShapeGeometry, DiamondRoundsEachVertexWithAQuadraticCurve) {
    const struct {
        const char* name;
        double width, height, radius;
        const char* path;
    } cases[] = {
        {"radius clamped to a quarter of the shorter side", 80, 48, 40,
         "M 28 12 Q 40 0 52 12 L 68 12 Q 80 24 68 36 L 52 36 Q 40 48 28 36 L 12 36 Q 0 24 12 12 Z"},
        {"offsets equal on both axes whatever the aspect", 200, 100, 10,
         "M 90 10 Q 100 0 110 10 L 190 40 Q 200 50 190 60 L 110 90 Q 100 100 90 90 L 10 60 Q 0 50 10 40 Z"},
        {"no radius is the plain rhombus", 100, 60, 0,
         "M 50 0 Q 50 0 50 0 L 100 30 Q 100 30 100 30 L 50 60 Q 50 60 50 60 L 0 30 Q 0 30 0 30 Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Diamond, c.width, c.height, c.radius, 1);
        // Must hold before parts[0] is read below.
        ASSERT_EQ(shape.parts.size(), 1u);
        EXPECT_TRUE(shape.parts[0].filled);
        EXPECT_TRUE(shape.parts[0].stroked);
        EXPECT_EQ(svgPathData(shape.parts[0].path), c.path);
        EXPECT_EQ(shape.shadowOutline, shape.parts[0].path);
    }
}

// The path starts where the top-left corner ends and first runs along the top side. With width 180
// and a radius of 100 clamped to 45, that side goes from x = 45 to 180 − 45 = 135.
TEST(NodeShapeGeometry, RectangleCornersFollowTheClampedRadius) {
    const struct {
        const char* name;
        NodeType type;
        double width, height, radius;
        Point firstPoint;
        Point secondPoint;
    } cases[] = {
        {"square corners", NodeType::Rectangle, 180, 90, 0, {0, 0}, {180, 0}},
        {"radius 16", NodeType::RoundedRectangle, 180, 90, 16, {16, 0}, {164, 0}},
        {"radius larger than half the height", NodeType::Rectangle, 180, 90, 100, {45, 0}, {135, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(c.type, c.width, c.height, c.radius, 1);
        ASSERT_EQ(shape.parts.size(), 1u);
        const PathCommands& path = shape.parts[0].path;
        // The next two checks index the first two commands, so a shorter path must stop the test
        // here.
        ASSERT_GE(path.size(), 2u);
        EXPECT_EQ(path[0].a, c.firstPoint);
        EXPECT_EQ(path[1].a, c.secondPoint);
        EXPECT_EQ(path.back().kind, Kind::Close);
    }
    // Without a radius the rectangle is four straight sides.
    EXPECT_EQ(svgPathData(nodeShapeGeometry(NodeType::Rectangle, 180, 90, 0, 1).parts[0].path),
              "M 0 0 L 180 0 L 180 90 L 0 90 Z");
}

TEST(NodeShapeGeometry, EllipseIsInscribedInTheBox) {
    // The corner radius of 30 passed here must leave no trace in the outline.
    const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Ellipse, 200, 100, 30, 1);
    ASSERT_EQ(shape.parts.size(), 1u);
    const PathCommands& path = shape.parts[0].path;
    // Start at the right extreme, then through bottom, left and top back to it.
    ASSERT_EQ(path.size(), 6u);
    // The six commands are a move, four cubics and a close. Field c of a cubic is its end point,
    // so these lines read the four extremes in drawing order.
    EXPECT_EQ(path[0].a, (Point{200, 50}));
    EXPECT_EQ(path[1].c, (Point{100, 100}));
    EXPECT_EQ(path[2].c, (Point{0, 50}));
    EXPECT_EQ(path[3].c, (Point{100, 0}));
    EXPECT_EQ(path[4].c, (Point{200, 50}));
}

// The separators split the span from y = 16 to y = 84 of the drawing box evenly: number k of n
// stacks lies at 16 + 68k / n. Two stacks give 16 + 34 = 50, and five give 29.6 first, then steps
// of 13.6. The stack count is clamped to 1 to 5.
TEST(NodeShapeGeometry, DatabaseSeparatorsDivideTheStack) {
    const struct {
        const char* name;
        int stacks;
        double width, height;
        std::vector<double> separatorYs;  // in the 100 x 100 drawing box
    } cases[] = {
        {"one stack has no separator", 1, 100, 100, {}},
        {"two stacks", 2, 100, 100, {50}},
        {"five stacks", 5, 100, 100, {29.6, 43.2, 56.8, 70.4}},
        {"five stacks stretched", 5, 240, 50, {29.6, 43.2, 56.8, 70.4}},
        {"zero counts as one", 0, 100, 100, {}},
        {"more than five counts as five", 9, 100, 100, {29.6, 43.2, 56.8, 70.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Database, c.width, c.height, 0, c.stacks);
        // The parts come in a fixed order, body, top ellipse, then separators from top to bottom,
        // and the indices below rely on it.
        ASSERT_EQ(shape.parts.size(), 2 + c.separatorYs.size());
        // Each axis scales by itself: at 240 x 50 the factors are 2.4 and 0.5, so the separator at
        // y = 29.6 starts at 14.8 and the middle of its curve is at (29.6 + 14) × 0.5 = 21.8.
        const double sx = c.width / 100, sy = c.height / 100;
        // Body, then the top ellipse centred (50, 16) with radii 48 and 14.
        EXPECT_TRUE(shape.parts[0].filled && shape.parts[0].stroked);
        EXPECT_EQ(shape.shadowOutline, shape.parts[0].path);
        EXPECT_NEAR(shape.parts[0].path[0].a.x, 2 * sx, 1e-9);
        EXPECT_NEAR(shape.parts[0].path[0].a.y, 16 * sy, 1e-9);
        EXPECT_TRUE(shape.parts[1].filled && shape.parts[1].stroked);
        // The ellipse starts at its right extreme, 50 + 48 = 98, and its first curve ends at the
        // bottom, 16 + 14 = 30.
        EXPECT_NEAR(shape.parts[1].path[0].a.x, 98 * sx, 1e-9);
        EXPECT_NEAR(shape.parts[1].path[0].a.y, 16 * sy, 1e-9);
        EXPECT_NEAR(shape.parts[1].path[1].c.y, 30 * sy, 1e-9);
        for (std::size_t k = 0; k < c.separatorYs.size(); ++k) {
            SCOPED_TRACE(k);
            const ShapePart& separator = shape.parts[2 + k];
            EXPECT_FALSE(separator.filled);
            EXPECT_TRUE(separator.stroked);
            const double y = c.separatorYs[k];
            // Two curves meeting in the middle: down from the left edge to 14 below the
            // separator's y, then up to the right edge at the starting height.
            expectPoints(separator.path, {{2 * sx, y * sy},
                                          {2 * sx, (y + 9) * sy},
                                          {23 * sx, (y + 14) * sy},
                                          {50 * sx, (y + 14) * sy},
                                          {77 * sx, (y + 14) * sy},
                                          {98 * sx, (y + 9) * sy},
                                          {98 * sx, y * sy}});
        }
    }
}

TEST(NodeShapeGeometry, CloudSpansTheWidthAndTheMiddleOfTheHeight) {
    const struct {
        const char* name;
        double width, height;
    } cases[] = {{"its own drawing box", 112, 100}, {"stretched", 224, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Cloud, c.width, c.height, 0, 1);
        ASSERT_EQ(shape.parts.size(), 1u);
        // Maps a 112 x 96 drawing onto the node: x fills the width, y fills 96 % of the height
        // with 2 % left free above and below. At 224 x 50 the first point (27, 81) becomes (54,
        // 41.5).
        const auto p = [&](double x, double y) { return Point{c.width * x / 112, c.height * (0.02 + 0.96 * y / 96)}; };
        expectPoints(shape.parts[0].path, {p(27, 81), p(13, 81), p(5, 72), p(7, 59), p(9, 49), p(18, 42), p(29, 42),
                                           p(32, 25), p(45, 14), p(61, 14), p(77, 14), p(89, 25), p(91, 42), p(101, 44),
                                           p(107, 52), p(106, 63), p(105, 74), p(97, 81), p(85, 81)});
        // The last listed point is (85, 81) and the first (27, 81), so Close draws the flat
        // underside of the cloud.
        EXPECT_EQ(shape.parts[0].path.back().kind, Kind::Close);
        EXPECT_EQ(shape.shadowOutline, shape.parts[0].path);
    }
}

// The stand is an open path of three sides. A stroke of 2 moves its sides and bottom inwards by 1,
// from x = 34 and 66 to 35 and 65 and from y = 96 to 95, while its top ends stay at y = 84.
TEST(NodeShapeGeometry, ClientIsAScreenOnAStand) {
    const struct {
        const char* name;
        double strokeWidth;
        std::vector<Point> stand;
    } cases[] = {
        {"outline centred on the edges", 0, {{34, 84}, {34, 96}, {66, 96}, {66, 84}}},
        // The stand's border lies inside its box; its open top stays at the box top.
        {"outline inside the boxes", 2, {{35, 84}, {35, 95}, {65, 95}, {65, 84}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Client, 100, 100, 30, 1, c.strokeWidth);
        // The number of parts is not fixed here, so the screen is read as the first part and the
        // stand as the last; both reads need a non-empty list.
        ASSERT_FALSE(shape.parts.empty());
        // The screen: radius 7 whatever the node's corner radius, top 82 %.
        const PathCommands& screen = shape.parts[0].path;
        EXPECT_EQ(screen[0].a, (Point{7, 0}));
        EXPECT_DOUBLE_EQ(bottomOf(screen), 82);
        EXPECT_DOUBLE_EQ(bottomOf(shape.shadowOutline), 82);
        const ShapePart& stand = shape.parts.back();
        EXPECT_FALSE(stand.filled);
        EXPECT_TRUE(stand.stroked);
        EXPECT_NE(stand.path.back().kind, Kind::Close);
        expectPoints(stand.path, c.stand);
    }
}

// The lines cross the full width at 18 % and 82 % of the height. They follow the body in the list,
// so that its fill does not cover them. The body's corner radius is 7 although the node asks for
// 0.
TEST(NodeShapeGeometry, ServerLinesAreDrawnAboveTheBody) {
    const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Server, 180, 100, 0, 1);
    ASSERT_EQ(shape.parts.size(), 3u);
    EXPECT_TRUE(shape.parts[0].filled && shape.parts[0].stroked);
    EXPECT_EQ(shape.parts[0].path[0].a, (Point{7, 0}));
    const Point lines[][2] = {{{0, 18}, {180, 18}}, {{0, 82}, {180, 82}}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ShapePart& line = shape.parts[1 + i];
        EXPECT_FALSE(line.filled);
        EXPECT_TRUE(line.stroked);
        expectPoints(line.path, {lines[i][0], lines[i][1]});
    }
}

// The note's whole outline is drawn inside its box, the cut edge included,
// and the cut-off corner is drawn turned down as a shaded fold.
TEST(NodeShapeGeometry, NoteIsOutlinedAllRoundWithAFold) {
    // The cut corner measures 20, or the shorter side if that is less: a 12 x 10 node is cut by 10
    // and keeps a doubled point at (12, 10), so the outline has five points in either case. With a
    // stroke of 4 the cut edge x − y = 140 moves in by 2 along its normal, to x − y = 137.172.
    // That line meets the inset top y = 2 at x = 139.172 and the inset side x = 158 at y = 20.828.
    const struct {
        const char* name;
        double width, height, strokeWidth;
        std::vector<Point> polygon;
        std::vector<Point> outline;
        std::vector<Point> fold;
    } cases[] = {
        {"outline on the edges",
         160,
         90,
         0,
         {{0, 0}, {140, 0}, {160, 20}, {160, 90}, {0, 90}},
         {{0, 0}, {140, 0}, {160, 20}, {160, 90}, {0, 90}},
         {{140, 0}, {140, 20}, {160, 20}}},
        // Inset by half the stroke; the cut edge moves in along its normal,
        // its ends by (√2 − 1) × 2 along the sides.
        {"outline inside the box",
         160,
         90,
         4,
         {{0, 0}, {140, 0}, {160, 20}, {160, 90}, {0, 90}},
         {{2, 2}, {140 - 0.8284271247461903, 2}, {158, 20.828427124746192}, {158, 88}, {2, 88}},
         {{140 - 0.8284271247461903, 2}, {140 - 0.8284271247461903, 20.828427124746192}, {158, 20.828427124746192}}},
        {"node smaller than the cut keeps it inside",
         12,
         10,
         0,
         {{0, 0}, {2, 0}, {12, 10}, {12, 10}, {0, 10}},
         {{0, 0}, {2, 0}, {12, 10}, {12, 10}, {0, 10}},
         {{2, 0}, {2, 10}, {12, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(NodeType::Note, c.width, c.height, 0, 1, c.strokeWidth);
        // Fill, border and fold are separate parts: the fill reaches the node's edge, the border
        // is drawn inset from it, and the fold is painted last, over both.
        ASSERT_EQ(shape.parts.size(), 3u);
        EXPECT_TRUE(shape.parts[0].filled);
        EXPECT_FALSE(shape.parts[0].stroked);
        EXPECT_EQ(shape.parts[0].path.back().kind, Kind::Close);
        expectPoints(shape.parts[0].path, c.polygon);
        EXPECT_EQ(shape.shadowOutline, shape.parts[0].path);
        EXPECT_FALSE(shape.parts[1].filled);
        EXPECT_TRUE(shape.parts[1].stroked);
        EXPECT_EQ(shape.parts[1].path.back().kind, Kind::Close);
        expectPoints(shape.parts[1].path, c.outline);
        EXPECT_TRUE(shape.parts[2].filled);
        EXPECT_TRUE(shape.parts[2].stroked);
        // Only the sign is checked, so the strength of the fold's shading can change without
        // touching this test.
        EXPECT_GT(shape.parts[2].shade, 0);
        EXPECT_EQ(shape.parts[2].path.back().kind, Kind::Close);
        expectPoints(shape.parts[2].path, c.fold);
    }
}

// With a stroke of 4 the fill keeps the full box and the border runs 2 inside it. A corner radius
// of 10 shrinks to 8 on the border, so its top side still goes from x = 2 + 8 = 10 to 98 − 8 = 90.
TEST(NodeShapeGeometry, BoxBordersLieInsideTheBox) {
    const struct {
        const char* name;
        NodeType type;
        double radius;
        const char* fill;
        const char* stroke;
    } cases[] = {
        {"square rectangle", NodeType::Rectangle, 0, "M 0 0 L 100 0 L 100 60 L 0 60 Z",
         "M 2 2 L 98 2 L 98 58 L 2 58 Z"},
        // The border's middle runs 2 inside, its corners 2 tighter.
        {"rounded rectangle", NodeType::RoundedRectangle, 10, "M 10 0 L 90 0", "M 10 2 L 90 2"},
        {"ellipse", NodeType::Ellipse, 0, "M 100 30", "M 98 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeShapeGeometry shape = nodeShapeGeometry(c.type, 100, 60, c.radius, 1, 4);
        ASSERT_EQ(shape.parts.size(), 2u);
        EXPECT_TRUE(shape.parts[0].filled);
        EXPECT_FALSE(shape.parts[0].stroked);
        EXPECT_FALSE(shape.parts[1].filled);
        EXPECT_TRUE(shape.parts[1].stroked);
        // Calling rfind with position 0 can match only at the very start, so this is a prefix
        // test; the table lists just the beginning of the curved outlines.
        EXPECT_EQ(svgPathData(shape.parts[0].path).rfind(c.fill, 0), 0u) << svgPathData(shape.parts[0].path);
        EXPECT_EQ(svgPathData(shape.parts[1].path).rfind(c.stroke, 0), 0u) << svgPathData(shape.parts[1].path);
        // The shadow follows the outer edge.
        EXPECT_EQ(shape.shadowOutline, shape.parts[0].path);
    }
    // Vector shapes keep their strokes centred on the outline.
    EXPECT_EQ(nodeShapeGeometry(NodeType::Cloud, 100, 60, 0, 1, 4).parts.size(), 1u);
    // Giving a stroke width must leave the diamond's path equal to the one built without it.
    EXPECT_EQ(nodeShapeGeometry(NodeType::Diamond, 100, 60, 8, 1, 4).parts[0].path,
              nodeShapeGeometry(NodeType::Diamond, 100, 60, 8, 1).parts[0].path);
}

TEST(NodeShapeGeometry, OutlinesStayFiniteAndInsideTheNodeBox) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    // Multiplying this size by anything above 1 already overflows to infinity, so the geometry has
    // to scale down before it scales up.
    const struct {
        const char* name;
        double width, height, radius, strokeWidth;
        // NaN, infinite and negative sizes count as 0, each axis by itself: NaN x 90 becomes 0 x
        // 90. The points must then all sit at x = 0, whatever the radius or stroke.
        double boxWidth, boxHeight;  // the size the node counts as
    } cases[] = {
        {"empty", 0, 0, 16, 2, 0, 0},
        {"thin", 1, 300, 16, 2, 1, 300},
        {"huge", 1e300, 1e300, 1e300, 1e300, 1e300, 1e300},
        {"largest double", huge, huge, huge, huge, huge, huge},
        {"not a number", nan, 90, nan, nan, 0, 90},
        {"infinite", inf, -inf, inf, inf, 0, 0},
        {"negative", -180, 90, -16, -2, 0, 90},
    };
    for (const auto& c : cases) {
        for (NodeType type : kAllTypes) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(static_cast<int>(type)));
            const NodeShapeGeometry shape = nodeShapeGeometry(type, c.width, c.height, c.radius, 5, c.strokeWidth);
            // The shadow outline is held to the same limits as the drawn parts.
            std::vector<PathCommands> paths{shape.shadowOutline};
            for (const ShapePart& part : shape.parts) paths.push_back(part.path);
            for (const PathCommands& path : paths) {
                for (Point p : pointsOf(path)) {
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << svgPathData(path);
                    // Relative slack for rounding at huge sizes.
                    const double slackX = 1e-9 * c.boxWidth, slackY = 1e-9 * c.boxHeight;
                    EXPECT_TRUE(p.x >= -slackX && p.x <= c.boxWidth + slackX) << svgPathData(path);
                    EXPECT_TRUE(p.y >= -slackY && p.y <= c.boxHeight + slackY) << svgPathData(path);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quillory
