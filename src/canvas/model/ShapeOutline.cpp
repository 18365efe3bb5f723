#include "canvas/model/ShapeOutline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "canvas/model/NodeShapeGeometry.h"

namespace quillory {

namespace {

double sizeOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// The point of the box's `side` at `along` (an x for the top and bottom, a
// y for the left and right), node-local.
Point sidePoint(double w, double h, HandleSide side, double along) {
    switch (side) {
        case HandleSide::Top: return {along, 0};
        case HandleSide::Right: return {w, along};
        case HandleSide::Bottom: return {along, h};
        case HandleSide::Left: return {0, along};
    }
    return {along, 0};
}

// Shares of the node box, (left, top, right, bottom).
struct Shares {
    double left, top, right, bottom;
};

LocalArea scaled(const Shares& shares, double w, double h) {
    return {w * shares.left, h * shares.top, w * (shares.right - shares.left), h * (shares.bottom - shares.top)};
}

// Labels keep this share of the width clear on each side of box shapes.
constexpr double kSideMargin = (1 - kLabelWidthShare) / 2;
// The largest box in an ellipse has sides 1/√2 of its axes; a little less
// keeps the corners of the text off the stroke.
constexpr double kEllipseShare = 0.7;
// A box in a diamond touches its edges when its width and height shares add
// up to 1; a wide box suits lines of text, a little room keeps them off the
// stroke.
constexpr double kDiamondWidthShare = 0.58;
constexpr double kDiamondHeightShare = 0.38;
// The cloud's widest box under its top lobe and between its side lobes,
// in the cloud's 112 × 96 drawing box (which spans the node's width and 96 %
// of its height from 2 % below its top).
constexpr double kCloudLeft = 31, kCloudRight = 89, kCloudTop = 36, kCloudBottom = 78;
// The database's body between its lid and the curve of its bottom, in its
// 100 × 100 drawing box.
constexpr Shares kDatabaseBody{0.08, 0.31, 0.92, 0.84};
// The client's screen; the server's band between its rack lines.
constexpr double kClientScreenBottom = 0.82;
constexpr double kServerBandTop = 0.2, kServerBandBottom = 0.8;

// Points along one command from `from`, its end included: lines as they
// are, curves in short straight pieces.
void flatten(const PathCommand& command, Point from, std::vector<Point>& out) {
    constexpr int kPieces = 64;
    switch (command.kind) {
        case PathCommand::Kind::MoveTo:
        case PathCommand::Kind::LineTo: out.push_back(command.a); return;
        case PathCommand::Kind::QuadTo:
            for (int i = 1; i <= kPieces; ++i) {
                const double t = static_cast<double>(i) / kPieces, u = 1 - t;
                out.push_back({u * u * from.x + 2 * u * t * command.a.x + t * t * command.b.x,
                               u * u * from.y + 2 * u * t * command.a.y + t * t * command.b.y});
            }
            return;
        case PathCommand::Kind::CubicTo:
            for (int i = 1; i <= kPieces; ++i) {
                const double t = static_cast<double>(i) / kPieces, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                out.push_back({a * from.x + b * command.a.x + c * command.b.x + d * command.c.x,
                               a * from.y + b * command.a.y + c * command.b.y + d * command.c.y});
            }
            return;
        case PathCommand::Kind::Close: return;
    }
}

// How squarely a piece of outline running along `along` faces a line in
// the direction `out`: 1 across it, 0 along it.
double facingAcross(Point along, Point out) {
    const double length = std::hypot(along.x, along.y);
    return length > 0 ? std::abs(along.y * out.x - along.x * out.y) / length : 1;
}

struct Crossing {
    Point point;
    Point along;  // the outline's direction there (not of unit length)
};

// The outline's crossing of the line across `side` at `line` (an x for the
// top and bottom, a y for the left and right) farthest out through that
// side: the smallest y on a vertical line for the top, the largest x on a
// horizontal one for the right, and so on.
std::optional<Crossing> farthestCrossing(const std::vector<ShapePart>& parts, double line, HandleSide side) {
    const bool vertical = side == HandleSide::Top || side == HandleSide::Bottom;
    const Point out = outwardDirection(side);
    std::optional<Crossing> best;
    const auto consider = [&](Point a, Point b) {
        const double from = vertical ? a.x : a.y, to = vertical ? b.x : b.y;
        if ((from - line) * (to - line) > 0 || from == to) return;
        const double t = (line - from) / (to - from);
        const Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        const Point along{b.x - a.x, b.y - a.y};
        const double reach = p.x * out.x + p.y * out.y;
        const double bestReach = best ? best->point.x * out.x + best->point.y * out.y : 0;
        // Where the line passes through a corner of the outline, the piece
        // running more nearly along the line carries the stroke farther out.
        if (!best || reach > bestReach + 1e-9 ||
            (reach >= bestReach - 1e-9 && facingAcross(along, out) < facingAcross(best->along, out))) {
            best = Crossing{p, along};
        }
    };
    for (const ShapePart& part : parts) {
        std::vector<Point> points;
        Point current{}, start{};
        for (const PathCommand& command : part.path) {
            if (command.kind == PathCommand::Kind::MoveTo) {
                points.clear();
                start = current = command.a;
                points.push_back(current);
                continue;
            }
            const Point end = command.kind == PathCommand::Kind::Close ? start : current;
            const std::size_t first = points.size();
            if (command.kind == PathCommand::Kind::Close) {
                points.push_back(start);
            } else {
                flatten(command, current, points);
            }
            for (std::size_t i = first; i < points.size(); ++i) consider(points[i - 1], points[i]);
            current = command.kind == PathCommand::Kind::Close ? end : points.back();
        }
    }
    return best;
}

// The outline as one polygon, curves in short straight pieces.
std::vector<Point> outlinePolygon(const PathCommands& path) {
    std::vector<Point> points;
    Point current{};
    for (const PathCommand& command : path) {
        if (command.kind == PathCommand::Kind::Close) continue;
        flatten(command, current, points);
        current = points.back();
    }
    return points;
}

bool insidePolygon(const std::vector<Point>& polygon, Point p) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

double distanceToPolygon(const std::vector<Point>& polygon, Point p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[j], b = polygon[i];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y));
    }
    return best;
}

}  // namespace

