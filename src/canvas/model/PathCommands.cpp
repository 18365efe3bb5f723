/*
 * Turns connector routes into path commands, writes path commands as SVG path data, and finds the
 * outward direction at either end of a path. For the directions, the commands are first flattened
 * into one list of points per subpath; the list is then walked inwards from the end in question
 * until a point differs from that end.
 */
#include "canvas/model/PathCommands.h"

#include <cmath>

#include "document/JsonText.h"

namespace quillory {

namespace {

void appendPoint(std::string& out, Point p) {
    out += ' ';
    appendNumber(out, p.x);
    out += ' ';
    appendNumber(out, p.y);
}

// Every point of the path in drawing order, control points included, split
// into subpaths at each move.
std::vector<std::vector<Point>> subpathPoints(const PathCommands& path) {
    std::vector<std::vector<Point>> subpaths;
    Point start;
    for (const PathCommand& command : path) {
        // A path that opens without a move gets a subpath starting at the origin: a first LineTo
        // (3,4) gives the points (0,0) and (3,4).
        if (command.kind == PathCommand::Kind::MoveTo || subpaths.empty()) {
            subpaths.emplace_back();
            start = command.kind == PathCommand::Kind::MoveTo ? command.a : Point{};
            if (command.kind != PathCommand::Kind::MoveTo) subpaths.back().push_back(start);
        }
        std::vector<Point>& points = subpaths.back();
        switch (command.kind) {
            case PathCommand::Kind::MoveTo:
            case PathCommand::Kind::LineTo: points.push_back(command.a); break;
            case PathCommand::Kind::QuadTo: points.insert(points.end(), {command.a, command.b}); break;
            case PathCommand::Kind::CubicTo: points.insert(points.end(), {command.a, command.b, command.c}); break;
            // Closing leads back to the subpath's first point, so a closed outline ends there and
            // its end direction follows the closing edge.
            case PathCommand::Kind::Close: points.push_back(start); break;
        }
    }
    return subpaths;
}

// Unit vector from the first point of `points` that differs from `from`
// towards `from`.
template <typename Iterator>
std::optional<Point> directionTowards(Point from, Iterator begin, Iterator end) {
    for (Iterator it = begin; it != end; ++it) {
        // With `from` at (10,0) and the first differing point at (4,0), dx is 6 and the result is
        // (1,0), pointing away from the path.
        const double dx = from.x - it->x;
        const double dy = from.y - it->y;
        const double length = std::hypot(dx, dy);
        // A NaN or infinite coordinate gives no direction, so no caller receives a vector of NaNs.
        if (!std::isfinite(length)) return std::nullopt;
        // Points that coincide with `from` are skipped, which also keeps the division from being
        // by zero.
        if (length > 0) return Point{dx / length, dy / length};
    }
    return std::nullopt;
}

}  // namespace

PathCommands toPathCommands(const ConnectorPath& path) {
    PathCommands out;
    out.reserve(path.commands.size());
    for (const RouteCommand& command : path.commands) {
        switch (command.type) {
            case PathCommandType::Move: out.push_back({PathCommand::Kind::MoveTo, command.to}); break;
            case PathCommandType::Line: out.push_back({PathCommand::Kind::LineTo, command.to}); break;
            case PathCommandType::Quadratic:
                out.push_back({PathCommand::Kind::QuadTo, command.control1, command.to});
                break;
            case PathCommandType::Cubic:
                out.push_back({PathCommand::Kind::CubicTo, command.control1, command.control2, command.to});
                break;
        }
    }
    return out;
}

std::string svgPathData(const PathCommands& path) {
    std::string out;
    for (const PathCommand& command : path) {
        // The space goes before each command but the first, so a move to (1,2) and a line to (3,4)
        // read "M 1 2 L 3 4".
        if (!out.empty()) out += ' ';
        switch (command.kind) {
            case PathCommand::Kind::MoveTo:
                out += 'M';
                appendPoint(out, command.a);
                break;
            case PathCommand::Kind::LineTo:
                out += 'L';
                appendPoint(out, command.a);
                break;
            case PathCommand::Kind::QuadTo:
                out += 'Q';
                appendPoint(out, command.a);
                appendPoint(out, command.b);
                break;
            case PathCommand::Kind::CubicTo:
                out += 'C';
                appendPoint(out, command.a);
                appendPoint(out, command.b);
                appendPoint(out, command.c);
                break;
            case PathCommand::Kind::Close: out += 'Z'; break;
        }
    }
    return out;
}

std::optional<Point> pathEndDirection(const PathCommands& path) {
    const auto subpaths = subpathPoints(path);
    if (subpaths.empty() || subpaths.back().empty()) return std::nullopt;
    const std::vector<Point>& points = subpaths.back();
    // The walk starts at the point before the last one. For a curve that is its last control
    // point, so the direction is the curve's tangent at its end.
    return directionTowards(points.back(), points.rbegin() + 1, points.rend());
}

std::optional<Point> pathStartDirection(const PathCommands& path) {
    const auto subpaths = subpathPoints(path);
    if (subpaths.empty() || subpaths.front().empty()) return std::nullopt;
    const std::vector<Point>& points = subpaths.front();
    return directionTowards(points.front(), points.begin() + 1, points.end());
}

}  // namespace quillory
