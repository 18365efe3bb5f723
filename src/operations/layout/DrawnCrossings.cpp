/*
 * Routes the connectors of a finished drawing and counts the pairs of them that cross. Nodes and
 * edges become a routing request, each returned route is cut into axis-parallel segments with a
 * bounding box, and two routes are compared segment by segment where their boxes meet. Nothing is
 * kept between calls, so each count pays for a full routing of the graph.
 */
#include "operations/layout/DrawnCrossings.h"

#include <algorithm>
#include <cstddef>

#include "routing/ConnectorRouter.h"

namespace quillory::layered {

namespace {

struct Segment {
    Point from;
    Point to;
    bool horizontal() const { return from.y == to.y; }
};

// An axis-parallel segment pair crosses properly when one runs across the
// other strictly inside both (ends touching or lines running along each
// other do not cross).
bool properlyCross(const Segment& a, const Segment& b) {
    // Parallel segments give false even where they overlap. A horizontal from (0,5) to (10,5)
    // crosses a vertical from (4,0) to (4,8), but not one from (4,0) to (4,5), since 5 < 5 fails.
    if (a.horizontal() == b.horizontal()) return false;
    const Segment& h = a.horizontal() ? a : b;
    const Segment& v = a.horizontal() ? b : a;
    const double x = v.from.x;
    const double y = h.from.y;
    return std::min(h.from.x, h.to.x) < x && x < std::max(h.from.x, h.to.x) && std::min(v.from.y, v.to.y) < y &&
           y < std::max(v.from.y, v.to.y);
}

struct Box {
    double left;
    double top;
    double right;
    double bottom;
    bool meets(const Box& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
};

}  // namespace

std::int64_t countDrawnCrossings(const LayoutGraph& graph, const std::vector<Point>& corners) {
    routing::RoutingInput input;
    input.nodes.reserve(corners.size());
    // Nodes go in by index, so an edge's end indices serve unchanged as the router's.
    for (std::size_t v = 0; v < corners.size(); ++v) input.nodes.push_back({corners[v], graph.nodeSizes[v]});
    for (const LayoutEdge& edge : graph.edges) {
        if (edge.source == edge.target) continue;
        routing::RouteConnector connector;
        connector.source.node = static_cast<std::size_t>(edge.source);
        connector.target.node = static_cast<std::size_t>(edge.target);
        input.connectors.push_back(std::move(connector));
    }
    const routing::RoutingResult result = routing::routeConnectors(input);

    std::vector<std::vector<Segment>> segments(result.routes.size());
    // A route without points keeps this inverted box and an empty segment list, so it adds nothing
    // to the count.
    std::vector<Box> boxes(result.routes.size(), Box{0, 0, -1, -1});
    for (std::size_t c = 0; c < result.routes.size(); ++c) {
        const auto& points = result.routes[c].points;
        if (points.empty()) continue;
        Box box{points.front().x, points.front().y, points.front().x, points.front().y};
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Segment s{points[i], points[i + 1]};
            // A diagonal piece (a fixed connector's) is no orthogonal run.
            if (s.from.x != s.to.x && s.from.y != s.to.y) continue;
            segments[c].push_back(s);
        }
        for (const Point& p : points) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        boxes[c] = box;
    }
    std::int64_t crossings = 0;
    for (std::size_t a = 0; a < segments.size(); ++a)
        for (std::size_t b = a + 1; b < segments.size(); ++b) {
            // This only spares work: a box holds all points of its route, so routes with separate
            // boxes cannot cross.
            if (!boxes[a].meets(boxes[b])) continue;
            const bool crossed = std::any_of(segments[a].begin(), segments[a].end(), [&](const Segment& s) {
                return std::any_of(segments[b].begin(), segments[b].end(),
                                   [&](const Segment& t) { return properlyCross(s, t); });
            });
            // A pair counts once, however often its routes cross.
            crossings += crossed ? 1 : 0;
        }
    return crossings;
}

}  // namespace quillory::layered
