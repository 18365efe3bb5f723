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

}  // namespace
}  // namespace quillory
