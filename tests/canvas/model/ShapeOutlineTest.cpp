#include "canvas/model/ShapeOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "canvas/model/NodeShapeGeometry.h"

namespace quillory {
namespace {

constexpr NodeType kAllTypes[] = {NodeType::Rectangle, NodeType::RoundedRectangle, NodeType::Ellipse, NodeType::Diamond,
                                  NodeType::Database,  NodeType::Client,           NodeType::Server,  NodeType::Cloud,
                                  NodeType::Note};

std::string nameOf(NodeType type) { return std::string(toString(type)); }

// The outline as a closed polygon, curves in fine straight pieces.
std::vector<Point> polygonOf(const PathCommands& path) {
    std::vector<Point> points;
    Point current{};
    for (const PathCommand& command : path) {
        switch (command.kind) {
            case PathCommand::Kind::MoveTo:
            case PathCommand::Kind::LineTo: points.push_back(current = command.a); break;
            case PathCommand::Kind::QuadTo:
                for (int i = 1; i <= 200; ++i) {
                    const double t = i / 200.0, u = 1 - t;
                    points.push_back({u * u * current.x + 2 * u * t * command.a.x + t * t * command.b.x,
                                      u * u * current.y + 2 * u * t * command.a.y + t * t * command.b.y});
                }
                current = command.b;
                break;
            case PathCommand::Kind::CubicTo:
                for (int i = 1; i <= 200; ++i) {
                    const double t = i / 200.0, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    points.push_back({a * current.x + b * command.a.x + c * command.b.x + d * command.c.x,
                                      a * current.y + b * command.a.y + c * command.b.y + d * command.c.y});
                }
                current = command.c;
                break;
            case PathCommand::Kind::Close: break;
        }
    }
    return points;
}

bool inside(const std::vector<Point>& polygon, Point p) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

double distanceToOutline(const std::vector<Point>& polygon, Point p) {
    double best = INFINITY;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[j], b = polygon[i];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y));
    }
    return best;
}

// Every point of the area's edge lies inside the shape's outline (for the
// client, its screen), so lines wrapped to the area stay inside the shape.
TEST(ShapeOutline, TextAreaLiesInsideEveryOutline) {
    const struct { double width, height; } sizes[] = {{180, 90}, {180, 120}, {120, 160}, {400, 60}};
    for (const NodeType type : kAllTypes) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(nameOf(type) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
            const LocalArea area = labelTextArea(type, size.width, size.height, 12);
            EXPECT_GT(area.width, 0);
            EXPECT_GT(area.height, 0);
            const std::vector<Point> outline =
                polygonOf(nodeShapeGeometry(type, size.width, size.height, 12, 1).shadowOutline);
            for (int i = 0; i <= 20; ++i) {
                const double f = i / 20.0;
                for (const Point p :
                     {Point{area.x + f * area.width, area.y}, Point{area.x + f * area.width, area.y + area.height},
                      Point{area.x, area.y + f * area.height}, Point{area.x + area.width, area.y + f * area.height}}) {
                    // On the outline counts: a box's area spans its whole height.
                    EXPECT_TRUE(inside(outline, p) || distanceToOutline(outline, p) < 1e-9) << p.x << ", " << p.y;
                }
            }
        }
    }
}

TEST(ShapeOutline, TextAreaOfEachShape) {
    const struct {
        NodeType type;
        double radius;
        LocalArea want;
    } cases[] = {
        // 82 % of the width, the whole height.
        {NodeType::Rectangle, 0, {18, 0, 164, 100}},
        {NodeType::Rectangle, 18, {18, 0, 164, 100}},
        // The margin meets a corner of radius 30 at 12 across: 30 − √(30² − 12²) down.
        {NodeType::RoundedRectangle, 30, {18, 30 - std::sqrt(756.0), 164, 100 - 2 * (30 - std::sqrt(756.0))}},
        {NodeType::Ellipse, 30, {30, 15, 140, 70}},
        {NodeType::Diamond, 20, {42, 31, 116, 38}},
        // Under the lid, above the curve of the bottom.
        {NodeType::Database, 0, {16, 31, 168, 53}},
        // The screen above the stand.
        {NodeType::Client, 0, {18, 0, 164, 82}},
        // Between the rack lines at 18 % and 82 %.
        {NodeType::Server, 0, {18, 20, 164, 60}},
        // Below the fold, where the cut meets the right margin (20 − 18),
        // and as far above the bottom.
        {NodeType::Note, 0, {18, 2, 164, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.type));
        const LocalArea area = labelTextArea(c.type, 200, 100, c.radius);
        EXPECT_NEAR(area.x, c.want.x, 1e-9);
        EXPECT_NEAR(area.y, c.want.y, 1e-9);
        EXPECT_NEAR(area.width, c.want.width, 1e-9);
        EXPECT_NEAR(area.height, c.want.height, 1e-9);
    }
    EXPECT_EQ(labelTextArea(NodeType::Diamond, NAN, -5, 0), (LocalArea{0, 0, 0, 0}));
}