bool boxInsideOutline(NodeType type, double width, double height, const LocalArea& box, double tolerance) {
    const std::vector<Point> outline =
        outlinePolygon(nodeShapeGeometry(type, sizeOrZero(width), sizeOrZero(height), 0, 1, 0).shadowOutline);
    if (outline.size() < 3) return false;
    // Reaching `tolerance` past the outline on any side is allowed: the
    // box drawn in by that much must lie inside.
    const double in = std::isfinite(tolerance) ? std::max(0.0, tolerance) : 0;
    const LocalArea inner{box.x + in, box.y + in, std::max(0.0, box.width - 2 * in),
                          std::max(0.0, box.height - 2 * in)};
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
        const double f = static_cast<double>(i) / kSteps;
        const double x = inner.x + f * inner.width, y = inner.y + f * inner.height;
        for (const Point p : {Point{x, inner.y}, Point{x, inner.y + inner.height}, Point{inner.x, y},
                              Point{inner.x + inner.width, y}}) {
            // On the outline counts as inside.
            if (!insidePolygon(outline, p) && distanceToPolygon(outline, p) > 1e-9) return false;
        }
    }
    return true;
}

LocalArea labelTextArea(NodeType type, double width, double height, double cornerRadius) {
    const double w = sizeOrZero(width);
    const double h = sizeOrZero(height);
    switch (shapeKey(type)) {
        case ShapeKey::Rectangle: {
            const LocalArea box = scaled({kSideMargin, 0, 1 - kSideMargin, 1}, w, h);
            // Where the side margin meets a wider corner's quarter circle.
            const double r = boxCornerRadius(w, h, cornerRadius);
            const double across = std::max(0.0, r - box.x);
            const double clear = std::min(h / 2, r - std::sqrt(std::max(0.0, r * r - across * across)));
            return {box.x, clear, box.width, h - 2 * clear};
        }
        case ShapeKey::Ellipse: {
            const double margin = (1 - kEllipseShare) / 2;
            return scaled({margin, margin, 1 - margin, 1 - margin}, w, h);
        }
        case ShapeKey::Diamond:
            return scaled({(1 - kDiamondWidthShare) / 2, (1 - kDiamondHeightShare) / 2, (1 + kDiamondWidthShare) / 2,
                           (1 + kDiamondHeightShare) / 2},
                          w, h);
        case ShapeKey::Cloud: {
            constexpr double kBoxWidth = 112, kBoxHeight = 96, kTop = 0.02, kHeightShare = 0.96;
            const auto y = [&](double boxY) { return kTop + kHeightShare * boxY / kBoxHeight; };
            return scaled({kCloudLeft / kBoxWidth, y(kCloudTop), kCloudRight / kBoxWidth, y(kCloudBottom)}, w, h);
        }
        case ShapeKey::Database: return scaled(kDatabaseBody, w, h);
        case ShapeKey::Client: return scaled({kSideMargin, 0, 1 - kSideMargin, kClientScreenBottom}, w, h);
        case ShapeKey::Server: return scaled({kSideMargin, kServerBandTop, 1 - kSideMargin, kServerBandBottom}, w, h);
        case ShapeKey::Note: {
            // The fold reaches down to where the cut crosses the label's
            // right margin; the area keeps as clear of the bottom, so the
            // label stays centred.
            const LocalArea box = scaled({kSideMargin, 0, 1 - kSideMargin, 1}, w, h);
            const double cut = std::min({kNoteCut, w, h});
            const double fold = std::clamp(cut - w * kSideMargin, 0.0, h / 2);
            return {box.x, fold, box.width, h - 2 * fold};
        }
    }
    return {0, 0, w, h};
}

