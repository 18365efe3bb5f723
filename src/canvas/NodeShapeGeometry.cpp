/*
 * Builds the outline of a node shape, for a given type and size, as a list of path parts in
 * coordinates that start at the node's top-left corner. Sizes are cleaned first, then the type is
 * reduced to a shape key that selects the paths. Simple shapes are computed directly from width
 * and height, while the cloud and the database are laid out on a fixed grid and stretched to fit.
 * The first part also serves as the shadow's outline, so the outer shape has to be added first.
 */
#include "canvas/NodeShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quillory {

namespace {

using Kind = PathCommand::Kind;
// Control distance of a cubic quarter arc.
constexpr double kArc = 0.5522847498;

// Keeps NaN and infinity out of the path coordinates; such a size collapses to 0.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

PathCommand move(double x, double y) { return {Kind::MoveTo, {x, y}}; }
PathCommand line(double x, double y) { return {Kind::LineTo, {x, y}}; }
PathCommand quad(double cx, double cy, double x, double y) { return {Kind::QuadTo, {cx, cy}, {x, y}}; }
PathCommand cubic(double ax, double ay, double bx, double by, double x, double y) {
    return {Kind::CubicTo, {ax, ay}, {bx, by}, {x, y}};
}
PathCommand close() { return {Kind::Close}; }

PathCommands roundedBox(double x, double y, double w, double h, double radius) {
    // Limiting the radius to half the shorter side keeps neighbouring arcs from overlapping. Width
    // and height must not be negative, or the clamp range would be reversed.
    const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    // Distance of the control points from the box corner: a radius of 10 gives about 4.48, which
    // leaves 5.52 between arc end and control point.
    const double k = r * (1 - kArc);
    return {move(x + r, y),
            line(x + w - r, y),
            cubic(x + w - k, y, x + w, y + k, x + w, y + r),
            line(x + w, y + h - r),
            cubic(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h),
            line(x + r, y + h),
            cubic(x + k, y + h, x, y + h - k, x, y + h - r),
            line(x, y + r),
            cubic(x, y + k, x + k, y, x + r, y),
            close()};
}

// Four quarter arcs from the rightmost point, through the bottom, left and top when y grows
// downwards.
PathCommands ellipse(double cx, double cy, double rx, double ry) {
    const double kx = rx * kArc;
    const double ky = ry * kArc;
    return {move(cx + rx, cy),
            cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry),
            cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy),
            cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry),
            cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy),
            close()};
}

// Maps every point of `path` through `map`.
PathCommands mapped(PathCommands path, const std::function<Point(Point)>& map) {
    // Mapping control points along with end points gives the exact curve as long as the map is
    // affine, as the scalings used here are.
    for (auto& command : path) {
        command.a = map(command.a);
        command.b = map(command.b);
        command.c = map(command.c);
    }
    return path;
}

}  // namespace

ShapeKey shapeKey(NodeType type) {
    switch (type) {
        case NodeType::Rectangle:
        // Both rectangle types share one key; only the corner radius passed in tells them apart.
        case NodeType::RoundedRectangle: return ShapeKey::Rectangle;
        case NodeType::Ellipse: return ShapeKey::Ellipse;
        case NodeType::Diamond: return ShapeKey::Diamond;
        case NodeType::Database: return ShapeKey::Database;
        case NodeType::Client: return ShapeKey::Client;
        case NodeType::Server: return ShapeKey::Server;
        case NodeType::Cloud: return ShapeKey::Cloud;
        case NodeType::Note: return ShapeKey::Note;
    }
    // Reached only for a value outside the listed types.
    return ShapeKey::Rectangle;
}

double diamondCornerRadius(double width, double height, double cornerRadius) {
    // At most a quarter of the shorter side: 100 by 60 with radius 20 gives 15. The inner max
    // keeps the clamp range valid for negative sizes.
    return std::clamp(finiteOrZero(cornerRadius), 0.0, std::max(0.0, std::min(width, height) / 4));
}

NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount) {
    const double w = std::max(0.0, finiteOrZero(width));
    const double h = std::max(0.0, finiteOrZero(height));
    NodeShapeGeometry geometry;
    geometry.labelMaxWidth = w * 0.82;
    geometry.shadow = {0, 5, 14, "#0f172a17"};
    const ShapeKey key = shapeKey(type);
    switch (key) {
        case ShapeKey::Rectangle:
            geometry.parts.push_back({roundedBox(0, 0, w, h, std::max(0.0, finiteOrZero(cornerRadius))), true, true});
            break;
        case ShapeKey::Ellipse: geometry.parts.push_back({ellipse(w / 2, h / 2, w / 2, h / 2), true, true}); break;
        case ShapeKey::Diamond: {
            // Each corner is a quadratic curve with the sharp corner as its control point. At 100
            // by 60 with radius 10 the top runs from (40, 10) towards (50, 0) and on to (60, 10).
            const double r = diamondCornerRadius(w, h, cornerRadius);
            geometry.parts.push_back(
                {{move(w / 2 - r, r), quad(w / 2, 0, w / 2 + r, r), line(w - r, h / 2 - r),
                  quad(w, h / 2, w - r, h / 2 + r), line(w / 2 + r, h - r), quad(w / 2, h, w / 2 - r, h - r),
                  line(r, h / 2 + r), quad(0, h / 2, r, h / 2 - r), close()},
                 true,
                 true});
            break;
        }
        case ShapeKey::Cloud: {
            const PathCommands cloud{move(27, 81),
                                     cubic(13, 81, 5, 72, 7, 59),
                                     cubic(9, 49, 18, 42, 29, 42),
                                     cubic(32, 25, 45, 14, 61, 14),
                                     cubic(77, 14, 89, 25, 91, 42),
                                     cubic(101, 44, 107, 52, 106, 63),
                                     cubic(105, 74, 97, 81, 85, 81),
                                     close()};
            geometry.parts.push_back({mapped(cloud,
                                             [&](Point p) {
                                                 // The cloud's grid is 112 wide and 96 high.
                                                 // Vertically it fills 96% of the height after a 2%
                                                 // offset, so y = 81 lands at 0.83 of the height.
                                                 return Point{p.x * w / 112, h * 0.02 + p.y * h * 0.96 / 96};
                                             }),
                                      true, true});
            break;
        }
        case ShapeKey::Database: {
            const auto scale = [&](Point p) { return Point{p.x * w / 100, p.y * h / 100}; };
            const PathCommands body{move(2, 16),  cubic(2, 7, 23, 2, 50, 2),     cubic(77, 2, 98, 7, 98, 16),
                                    line(98, 84), cubic(98, 93, 77, 98, 50, 98), cubic(23, 98, 2, 93, 2, 84),
                                    close()};
            geometry.parts.push_back({mapped(body, scale), true, true});
            // The full ellipse repeats the body's upper rim and adds its front edge, which dips to
            // 30 on the 100 by 100 grid.
            geometry.parts.push_back({mapped(ellipse(50, 16, 48, 14), scale), true, true});
            // The count is limited to 1..5, and one stack has no separator.
            const int stacks = std::clamp(databaseStackCount, 1, 5);
            for (int k = 1; k < stacks; ++k) {
                // 68 is the straight side, from 16 to 84, split evenly: three stacks put
                // separators at about 38.7 and 61.3.
                const double y = 16 + k * 68.0 / stacks;
                const PathCommands separator{move(2, y), cubic(2, y + 9, 23, y + 14, 50, y + 14),
                                             cubic(77, y + 14, 98, y + 9, 98, y)};
                geometry.parts.push_back({mapped(separator, scale), false, true});
            }
            break;
        }
        case ShapeKey::Client: {
            geometry.parts.push_back({roundedBox(0, 0, w, h * 0.82, 7), true, true});
            // The open path below the box spans 0.84 to 0.96 of the height, so it starts just
            // under the box, which ends at 0.82.
            const double bottom = h * 0.96;
            const double top = bottom - h * 0.12;
            geometry.parts.push_back(
                {{move(w * 0.34, top), line(w * 0.34, bottom), line(w * 0.66, bottom), line(w * 0.66, top)},
                 false,
                 true});
            break;
        }
        case ShapeKey::Server:
            geometry.parts.push_back({roundedBox(0, 0, w, h, 7), true, true});
            geometry.parts.push_back({{move(0, h * 0.18), line(w, h * 0.18)}, false, true});
            geometry.parts.push_back({{move(0, h * 0.82), line(w, h * 0.82)}, false, true});
            break;
        case ShapeKey::Note: {
            // On a note narrower or lower than 20 the cut shrinks with it, so w - cut does not go
            // below 0.
            const double cut = std::min({20.0, w, h});
            geometry.parts.push_back(
                {{move(0, 0), line(w - cut, 0), line(w, cut), line(w, h), line(0, h), close()}, true, false});
            // A second, open path runs along every edge except the diagonal cut, so the outline is
            // split over two parts with different flags.
            geometry.parts.push_back(
                {{move(w - cut, 0), line(0, 0), line(0, h), line(w, h), line(w, cut)}, false, true});
            break;
        }
    }
    // front() is valid here because each case above adds at least one part.
    geometry.shadowOutline = geometry.parts.front().path;
    // These three shapes get half the blur set at the top, 7 instead of 14.
    if (key == ShapeKey::Diamond || key == ShapeKey::Cloud || key == ShapeKey::Database) {
        geometry.shadow.blur = 7;
    }
    return geometry;
}

}  // namespace quillory