// A connector ends on the drawn outline: on the side's centre line, at
// the outline's outer edge (box borders lie inside the box; vector shapes
// centre their stroke on the outline), and nothing of the outline lies
// farther out on that line.
TEST(ShapeOutline, AttachmentPointsLieOnTheDrawnOutline) {
    constexpr double kStroke = 3;
    constexpr double kWidth = 200, kHeight = 100;
    for (const NodeType type : kAllTypes) {
        const bool vector = isVectorShape(shapeKey(type));
        const NodeShapeGeometry shape = nodeShapeGeometry(type, kWidth, kHeight, 12, 3);
        for (const HandleSide side : {HandleSide::Top, HandleSide::Right, HandleSide::Bottom, HandleSide::Left}) {
            SCOPED_TRACE(nameOf(type) + " " + std::string(toString(side)));
            const Point p = outlineAttachmentPoint(type, kWidth, kHeight, 12, 3, kStroke, side);
            const bool vertical = side == HandleSide::Top || side == HandleSide::Bottom;
            EXPECT_DOUBLE_EQ(vertical ? p.x : p.y, vertical ? kWidth / 2 : kHeight / 2);
            double nearest = INFINITY;
            for (const ShapePart& part : shape.parts)
                nearest = std::min(nearest, distanceToOutline(polygonOf(part.path), p));
            // Curves are measured in straight pieces.
            EXPECT_NEAR(nearest, vector ? kStroke / 2 : 0, 0.15);
            // One step further out leaves the shape.
            const Point out = outwardDirection(side);
            const Point beyond{p.x + out.x * (0.1 + (vector ? kStroke / 2 : 0)),
                               p.y + out.y * (0.1 + (vector ? kStroke / 2 : 0))};
            for (const ShapePart& part : shape.parts) {
                if (part.filled) {
                    EXPECT_FALSE(inside(polygonOf(part.path), beyond));
                }
            }
        }
    }
}

