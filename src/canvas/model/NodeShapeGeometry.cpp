/*
 * Builds the drawable outline of a node as a list of path parts, each marked as filled, stroked or
 * both, together with the outline and settings of its shadow. Coordinates are relative to the
 * node's top-left corner, with y pointing down. nodeShapeGeometry cleans the sizes, reduces the
 * node type to a shape key and hands over to one builder per shape. Rectangle, ellipse, client,
 * server and note move their border inwards by half the stroke width, while diamond, cloud and
 * database keep the stroke centred on their outline.
 */
#include "canvas/model/NodeShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace quillory {

namespace {

using Kind = PathCommand::Kind;

// Control-point distance of a cubic quarter ellipse, as a share of its radius.
constexpr double kQuarterArc = 0.5522847498307936;

// Read as CSS, the last two digits are the alpha: 0x17 is 23 of 255, about 9 %.
constexpr std::string_view kShadowColor = "#0f172a17";
// nodeShapeGeometry copies one of these two and sets the colour on the copy.
const ShapeShadow kBoxShadowGeometry{0, 5, 14, {}};
const ShapeShadow kVectorShadowGeometry{0, 5, 7, {}};

// Client: the screen covers the top of the node; the stand hangs below it.
constexpr double kClientScreenShare = 0.82;
// The left and right values are shares of the node's width, the height and gap shares of its
// height. The gap lies below the stand: in a node 100 high the stand runs from 84 to 96, 2 below
// the screen's end at 82.
constexpr double kClientStandLeft = 0.34;
constexpr double kClientStandRight = 0.66;
constexpr double kClientStandHeight = 0.12;
constexpr double kClientStandGap = 0.04;
// Server: the two rack lines.
constexpr double kServerUpperLine = 0.18;
constexpr double kServerLowerLine = 0.82;

// The cloud's outline in its 112 × 96 drawing box, which spans the node's
// width and 96 % of its height from 2 % below its top.
constexpr double kCloudBoxWidth = 112;
constexpr double kCloudBoxHeight = 96;
// Drawing-box y 0 lands at 2 % of the node's height and y 96 at 98 %.
constexpr double kCloudTop = 0.02;
constexpr double kCloudHeightShare = 0.96;

// Database drawing box: 100 × 100 over the whole node.
constexpr double kDatabaseBox = 100;
constexpr double kDatabaseTop = 16;
// Distance from the centre of the top ellipse at 16 down to 84, where the straight sides end; the
// stacks share it equally.
constexpr double kDatabaseStackSpan = 68;
constexpr int kMaxDatabaseStacks = 5;

// NaN, infinite and negative sizes become 0, so the builders never see them and a bad size gives a
// collapsed shape.
double sizeOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

PathCommand moveTo(Point p) { return {Kind::MoveTo, p}; }
PathCommand lineTo(Point p) { return {Kind::LineTo, p}; }
PathCommand quadTo(Point control, Point end) { return {Kind::QuadTo, control, end}; }
PathCommand cubicTo(Point c1, Point c2, Point end) { return {Kind::CubicTo, c1, c2, end}; }
PathCommand close() { return {Kind::Close}; }

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box shrunk by `inset` on every side, never past its centre.
Box insetBox(const Box& box, double inset) {
    // Limiting the inset to half the size keeps the result from turning negative: a width of 10
    // with an inset of 8 shrinks to 0 at the centre, not to -6.
    const double dx = std::min(inset, box.width / 2);
    const double dy = std::min(inset, box.height / 2);
    return {box.x + dx, box.y + dy, box.width - 2 * dx, box.height - 2 * dy};
}

// Clockwise from the top-left corner's end; quarter-ellipse corners.
PathCommands roundedRect(const Box& box, double radius) {
    // Clamping here lets callers pass the stored radius as it is; a 100 × 40 box asked for 30 gets
    // 20, and its short sides become half circles.
    const double r = boxCornerRadius(box.width, box.height, radius);
    const double left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
    // A square corner needs no curves, so the path is a plain four-sided polygon.
    if (r <= 0) {
        return {moveTo({left, top}), lineTo({right, top}), lineTo({right, bottom}), lineTo({left, bottom}), close()};
    }
    const double k = kQuarterArc * r;
    return {moveTo({left + r, top}),
            lineTo({right - r, top}),
            cubicTo({right - r + k, top}, {right, top + r - k}, {right, top + r}),
            lineTo({right, bottom - r}),
            cubicTo({right, bottom - r + k}, {right - r + k, bottom}, {right - r, bottom}),
            lineTo({left + r, bottom}),
            cubicTo({left + r - k, bottom}, {left, bottom - r + k}, {left, bottom - r}),
            lineTo({left, top + r}),
            cubicTo({left, top + r - k}, {left + r - k, top}, {left + r, top}),
            close()};
}

// Starts at the rightmost point and runs through bottom, left and top, which is clockwise on
// screen as y points down.
PathCommands ellipse(Point centre, double rx, double ry) {
    const double kx = kQuarterArc * rx, ky = kQuarterArc * ry;
    const double cx = centre.x, cy = centre.y;
    return {moveTo({cx + rx, cy}),
            cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}),
            cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}),
            cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}),
            cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}),
            close()};
}

