#pragma once

// Connector routes: how a drawn connector runs from its ends, its line type
// and its bends. A route is kept as data (absolute move, line, quadratic and
// cubic commands) so that drawing and measuring need not read text back,
// and as path text for the render snapshot and the editing controls.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/HandleSide.h"
#include "document/Document.h"

namespace quillory {

enum class PathCommandType { Move, Line, Quadratic, Cubic };

// One absolute command of a route. Move and Line use `to`; Quadratic adds `control1`;
// Cubic adds `control1` and `control2`.
struct RouteCommand {
    PathCommandType type = PathCommandType::Move;
    Point control1;
    Point control2;
    Point to;
    friend bool operator==(const RouteCommand&, const RouteCommand&) = default;
};

struct ConnectorPath {
    std::vector<RouteCommand> commands;
    friend bool operator==(const ConnectorPath&, const ConnectorPath&) = default;
};

// "M x y L x y Q cx cy x y C ax ay bx by x y": commands and numbers
// separated by single spaces, numbers in their shortest round-trip form
// (NaN, Infinity, -Infinity for non-finite values). Empty for no commands.
std::string pathText(const ConnectorPath& path);

// A drawn route and the point its label is centred on.
struct RoutedPath {
    ConnectorPath path;
    Point labelPoint;
};

// A connector end: where it attaches and the side it leaves through.
struct ConnectorEnd {
    Point point;
    HandleSide side = kFreeEndSide;
};

// Corner radius of a connector drawn through bends.
inline constexpr double kBendCornerRadius = 12;

RoutedPath straightPath(Point source, Point target);

// Cubic curve leaving and entering along the ends' sides (curvature 0.25).
RoutedPath bezierPath(const ConnectorEnd& source, const ConnectorEnd& target);

// Orthogonal route: 20-unit stubs out of both sides, corners rounded with
// radius 5, turning halfway between the stubs.
RoutedPath stepPath(const ConnectorEnd& source, const ConnectorEnd& target);

// Lines through `points` with every inner corner rounded by a quadratic
// curve of at most `radius` (less where a neighbouring segment is shorter
// than twice the radius). Fewer than two points give an empty path.
ConnectorPath roundedPolyline(const std::vector<Point>& points, double radius = kBendCornerRadius);

// The point halfway along the polyline's length. One point gives itself;
// no points give the origin.
Point halfLengthPoint(const std::vector<Point>& points);

// Reads a step path's text back into its ends and real corners (the control
// points of its curves); stub ends on straight runs disappear.
std::vector<Point> stepCorners(std::string_view pathText);

enum class SegmentOrientation { Horizontal, Vertical };

// Moves segment `index` (from point index to index + 1) by `offset` across
// its orientation. A segment that touches an end keeps the end and its
// neighbour and inserts the two moved points, so the route jogs out and
// back. An index with no segment returns the points unchanged.
std::vector<Point> shiftSegment(const std::vector<Point>& points, std::size_t index, SegmentOrientation orientation,
                                double offset);

// Where the router put a connector that has no bends: the points of its
// orthogonal route around the nodes (empty when the line type's own path is
// drawn) and the centre of its label chip (unset: the path's own label point).
struct RouterPlacement {
    std::vector<Point> points;
    std::optional<Point> labelCentre;
    friend bool operator==(const RouterPlacement&, const RouterPlacement&) = default;
};

// Radius of the rounded corners of a step path and of a routed path.
inline constexpr double kStepCornerRadius = 5;

// The step path's drawing of an orthogonal polyline: corners rounded with
// radius 5 (less where a segment is shorter), inner points on a straight run
// drawn as plain lines. Fewer than two points give an empty path.
ConnectorPath orthogonalPath(const std::vector<Point>& points);

// The drawn route of a connector: with bends, the rounded polyline through
// them and the half-length point of the polyline; without, the routed points
// of `placed` for a smoothStep connector, else the line type's own path, its
// label at `placed`'s label centre where one is given.
RoutedPath connectorRoute(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                          const std::vector<Point>& bends, const RouterPlacement& placed = {});

}  // namespace quillory