TEST(ShapeOutline, AttachmentPointsWhereTheShapeLeavesItsBox) {
    const struct {
        const char* name;
        NodeType type;
        double radius;
        HandleSide side;
        Point want;
    } cases[] = {
        {"a box's edge", NodeType::Rectangle, 0, HandleSide::Right, {200, 50}},
        // Half the stroke out along the edges' normals meets the centre
        // line where the mitred corner ends: √5 / 2 above the tip, as the
        // edges climb 1 in 2.
        {"a sharp diamond's mitred tip", NodeType::Diamond, 0, HandleSide::Top, {100, -std::sqrt(5.0) / 2}},
        // The rounded tip's middle lies half the radius inside the box.
        {"a rounded diamond's tip", NodeType::Diamond, 12, HandleSide::Left, {5, 50}},
        // The cloud's flat bottom runs at 81 of its 96-high drawing box.
        {"the cloud's bottom", NodeType::Cloud, 0, HandleSide::Bottom, {100, 2 + 81 + 1}},
        {"the database's lid", NodeType::Database, 0, HandleSide::Top, {100, 2 - 1}},
        // The stand ends 4 % above the box's bottom.
        {"the client's stand", NodeType::Client, 0, HandleSide::Bottom, {100, 96}},
        {"the note's top", NodeType::Note, 0, HandleSide::Top, {100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point p = outlineAttachmentPoint(c.type, 200, 100, c.radius, 1, 2, c.side);
        EXPECT_NEAR(p.x, c.want.x, 1e-3);
        EXPECT_NEAR(p.y, c.want.y, 1e-3);
    }
    // No size: the side's midpoint.
    const Point none = outlineAttachmentPoint(NodeType::Cloud, 0, 0, 0, 1, 2, HandleSide::Right);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// A routed end meets the outline on its port's line wherever the router put
// the port: at the outline's outer edge, with nothing of a filled part
// farther out on that line, and the side's middle gives the very point of
// outlineAttachmentPoint.
TEST(ShapeOutline, MeetingPointsLieOnTheDrawnOutlineAlongThePortsLine) {
    constexpr double kStroke = 2;
    constexpr double kWidth = 200, kHeight = 100;
    constexpr double kShares[] = {0.5, 0.3, 0.7, 0.12, 0.88};
    for (const NodeType type : kAllTypes) {
        const bool vector = isVectorShape(shapeKey(type));
        const NodeShapeGeometry shape = nodeShapeGeometry(type, kWidth, kHeight, 12, 3);
        for (const HandleSide side : {HandleSide::Top, HandleSide::Right, HandleSide::Bottom, HandleSide::Left}) {
            const bool vertical = side == HandleSide::Top || side == HandleSide::Bottom;
            for (const double share : kShares) {
                const double along = share * (vertical ? kWidth : kHeight);
                SCOPED_TRACE(nameOf(type) + " " + std::string(toString(side)) + " at " + std::to_string(along));
                const auto p = outlineMeetingPoint(type, kWidth, kHeight, 12, 3, kStroke, side, along);
                // Only the cloud's lobes leave lines near the box's corners
                // that miss it.
                if (!p && type == NodeType::Cloud && share != 0.5) continue;
                ASSERT_TRUE(p);
                EXPECT_DOUBLE_EQ(vertical ? p->x : p->y, along);
                if (share == 0.5) {
                    const Point attached = outlineAttachmentPoint(type, kWidth, kHeight, 12, 3, kStroke, side);
                    EXPECT_EQ(p->x, attached.x);
                    EXPECT_EQ(p->y, attached.y);
                }
                double nearest = INFINITY;
                for (const ShapePart& part : shape.parts)
                    nearest = std::min(nearest, distanceToOutline(polygonOf(part.path), *p));
                // Where the outline slants across the line the stroke's
                // edge lies farther out along it, but never nearer.
                if (vector) {
                    EXPECT_GE(nearest, kStroke / 2 - 0.15);
                    EXPECT_LE(nearest, 2 * kStroke);
                } else {
                    EXPECT_NEAR(nearest, 0, 0.15);
                }
                const Point out = outwardDirection(side);
                const Point beyond{p->x + out.x * 0.1, p->y + out.y * 0.1};
                for (const ShapePart& part : shape.parts) {
                    if (part.filled) {
                        EXPECT_FALSE(inside(polygonOf(part.path), beyond));
                    }
                }
            }
        }
    }
}

TEST(ShapeOutline, MeetingPointsOffTheSidesMiddle) {
    const double root5 = std::sqrt(5.0);
    const struct {
        const char* name;
        NodeType type;
        double radius;
        HandleSide side;
        double along;
        Point want;
    } cases[] = {
        {"a box's straight side", NodeType::Rectangle, 0, HandleSide::Bottom, 30, {30, 100}},
        {"a box's side up to its rounded corner", NodeType::RoundedRectangle, 12, HandleSide::Left, 12, {0, 12}},
        // 4 from the side's end, the corner's quarter circle of radius 12
        // lies 12 − √(12² − 8²) inside the box.
        {"inside a rounded corner", NodeType::RoundedRectangle, 12, HandleSide::Top, 4, {4, 12 - std::sqrt(80.0)}},
        // The edges climb 1 in 2; half the stroke out along their normal is
        // √5 / 2 along a vertical line and √5 along a horizontal one.
        {"a diamond's edge near its left corner", NodeType::Diamond, 0, HandleSide::Top, 20, {20, 40 - root5 / 2}},
        {"a diamond's edge near its bottom corner", NodeType::Diamond, 0, HandleSide::Right, 90, {120 + root5, 90}},
        {"a diamond's lower left edge", NodeType::Diamond, 0, HandleSide::Bottom, 50, {50, 75 + root5 / 2}},
        {"an ellipse's curve", NodeType::Ellipse, 0, HandleSide::Top, 150, {150, 50 - std::sqrt(1875.0)}},
        {"the note's cut", NodeType::Note, 0, HandleSide::Top, 190, {190, 10}},
        {"beside the client's stand", NodeType::Client, 0, HandleSide::Bottom, 80, {80, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = outlineMeetingPoint(c.type, 200, 100, c.radius, 1, 2, c.side, c.along);
        ASSERT_TRUE(p);
        // Curves are searched in short straight pieces.
        EXPECT_NEAR(p->x, c.want.x, 0.05);
        EXPECT_NEAR(p->y, c.want.y, 0.05);
    }
}

TEST(ShapeOutline, NoMeetingPointOffTheSide) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        NodeType type;
        HandleSide side;
        double along;
    } cases[] = {
        {"before the side", NodeType::Diamond, HandleSide::Top, -1},
        {"past the side", NodeType::Rectangle, HandleSide::Left, 101},
        {"not a number", NodeType::Cloud, HandleSide::Bottom, nan},
        {"above the cloud's side lobes", NodeType::Cloud, HandleSide::Right, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(outlineMeetingPoint(c.type, 200, 100, 0, 1, 2, c.side, c.along));
    }
}

// The router's port on the handle line, 5 out of the box, moves along the
// side's normal onto the outline; an entry that is no diagram node keeps it.
TEST(ShapeOutline, RoutedEndsMoveFromTheirPortsOntoTheOutline) {
    CanvasNodeEntry diamond;
    diamond.position = {100, 200};
    diamond.width = 200;
    diamond.height = 100;
    DiagramNodeEntryData data;
    data.nodeType = NodeType::Diamond;
    diamond.data = data;
    CanvasNodeEntry anchor = diamond;
    anchor.data = FreeEndpointEntryData{};
    const struct {
        const char* name;
        const CanvasNodeEntry* entry;
        HandleSide side;
        Point port, want;
    } cases[] = {
        {"off the bottom's middle", &diamond, HandleSide::Bottom, {150, 305}, {150, 275 + std::sqrt(5.0) / 2}},
        {"at the left's middle", &diamond, HandleSide::Left, {95, 250}, {100 - std::sqrt(5.0), 250}},
        {"off the outline's reach", &diamond, HandleSide::Top, {99, 195}, {99, 195}},
        {"an anchor", &anchor, HandleSide::Bottom, {150, 305}, {150, 305}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point end = routedEndOnOutline(*c.entry, c.side, c.port);
        EXPECT_NEAR(end.x, c.want.x, 1e-3);
        EXPECT_NEAR(end.y, c.want.y, 1e-3);
    }
}

}  // namespace
}  // namespace quillory