// A box with a border: one filled and stroked part when the stroke is
// centred on the edge; otherwise the fill over the whole box and the
// outline inside it, its corners following the border's middle.
void addBorderedBox(NodeShapeGeometry& shape, const Box& box, double radius, double inset, bool elliptic) {
    const auto outline = [&](const Box& b, double r) {
        return elliptic ? ellipse({b.x + b.width / 2, b.y + b.height / 2}, b.width / 2, b.height / 2)
                        : roundedRect(b, r);
    };
    // The radius is clamped against the full box before the inset is taken off, so fill and
    // outline start from the same corner.
    const double outerRadius = boxCornerRadius(box.width, box.height, radius);
    if (inset <= 0) {
        shape.parts.push_back({outline(box, outerRadius), true, true});
        return;
    }
    shape.parts.push_back({outline(box, outerRadius), true, false});
    // Taking the inset off the radius keeps the two corner curves concentric: radius 16 with an
    // inset of 2 gives 14. A radius smaller than the inset ends as a square corner.
    shape.parts.push_back({outline(insetBox(box, inset), std::max(0.0, outerRadius - inset)), false, true});
}

// Here r is how far each rounded tip reaches along both axes, with the true tip as the control
// point. For 100 × 100 and r = 10 the upper right edge runs from (60, 10) to (90, 40). It needs r
// to be at most a quarter of the smaller side, since beyond that w / 2 + r would pass w - r and
// the edges would run backwards. With r = 0 the curves shrink to points and the tips are sharp.
PathCommands diamond(double w, double h, double r) {
    return {moveTo({w / 2 - r, r}),
            quadTo({w / 2, 0}, {w / 2 + r, r}),
            lineTo({w - r, h / 2 - r}),
            quadTo({w, h / 2}, {w - r, h / 2 + r}),
            lineTo({w / 2 + r, h - r}),
            quadTo({w / 2, h}, {w / 2 - r, h - r}),
            lineTo({r, h / 2 + r}),
            quadTo({0, h / 2}, {r, h / 2 - r}),
            close()};
}

PathCommands cloud(double w, double h) {
    // Drawing-box coordinates to node coordinates.
    const auto p = [&](double x, double y) {
        // The axes scale separately, so the cloud stretches with the node instead of keeping its
        // proportions.
        return Point{w * (x / kCloudBoxWidth), h * (kCloudTop + kCloudHeightShare * (y / kCloudBoxHeight))};
    };
    return {moveTo(p(27, 81)),
            cubicTo(p(13, 81), p(5, 72), p(7, 59)),
            cubicTo(p(9, 49), p(18, 42), p(29, 42)),
            cubicTo(p(32, 25), p(45, 14), p(61, 14)),
            cubicTo(p(77, 14), p(89, 25), p(91, 42)),
            cubicTo(p(101, 44), p(107, 52), p(106, 63)),
            cubicTo(p(105, 74), p(97, 81), p(85, 81)),
            close()};
}

