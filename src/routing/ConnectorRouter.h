#pragma once

// Connector routing: where every connector of a drawing runs, decided for
// all of them at once, so that orthogonal connectors go around the nodes on
// tracks of their own and their labels sit off the lines.
//
// The scene calls routeConnectors once per drawing with what it draws:
//
// - `nodes`: the box of every drawn node, as drawn (canvas position and
//   size), in any order; connectors name their end nodes by index into it.
//   Group frames and free-end anchors are no nodes here.
// - `connectors`: one per drawn connector, in document edge order (the
//   order decides the parallel counters and ties, as in the side choice),
//   each with its ends (a node index, or a free point), the sides stored in
//   the document (suffix removed and read; a connector whose stored side
//   names no side is not drawn and is left out by the caller), its line type
//   and control points as drawn, and the size of its label chip (text plus
//   padding) when it shows a label.
//
// and gets one ConnectorRoute per connector, in the same order:
//
// - `kind` Step: the connector is drawn exactly as before routing, by the
//   step path between its ends on `sourceSide` and `targetSide` at the
//   sides' midpoints; `points` are that path's points.
// - `kind` Routed: an orthogonal route; `points` run from the source end to
//   the target end (each on its side's handle line, possibly away from the
//   side's midpoint where several connectors share the side), with a corner
//   at every inner point, and are drawn with the step path's rounded
//   corners (radius 5).
// - `kind` Fixed: a straight or bezier connector, or one through control
//   points, drawn as before on `sourceSide` and `targetSide`; `points` are
//   its ends and bends (a bezier's curve sampled), for measuring only.
//
// `labelCentre` is where the label chip is centred (present only with a
// label). Routing is pure and deterministic: the same input gives the same
// routes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "routing/RouteGeometry.h"

namespace quillory::routing {

// Least room between a routed connector and any node box.
inline constexpr double kNodeMargin = 10;
// Least room between neighbouring tracks in a shared channel.
inline constexpr double kTrackSpacing = 8;

struct RouteNode {
    Point position;
    Size size;
};

struct RouteEnd {
    std::optional<std::size_t> node;  // index into RoutingInput::nodes
    Point point;                      // a free end's point (unused with a node)
    std::optional<Side> storedSide;   // a node end's stored side
};

struct RouteConnector {
    RouteEnd source;
    RouteEnd target;
    LineType lineType = LineType::SmoothStep;
    std::vector<Point> controlPoints;
    std::optional<Size> labelSize;  // the chip, when a label is drawn
};

struct RoutingInput {
    std::vector<RouteNode> nodes;
    std::vector<RouteConnector> connectors;
};

enum class RouteKind { Step, Routed, Fixed };

struct ConnectorRoute {
    RouteKind kind = RouteKind::Step;
    Side sourceSide = kFreeEndSide;
    Side targetSide = kFreeEndSide;
    std::vector<Point> points;
    std::optional<Point> labelCentre;
};

struct RoutingResult {
    std::vector<ConnectorRoute> routes;  // one per connector, input order
};

// Routes every connector of the drawing. Throws std::out_of_range when a
// connector names a node index the input does not have; any coordinates,
// non-finite ones included, are accepted (what cannot be routed keeps its
// plain path).
RoutingResult routeConnectors(const RoutingInput& input);

// Routes again only the connectors `which` (indices into the input), after
// some nodes changed: every other connector keeps its route, sides, ports
// and label from `previous`, routed for the same connectors before. The
// connectors to pass are those connectorsToReroute names.
RoutingResult rerouteConnectors(const RoutingInput& input, const RoutingResult& previous,
                                const std::vector<std::size_t>& which);

// The sides a connector takes without routing: stored sides win; the rest
// follow the ends' centres (the horizontal pair when the centres lie further
// apart across than down, else the vertical pair), and the k-th side-less
// connector between the same two nodes (k > 0) takes the bottom or top
// (left or right) sides on both ends. Ends without a node count as top.
std::pair<Side, Side> plainSides(const RoutingInput& input, std::size_t connector, int parallelIndex);

// The connectors whose routes may change when node `node` changes from
// `before` to its box in `input`: those attached to it, the orthogonal ones
// whose route or label comes near either box, and the orthogonal ones that
// share a node side with any of these. Ascending, without repeats. The scene reroutes them with
// rerouteConnectors, or everything when the list is long.
std::vector<std::size_t> connectorsToReroute(const RoutingInput& input, const RoutingResult& routes, std::size_t node,
                                             const Box& before);

}  // namespace quillory::routing