namespace {

std::optional<Point> searchedMeetingPoint(NodeType type, double width, double height, double cornerRadius,
                                          int databaseStackCount, double strokeWidth, HandleSide side, double along);

struct MeetingKey {
    NodeType type;
    double width, height, cornerRadius;
    int stacks;
    double strokeWidth;
    HandleSide side;
    double along;
    bool operator==(const MeetingKey&) const = default;
};

struct MeetingKeyHash {
    std::size_t operator()(const MeetingKey& key) const {
        std::size_t hash = std::hash<int>()(static_cast<int>(key.type) * 4 + static_cast<int>(key.side));
        for (const double value : {key.width, key.height, key.cornerRadius, key.strokeWidth, key.along}) {
            hash = hash * 1000003 ^ std::hash<double>()(value);
        }
        return hash * 31 + static_cast<std::size_t>(key.stacks);
    }
};

// The stroke a node entry is drawn with, as its outline takes it.
double entryStrokeWidth(const DiagramNodeEntryData& node) {
    const double stroke = node.style.strokeWidth.value_or(kNodeDefaultStrokeWidth);
    return std::isfinite(stroke) ? std::clamp(stroke, 0.0, 1000.0) : 0.0;
}

bool acrossTopOrBottom(HandleSide side) { return side == HandleSide::Top || side == HandleSide::Bottom; }

// The meeting point of the line at `along`, kept per shape, size, side and
// line.
std::optional<Point> keptMeetingPoint(NodeType type, double width, double height, double cornerRadius,
                                      int databaseStackCount, double strokeWidth, HandleSide side, double along) {
    // Searching a curved outline costs far more than the rest of a
    // connector, and a diagram repeats a few sizes of each shape and a few
    // ports on each side: the points are kept per shape, size, side and
    // line, one table per thread, as connectors are also drawn off the
    // interface thread.
    constexpr std::size_t kMostKept = 4096;
    thread_local std::unordered_map<MeetingKey, std::optional<Point>, MeetingKeyHash> kept;
    const MeetingKey key{type, width, height, cornerRadius, databaseStackCount, strokeWidth, side, along};
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    if (kept.size() >= kMostKept) kept.clear();
    const std::optional<Point> point =
        searchedMeetingPoint(type, width, height, cornerRadius, databaseStackCount, strokeWidth, side, along);
    kept.emplace(key, point);
    return point;
}

}  // namespace

Point outlineAttachmentPoint(NodeType type, double width, double height, double cornerRadius, int databaseStackCount,
                             double strokeWidth, HandleSide side) {
    const double w = sizeOrZero(width);
    const double h = sizeOrZero(height);
    const double middle = acrossTopOrBottom(side) ? w / 2 : h / 2;
    if (const auto point =
            keptMeetingPoint(type, width, height, cornerRadius, databaseStackCount, strokeWidth, side, middle)) {
        return *point;
    }
    return sidePoint(w, h, side, middle);
}

std::optional<Point> outlineMeetingPoint(NodeType type, double width, double height, double cornerRadius,
                                         int databaseStackCount, double strokeWidth, HandleSide side, double along) {
    const double extent = acrossTopOrBottom(side) ? sizeOrZero(width) : sizeOrZero(height);
    if (!std::isfinite(along) || along < 0 || along > extent) return std::nullopt;
    return keptMeetingPoint(type, width, height, cornerRadius, databaseStackCount, strokeWidth, side, along);
}