void addDatabase(NodeShapeGeometry& shape, double w, double h, int stackCount) {
    const auto p = [&](double x, double y) { return Point{w * (x / kDatabaseBox), h * (y / kDatabaseBox)}; };
    PathCommands body{moveTo(p(2, 16)),
                      cubicTo(p(2, 7), p(23, 2), p(50, 2)),
                      cubicTo(p(77, 2), p(98, 7), p(98, 16)),
                      lineTo(p(98, 84)),
                      cubicTo(p(98, 93), p(77, 98), p(50, 98)),
                      cubicTo(p(23, 98), p(2, 93), p(2, 84)),
                      close()};
    // The copy has to be taken before the next line moves the path away.
    shape.shadowOutline = body;
    shape.parts.push_back({std::move(body), true, true});
    // The lid spans y 2 to 30 in drawing units. The body's outline runs behind it, and its lower
    // half is the curve that the stack lines repeat.
    shape.parts.push_back({ellipse(p(50, kDatabaseTop), w * (48 / kDatabaseBox), h * (14 / kDatabaseBox)), true, true});
    // A count of 0 or less acts as 1, which draws no dividing line; 9 acts as 5, which draws four.
    const int stacks = std::clamp(stackCount, 1, kMaxDatabaseStacks);
    for (int k = 1; k < stacks; ++k) {
        // Two stacks put their single line at 16 + 68 / 2 = 50. The product is a double, so three
        // stacks divide without truncation, at about 38.7 and 61.3.
        const double y = kDatabaseTop + k * kDatabaseStackSpan / stacks;
        // The path stays open and unfilled: it starts and ends on the body's sides at y and sags
        // by 14, like the lid's lower edge.
        shape.parts.push_back({{moveTo(p(2, y)), cubicTo(p(2, y + 9), p(23, y + 14), p(50, y + 14)),
                                cubicTo(p(77, y + 14), p(98, y + 9), p(98, y))},
                               false,
                               true});
    }
}

void addClient(NodeShapeGeometry& shape, double w, double h, double inset) {
    const Box screen{0, 0, w, h * kClientScreenShare};
    addBorderedBox(shape, screen, kDeviceCornerRadius, inset, false);
    // Only the screen casts the shadow; the stand is not part of the shadow outline.
    shape.shadowOutline = roundedRect(screen, kDeviceCornerRadius);
    // The stand is a box with only its left, right and bottom borders.
    const Box stand{w * kClientStandLeft, h * (1 - kClientStandGap - kClientStandHeight),
                    w * (kClientStandRight - kClientStandLeft), h * kClientStandHeight};
    // Both side borders move inwards, so each may take at most half the width. Only the bottom
    // border moves vertically, so it may take the full height. In a 100 × 100 node with an inset
    // of 1, the lines stand at x 35 and 65 and the bottom lies at y 95.
    const double dx = std::min(inset, stand.width / 2);
    const double dy = std::min(inset, stand.height);
    const double left = stand.x + dx, right = stand.x + stand.width - dx;
    const double top = stand.y, bottom = stand.y + stand.height - dy;
    shape.parts.push_back(
        {{moveTo({left, top}), lineTo({left, bottom}), lineTo({right, bottom}), lineTo({right, top})}, false, true});
}

void addServer(NodeShapeGeometry& shape, double w, double h, double inset) {
    const Box box{0, 0, w, h};
    addBorderedBox(shape, box, kDeviceCornerRadius, inset, false);
    shape.shadowOutline = roundedRect(box, kDeviceCornerRadius);
    // The lines span the node's full width, not the inset border's; at a height of 100 they lie at
    // 18 and 82.
    for (double share : {kServerUpperLine, kServerLowerLine}) {
        shape.parts.push_back({{moveTo({0, h * share}), lineTo({w, h * share})}, false, true});
    }
}

void addNote(NodeShapeGeometry& shape, double w, double h, double inset) {
    // A node smaller than the cut keeps the cut inside its box.
    const double cut = std::min({kNoteCut, w, h});
    PathCommands polygon{moveTo({0, 0}), lineTo({w - cut, 0}), lineTo({w, cut}),
                         lineTo({w, h}), lineTo({0, h}),       close()};
    // Copied before the move below empties the polygon. Shadow and fill use the full box whatever
    // the stroke width.
    shape.shadowOutline = polygon;
    shape.parts.push_back({std::move(polygon), true, false});
    // The whole outline, the cut edge included, inside the box like a box's
    // border: the 45° cut edge moves in by the inset along its normal, so
    // its ends move along the sides by (√2 − 1) × inset.
    const double i = std::min({inset, w / 2, h / 2});
    // Moving the cut edge by i along its normal shifts it by √2 × i horizontally, and i of that is
    // regained because the top border itself sits i lower. With i = 2 the end moves by about 0.83.
    const double slant = (std::sqrt(2.0) - 1) * i;
    const double left = i, top = i, right = w - i, bottom = h - i;
    // When the cut takes up the whole width or height, the moved end would pass the left or bottom
    // border; the max and min hold it there.
    const Point cutTop{std::max(left, w - cut - slant), top};
    const Point cutRight{right, std::min(bottom, cut + slant)};
    shape.parts.push_back({{moveTo({left, top}), lineTo(cutTop), lineTo(cutRight), lineTo({right, bottom}),
                            lineTo({left, bottom}), close()},
                           false,
                           true});
    // The fold: the cut-off corner turned down over the paper, its two
    // edges drawn.
    const Point foldCorner{cutTop.x, cutRight.y};
    // The fold reuses the outline's two cut ends, so its edges meet the border exactly, whatever
    // the inset.
    shape.parts.push_back(
        {{moveTo(cutTop), lineTo(foldCorner), lineTo(cutRight), close()}, true, true, kNoteFoldShade});
}

}  // namespace