namespace {

std::optional<Point> searchedMeetingPoint(NodeType type, double width, double height, double cornerRadius,
                                          int databaseStackCount, double strokeWidth, HandleSide side, double along) {
    const double w = sizeOrZero(width);
    const double h = sizeOrZero(height);
    const Point onSide = sidePoint(w, h, side, along);
    const ShapeKey key = shapeKey(type);
    const bool middle = along == (acrossTopOrBottom(side) ? w / 2 : h / 2);
    // Boxes, ellipses and servers reach every side's midpoint, and so does
    // a note whose cut stops short of them: no outline to search, which
    // matters on diagrams of thousands of connectors. Off the middle, a
    // rectangle's side is straight between its rounded corners.
    const double cut = std::min({kNoteCut, w, h});
    if (middle && (key == ShapeKey::Rectangle || key == ShapeKey::Ellipse || key == ShapeKey::Server ||
                   (key == ShapeKey::Note && w / 2 <= w - cut && h / 2 >= cut) ||
                   (key == ShapeKey::Client && side != HandleSide::Bottom))) {
        return onSide;
    }
    if (key == ShapeKey::Rectangle) {
        const double r = boxCornerRadius(w, h, cornerRadius);
        const double extent = acrossTopOrBottom(side) ? w : h;
        if (along >= r && along <= extent - r) return onSide;
    }
    // The outline itself, with no border drawn inside it.
    const NodeShapeGeometry shape = nodeShapeGeometry(type, w, h, cornerRadius, databaseStackCount, 0);
    const auto crossing = farthestCrossing(shape.parts, along, side);
    if (!crossing) return middle ? std::optional<Point>(onSide) : std::nullopt;
    if (!isVectorShape(key)) return crossing->point;
    // The stroke's outer edge lies half its width out along the outline's
    // normal, which is farther along the line where the outline slants
    // across it (the cloud's side lobes, a diamond near its corners); an
    // outline running nearly along the line is taken at four times that at
    // most.
    const double half = sizeOrZero(strokeWidth) / 2;
    const Point out = outwardDirection(side);
    const double reach = half / std::max(facingAcross(crossing->along, out), 0.25);
    return Point{crossing->point.x + out.x * reach, crossing->point.y + out.y * reach};
}

}  // namespace

Point routedEndOnOutline(const CanvasNodeEntry& entry, HandleSide side, Point port) {
    const auto* node = std::get_if<DiagramNodeEntryData>(&entry.data);
    if (!node) return port;
    const double along = acrossTopOrBottom(side) ? port.x - entry.position.x : port.y - entry.position.y;
    const auto local = outlineMeetingPoint(node->nodeType, entry.width, entry.height, node->cornerRadius,
                                           node->databaseStackCount, entryStrokeWidth(*node), side, along);
    if (!local) return port;
    const Point met{entry.position.x + local->x, entry.position.y + local->y};
    // Only the coordinate along the normal changes, so the run out of the
    // port stays straight whatever rounding the search left across it.
    return acrossTopOrBottom(side) ? Point{port.x, met.y} : Point{met.x, port.y};
}

std::optional<ConnectorEnd> entryConnectorEnd(const CanvasNodeEntry& entry, const std::optional<std::string>& handle) {
    if (kindOf(entry) == NodeEntryKind::FreeEndpoint) {
        return ConnectorEnd{{entry.position.x + entry.width / 2, entry.position.y + entry.height / 2}, kFreeEndSide};
    }
    HandleSide side = HandleSide::Top;
    if (handle) {
        const auto parsed = parseHandleSide(*handle);
        if (!parsed) return std::nullopt;
        side = *parsed;
    }
    if (const auto* node = std::get_if<DiagramNodeEntryData>(&entry.data)) {
        const Point local = outlineAttachmentPoint(node->nodeType, entry.width, entry.height, node->cornerRadius,
                                                   node->databaseStackCount, entryStrokeWidth(*node), side);
        return ConnectorEnd{{entry.position.x + local.x, entry.position.y + local.y}, side};
    }
    return ConnectorEnd{attachmentPoint(entry.position, Size{entry.width, entry.height}, side), side};
}

}  // namespace quillory