// Both rectangle types share one key because they differ only in the default radius that
// nodeCornerRadius gives them. An unlisted value also draws as a rectangle.
ShapeKey shapeKey(NodeType type) {
    switch (type) {
        case NodeType::Rectangle:
        case NodeType::RoundedRectangle: return ShapeKey::Rectangle;
        case NodeType::Ellipse: return ShapeKey::Ellipse;
        case NodeType::Diamond: return ShapeKey::Diamond;
        case NodeType::Database: return ShapeKey::Database;
        case NodeType::Client: return ShapeKey::Client;
        case NodeType::Server: return ShapeKey::Server;
        case NodeType::Cloud: return ShapeKey::Cloud;
        case NodeType::Note: return ShapeKey::Note;
    }
    return ShapeKey::Rectangle;
}

// These are the shapes whose builders take no inset; the key also selects which of the two shadow
// settings a node gets.
bool isVectorShape(ShapeKey key) {
    return key == ShapeKey::Diamond || key == ShapeKey::Cloud || key == ShapeKey::Database;
}

double diamondCornerRadius(double width, double height, double cornerRadius) {
    // A quarter, not the half used for boxes, because each edge of the diamond gives up r at both
    // ends within half the width and half the height.
    const double limit = std::min(sizeOrZero(width), sizeOrZero(height)) / 4;
    return std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0, limit) : 0.0;
}

double boxCornerRadius(double width, double height, double cornerRadius) {
    const double limit = std::min(sizeOrZero(width), sizeOrZero(height)) / 2;
    // At half the smaller side two neighbouring corners meet. A negative radius becomes 0, and so
    // does NaN or infinity.
    return std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0, limit) : 0.0;
}

NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount) {
    // With a stroke width of 0 there is no inset, so a bordered box comes back as a single part
    // that is both filled and stroked.
    return nodeShapeGeometry(type, width, height, cornerRadius, databaseStackCount, 0);
}

NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount, double strokeWidth) {
    const double w = sizeOrZero(width);
    const double h = sizeOrZero(height);
    // A stroke is centred on its path, so moving the path in by half the width puts the outer edge
    // on the box: a width of 4 moves it by 2.
    const double inset = sizeOrZero(strokeWidth) / 2;
    const ShapeKey key = shapeKey(type);
    NodeShapeGeometry shape;
    shape.shadow = isVectorShape(key) ? kVectorShadowGeometry : kBoxShadowGeometry;
    // Must follow the assignment above, which replaces the whole shadow, its colour included.
    shape.shadow.color = kShadowColor;
    const Box box{0, 0, w, h};
    switch (key) {
        case ShapeKey::Rectangle:
            addBorderedBox(shape, box, cornerRadius, inset, false);
            shape.shadowOutline = roundedRect(box, cornerRadius);
            break;
        case ShapeKey::Ellipse:
            addBorderedBox(shape, box, 0, inset, true);
            shape.shadowOutline = ellipse({w / 2, h / 2}, w / 2, h / 2);
            break;
        case ShapeKey::Diamond:
            shape.shadowOutline = diamond(w, h, diamondCornerRadius(w, h, cornerRadius));
            // Copied, not moved, because the shadow outline and the visible part both need the
            // path.
            shape.parts.push_back({shape.shadowOutline, true, true});
            break;
        case ShapeKey::Cloud:
            shape.shadowOutline = cloud(w, h);
            shape.parts.push_back({shape.shadowOutline, true, true});
            break;
        case ShapeKey::Database: addDatabase(shape, w, h, databaseStackCount); break;
        case ShapeKey::Client: addClient(shape, w, h, inset); break;
        case ShapeKey::Server: addServer(shape, w, h, inset); break;
        case ShapeKey::Note: addNote(shape, w, h, inset); break;
    }
    return shape;
}

double nodeCornerRadius(const DiagramNode& node) {
    constexpr double kLegacyRoundedCornerRadius = 16;
    // A stored radius wins even when it is 0, so a rounded rectangle can have square corners. The
    // value is returned unclamped; the geometry functions limit it to the node's size.
    if (node.data.cornerRadius) return *node.data.cornerRadius;
    return node.type == NodeType::RoundedRectangle ? kLegacyRoundedCornerRadius : 0;
}

}  // namespace quillory
