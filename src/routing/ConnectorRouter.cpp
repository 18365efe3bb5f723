#include "routing/ConnectorRouter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "routing/LabelPlacement.h"
#include "routing/ObstacleGrid.h"
#include "routing/OrthogonalSearch.h"
#include "routing/TrackAssignment.h"

namespace quillory::routing {

namespace {

// Segments nearer than this run along each other.
constexpr double kShareReach = 3;
// Runs of two connectors that share a line for longer than this read as one.
constexpr double kLongestSharedRun = 10;
constexpr double kTiny = 1e-6;
constexpr int kBezierSamples = 16;
// A route longer than this many times the distance between its ends is a detour.
constexpr double kDetourLimit = 1.8;
// What a side-less end pays for leaving through a side: one that faces away
// from the other end, one that faces it across the drawing's main direction,
// and one that is not the side it would take unrouted (a tie-break).
constexpr double kAwaySidePenalty = 60;
constexpr double kCrossAxisPenalty = 20;
constexpr double kOtherSidePenalty = 0.5;
// Bend cost of the second search, for a route that came out as a detour.
constexpr double kShortBendCost = 5;
// Searches pay for running along earlier routes only in drawings with at
// most this many connectors to route: the extra cost multiplies the work of
// each search, and on larger drawings the routes are left to the tracks.
constexpr std::size_t kCongestionLimit = 600;
// Searches beyond the first region one routing may make (see wholeDrawingSearches_).
constexpr std::size_t kWholeDrawingSearches = 400;
// Runs out of a port longer than this may move off the port's line beyond their stub.
constexpr double kLongPortRun = 3 * kStubLength;

constexpr Side kSides[4] = {Side::Top, Side::Right, Side::Bottom, Side::Left};

Box nodeBox(const RouteNode& node) { return Box::of(node.position, node.size); }

bool routable(const RouteConnector& connector) {
    return connector.lineType == LineType::SmoothStep && connector.controlPoints.empty();
}

bool sameNode(const RouteConnector& connector) {
    return connector.source.node && connector.target.node && *connector.source.node == *connector.target.node;
}

double bezierReach(double d) { return d >= 0 ? 0.5 * d : 0.25 * 25 * std::sqrt(-d); }

Point bezierControl(Point e, Side side, Point other) {
    switch (side) {
        case Side::Left: return {e.x - bezierReach(e.x - other.x), e.y};
        case Side::Right: return {e.x + bezierReach(other.x - e.x), e.y};
        case Side::Top: return {e.x, e.y - bezierReach(e.y - other.y)};
        case Side::Bottom: return {e.x, e.y + bezierReach(other.y - e.y)};
    }
    return e;
}

// Axis-parallel segments of a route, for finding routes that run along each other.
struct Run {
    double line;  // y of a horizontal run, x of a vertical one
    double low;
    double high;
    std::size_t owner;
};

void collectRuns(const std::vector<Point>& points, std::size_t owner, std::vector<Run>& horizontal,
                 std::vector<Run>& vertical) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        if (std::abs(a.y - b.y) < kTiny && std::abs(a.x - b.x) > kTiny)
            horizontal.push_back({a.y, std::min(a.x, b.x), std::max(a.x, b.x), owner});
        else if (std::abs(a.x - b.x) < kTiny && std::abs(a.y - b.y) > kTiny)
            vertical.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y), owner});
    }
}

// Calls `shared` for every pair of runs of different owners that lie within
// kShareReach of each other across and overlap along by more than `least`.
template <typename Shared>
void findSharedRuns(std::vector<Run>& runs, double least, Shared shared) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (std::size_t j = i + 1; j < runs.size() && runs[j].line - runs[i].line < kShareReach; ++j) {
            if (runs[i].owner == runs[j].owner) continue;
            const double overlap = std::min(runs[i].high, runs[j].high) - std::max(runs[i].low, runs[j].low);
            if (overlap > least) shared(runs[i].owner, runs[j].owner);
        }
}

class Router {
public:
    explicit Router(const RoutingInput& input)
        : input_(input), grid_(boxesOf(input)), inflated_(boxesOf(input, kNodeMargin)) {}

    // Routes every connector, or, with `previous`, only those in `which`:
    // the others keep their previous routes, ports and labels.
    RoutingResult run(const RoutingResult* previous = nullptr, const std::vector<std::size_t>* which = nullptr) {
        const std::size_t n = input_.connectors.size();
        routes_.assign(n, {});
        routed_.assign(n, false);
        frozen_.assign(n, previous != nullptr);
        if (previous && which)
            for (std::size_t c : *which)
                if (c < n) frozen_[c] = false;
        parallel_ = parallelIndices(input_);
        chooseMainAxis();
        for (std::size_t c = 0; c < n; ++c) {
            if (frozen_[c] && c < previous->routes.size()) {
                routes_[c] = previous->routes[c];
            } else {
                frozen_[c] = false;
                drawPlain(c);
            }
        }
        std::vector<bool> reroute(n, false);
        for (std::size_t c = 0; c < n; ++c) reroute[c] = candidate(c) && (parallel_[c] > 0 || plainTouchesNode(c));
        markSharedLines(reroute);
        // Decided for the whole drawing, so that rerouting a few connectors
        // routes them as routing everything would.
        std::size_t routedCount = 0;
        for (std::size_t c = 0; c < n; ++c)
            if (frozen_[c] ? routes_[c].kind == RouteKind::Routed : reroute[c]) ++routedCount;
        congestion_ = routedCount <= kCongestionLimit;
        // Only searches that pay for running along earlier routes read the
        // kept routes' runs; they go in before the first search.
        if (congestion_)
            for (std::size_t c = 0; c < n; ++c)
                if (frozen_[c] && routes_[c].kind == RouteKind::Routed) recordUsage(c, routes_[c].points);
        // Routed ends get ports of their own along their sides, so a plain
        // route that uses a side a routed one takes is routed too.
        for (bool more = true; more;) {
            more = false;
            for (std::size_t c = 0; c < n; ++c)
                if (reroute[c] && !routed_[c]) route(c);
            // Four sides per node, in side order.
            std::vector<bool> taken(input_.nodes.size() * 4, false);
            const auto sideIndex = [](std::size_t node, Side side) {
                return node * 4 + static_cast<std::size_t>(side);
            };
            for (std::size_t c = 0; c < n; ++c)
                if (routed_[c])
                    forEachNodeEnd(c, [&](std::size_t node, Side side) { taken[sideIndex(node, side)] = true; });
            for (std::size_t c = 0; c < n; ++c) {
                if (!candidate(c) || reroute[c]) continue;
                forEachNodeEnd(c, [&](std::size_t node, Side side) {
                    if (taken[sideIndex(node, side)]) reroute[c] = more = true;
                });
            }
        }
        assignPorts();
        separateTracks();
        shortenFacingPortRuns();
        placeAllLabels();
        return {std::move(routes_)};
    }

    std::pair<Side, Side> sides(std::size_t c, int k) const {
        const RouteConnector& connector = input_.connectors[c];
        const auto stored = [](const RouteEnd& end) {
            return end.node ? end.storedSide.value_or(Side::Top) : kFreeEndSide;
        };
        if (sameNode(connector)) return {stored(connector.source), stored(connector.target)};
        const Point s = reference(connector.source);
        const Point t = reference(connector.target);
        const double dx = t.x - s.x;
        const double dy = t.y - s.y;
        const bool horizontal = std::abs(dx) > std::abs(dy);
        std::pair<Side, Side> fallback;
        if (k == 0) {
            fallback = horizontal ? (dx >= 0 ? std::pair{Side::Right, Side::Left} : std::pair{Side::Left, Side::Right})
                                  : (dy >= 0 ? std::pair{Side::Bottom, Side::Top} : std::pair{Side::Top, Side::Bottom});
        } else if (k % 2 == 1) {
            fallback = horizontal ? std::pair{Side::Bottom, Side::Bottom} : std::pair{Side::Right, Side::Right};
        } else {
            fallback = horizontal ? std::pair{Side::Top, Side::Top} : std::pair{Side::Left, Side::Left};
        }
        const auto pick = [](const RouteEnd& end, Side side) {
            if (!end.node) return kFreeEndSide;
            return end.storedSide.value_or(side);
        };
        return {pick(connector.source, fallback.first), pick(connector.target, fallback.second)};
    }

    static std::vector<int> parallelIndices(const RoutingInput& input) {
        std::vector<int> indices(input.connectors.size(), 0);
        std::map<std::pair<std::size_t, std::size_t>, int> counters;
        for (std::size_t c = 0; c < input.connectors.size(); ++c) {
            const RouteConnector& connector = input.connectors[c];
            if (!connector.source.node || !connector.target.node) continue;
            if (connector.source.storedSide || connector.target.storedSide) continue;
            const auto key = std::minmax(*connector.source.node, *connector.target.node);
            indices[c] = counters[key]++;
        }
        return indices;
    }

private:
    static std::vector<Box> boxesOf(const RoutingInput& input, double inflate = 0) {
        std::vector<Box> boxes;
        boxes.reserve(input.nodes.size());
        for (const RouteNode& node : input.nodes) boxes.push_back(nodeBox(node).inflated(inflate));
        return boxes;
    }

    const Box& box(std::size_t node) const { return grid_.boxes()[node]; }

    Point reference(const RouteEnd& end) const { return end.node ? box(*end.node).centre() : end.point; }

    Point endPoint(const RouteEnd& end, Side side) const {
        return end.node ? attachmentPoint(box(*end.node), side) : end.point;
    }

    std::size_t nodeOf(const RouteEnd& end) const { return end.node ? *end.node : kNoNode; }

    template <typename Visit>
    void forEachNodeEnd(std::size_t c, Visit visit) const {
        const RouteConnector& connector = input_.connectors[c];
        if (connector.source.node) visit(*connector.source.node, routes_[c].sourceSide);
        if (connector.target.node) visit(*connector.target.node, routes_[c].targetSide);
    }

    // A connector the router may route: orthogonal, without bends, between
    // two different ends.
    bool candidate(std::size_t c) const {
        const RouteConnector& connector = input_.connectors[c];
        return !frozen_[c] && routable(connector) && !sameNode(connector);
    }

    // The drawing's main direction: the axis along which most connected
    // pairs of nodes lie apart without overlapping across it.
    void chooseMainAxis() {
        int horizontal = 0;
        int vertical = 0;
        for (const RouteConnector& connector : input_.connectors) {
            if (!connector.source.node || !connector.target.node || sameNode(connector)) continue;
            const Box& a = box(*connector.source.node);
            const Box& b = box(*connector.target.node);
            const bool apartX = a.right < b.left || b.right < a.left;
            const bool apartY = a.bottom < b.top || b.bottom < a.top;
            if (apartX && !apartY) ++horizontal;
            if (apartY && !apartX) ++vertical;
        }
        if (horizontal > 2 * vertical) mainAxis_ = 1;
        if (vertical > 2 * horizontal) mainAxis_ = 2;
    }

    void drawPlain(std::size_t c) {
        const RouteConnector& connector = input_.connectors[c];
        ConnectorRoute& route = routes_[c];
        std::tie(route.sourceSide, route.targetSide) = sides(c, parallel_[c]);
        const Point s = endPoint(connector.source, route.sourceSide);
        const Point t = endPoint(connector.target, route.targetSide);
        if (!routable(connector)) {
            route.kind = RouteKind::Fixed;
            if (!connector.controlPoints.empty()) {
                route.points.push_back(s);
                route.points.insert(route.points.end(), connector.controlPoints.begin(), connector.controlPoints.end());
                route.points.push_back(t);
                route.labelCentre = halfLengthPoint(route.points);
            } else if (connector.lineType == LineType::Bezier) {
                const Point c1 = bezierControl(s, route.sourceSide, t);
                const Point c2 = bezierControl(t, route.targetSide, s);
                for (int i = 0; i <= kBezierSamples; ++i) {
                    const double u = static_cast<double>(i) / kBezierSamples;
                    const double v = 1 - u;
                    route.points.push_back(
                        {v * v * v * s.x + 3 * v * v * u * c1.x + 3 * v * u * u * c2.x + u * u * u * t.x,
                         v * v * v * s.y + 3 * v * v * u * c1.y + 3 * v * u * u * c2.y + u * u * u * t.y});
                }
                route.labelCentre = Point{s.x * 0.125 + c1.x * 0.375 + c2.x * 0.375 + t.x * 0.125,
                                          s.y * 0.125 + c1.y * 0.375 + c2.y * 0.375 + t.y * 0.125};
            } else {
                route.points = {s, t};
                route.labelCentre = Point{(s.x + t.x) / 2, (s.y + t.y) / 2};
            }
        } else {
            route.kind = RouteKind::Step;
            StepRoute step = stepRoute(s, route.sourceSide, t, route.targetSide);
            route.points = std::move(step.points);
            route.labelCentre = step.label;
        }
        if (!connector.labelSize) route.labelCentre.reset();
    }

    bool plainTouchesNode(std::size_t c) const {
        const RouteConnector& connector = input_.connectors[c];
        const std::size_t source = nodeOf(connector.source);
        const std::size_t target = nodeOf(connector.target);
        const auto& points = routes_[c].points;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (grid_.segmentBlocked(points[i - 1], points[i], source, target, false)) return true;
            for (const std::size_t own : {source, target})
                if (own != kNoNode && segmentMeetsBox(points[i - 1], points[i], box(own), true)) return true;
        }
        return false;
    }

    void markSharedLines(std::vector<bool>& reroute) const {
        std::vector<Run> horizontal;
        std::vector<Run> vertical;
        for (std::size_t c = 0; c < routes_.size(); ++c) collectRuns(routes_[c].points, c, horizontal, vertical);
        const auto shared = [&](std::size_t a, std::size_t b) {
            if (candidate(a)) reroute[a] = true;
            if (candidate(b)) reroute[b] = true;
        };
        findSharedRuns(horizontal, kTiny, shared);
        findSharedRuns(vertical, kTiny, shared);
    }

    double sidePenalty(const RouteEnd& end, const RouteEnd& other, Side side, Side plain) const {
        const Box& own = box(*end.node);
        const Box far = other.node ? box(*other.node) : Box{other.point.x, other.point.y, other.point.x, other.point.y};
        bool facing = false;
        switch (side) {
            case Side::Right: facing = far.left >= own.right; break;
            case Side::Left: facing = far.right <= own.left; break;
            case Side::Bottom: facing = far.top >= own.bottom; break;
            case Side::Top: facing = far.bottom <= own.top; break;
        }
        double penalty = side == plain ? 0 : kOtherSidePenalty;
        if (!facing) return penalty + kAwaySidePenalty;
        const int axis = isHorizontal(side) ? 1 : 2;
        if (mainAxis_ != 0 && axis != mainAxis_) penalty += kCrossAxisPenalty;
        return penalty;
    }

    std::vector<SearchEnd> searchEnds(const RouteEnd& end, const RouteEnd& other, Side plain) const {
        if (!end.node) return {{end.point, kFreeEndSide, 0}};
        if (end.storedSide) return {{attachmentPoint(box(*end.node), *end.storedSide), *end.storedSide, 0}};
        std::vector<SearchEnd> ends;
        for (const Side side : kSides)
            ends.push_back({attachmentPoint(box(*end.node), side), side, sidePenalty(end, other, side, plain)});
        return ends;
    }

    // Whether one of `ends` runs its stub out to a point outside every node
    // but the connector's own.
    bool anyOpen(const std::vector<SearchEnd>& ends, const SearchRequest& request) const {
        std::vector<std::size_t> found;
        for (const SearchEnd& end : ends) {
            const Point o = outward(end.side);
            const Point q{end.point.x + o.x * kStubLength, end.point.y + o.y * kStubLength};
            found.clear();
            grid_.query({q.x, q.y, q.x, q.y}, found);
            const bool inside = std::any_of(found.begin(), found.end(), [&](std::size_t node) {
                if (node == request.sourceNode || node == request.targetNode) return false;
                const Box& b = box(node);
                return q.x > b.left && q.x < b.right && q.y > b.top && q.y < b.bottom;
            });
            if (!inside) return true;
        }
        return false;
    }

    void route(std::size_t c) {
        const RouteConnector& connector = input_.connectors[c];
        ConnectorRoute& result = routes_[c];
        const Side plainSource = result.sourceSide;
        const Side plainTarget = result.targetSide;
        SearchRequest request;
        // Parallel connectors are routed as the first of them would be, side by side.
        const std::pair<Side, Side> first = parallel_[c] > 0 ? sides(c, 0) : std::pair{plainSource, plainTarget};
        request.starts = searchEnds(connector.source, connector.target, first.first);
        request.goals = searchEnds(connector.target, connector.source, first.second);
        request.sourceNode = nodeOf(connector.source);
        request.targetNode = nodeOf(connector.target);
        // An end whose every way out starts inside another node has no way
        // round; the search would look over the whole drawing to learn that.
        if (!anyOpen(request.starts, request) || !anyOpen(request.goals, request)) return;
        SearchSettings settings;
        settings.margin = kNodeMargin;
        settings.wholeDrawingSearches = &wholeDrawingSearches_;
        if (congestion_) {
            settings.usage = &usage_;
        } else {
            settings.sideCost = 0;
        }
        SearchResult found = searchRoute(grid_, inflated_, request, settings);
        if (!found.found) return;  // no way round: the plain route stays
        const auto detour = [](const std::vector<Point>& points) {
            const double direct = std::hypot(points.back().x - points.front().x, points.back().y - points.front().y);
            return direct > 0 && polylineLength(points) > kDetourLimit * direct;
        };
        if (detour(found.points)) {
            settings.bendCost = kShortBendCost;
            SearchResult shorter = searchRoute(grid_, inflated_, request, settings);
            if (shorter.found && polylineLength(shorter.points) < polylineLength(found.points))
                found = std::move(shorter);
        }
        result.kind = RouteKind::Routed;
        result.sourceSide = request.starts[found.start].side;
        result.targetSide = request.goals[found.goal].side;
        result.points = std::move(found.points);
        recordUsage(c, result.points);
        routed_[c] = true;
    }

    // The runs of a route the later searches pay for running along (its
    // inner runs) or crossing (all of them).
    void recordUsage(std::size_t c, const std::vector<Point>& points) {
        const std::size_t source = nodeOf(input_.connectors[c].source);
        const std::size_t target = nodeOf(input_.connectors[c].target);
        for (std::size_t i = 1; i < points.size(); ++i)
            usage_.add(points[i - 1], points[i], source, target, i == 1 || i + 1 == points.size());
    }

    // Moves the end of `points` (the first point when `atStart`) to `to`,
    // keeping the route orthogonal: the run out of the port moves across
    // with it.
    static void moveEnd(std::vector<Point>& points, Point to, bool atStart) {
        if (points.size() < 2) return;
        if (!atStart) std::reverse(points.begin(), points.end());
        const Point from = points[0];
        const bool runHorizontal = std::abs(points[1].y - from.y) < kTiny;
        points[0] = to;
        if (points.size() == 2) {
            // A straight route gets a jog halfway when its ends no longer line up.
            const Point other = points[1];
            if (runHorizontal && std::abs(other.y - to.y) > kTiny) {
                const double mid = (to.x + other.x) / 2;
                points = {to, {mid, to.y}, {mid, other.y}, other};
            } else if (!runHorizontal && std::abs(other.x - to.x) > kTiny) {
                const double mid = (to.y + other.y) / 2;
                points = {to, {to.x, mid}, {other.x, mid}, other};
            }
        } else if (runHorizontal) {
            points[1].y = to.y;
        } else {
            points[1].x = to.x;
        }
        if (!atStart) std::reverse(points.begin(), points.end());
    }

    // Whether the first (or last) two segments of `points` come nearer than
    // the margin to a node other than the connector's own ends.
    bool endRunsBlocked(std::size_t c, const std::vector<Point>& points, bool atStart) const {
        const RouteConnector& connector = input_.connectors[c];
        const std::size_t source = nodeOf(connector.source);
        const std::size_t target = nodeOf(connector.target);
        const std::size_t n = points.size();
        for (std::size_t k = 0; k < 2 && k + 1 < n; ++k) {
            const std::size_t i = atStart ? k : n - 2 - k;
            if (grid_.segmentBlocked(points[i], points[i + 1], source, target, true, kNodeMargin - kTiny)) return true;
        }
        return false;
    }

    // Moves the end of `points` to `to` on `side` through a short jog just
    // outside the node, leaving the rest of the route as it is.
    static void jogEnd(std::vector<Point>& points, Point to, Side side, bool atStart) {
        if (points.size() < 2) return;
        if (!atStart) std::reverse(points.begin(), points.end());
        const Point o = outward(side);
        const double reach = kStubLength / 2;
        const Point from = points[0];
        const Point out{to.x + o.x * reach, to.y + o.y * reach};
        const Point back{from.x + o.x * reach, from.y + o.y * reach};
        points[0] = back;
        points.insert(points.begin(), {to, out});
        points = simplifyPolyline(std::move(points));
        if (!atStart) std::reverse(points.begin(), points.end());
    }

    void assignPorts() {
        struct PortUse {
            std::size_t connector;
            bool source;
            double key;   // where the route goes, across the side
            double turn;  // how soon it turns away
        };
        std::map<std::pair<std::size_t, Side>, std::vector<PortUse>> uses;
        std::set<std::pair<std::size_t, Side>> reservedMiddle;
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            const RouteConnector& connector = input_.connectors[c];
            for (const bool source : {true, false}) {
                const RouteEnd& end = source ? connector.source : connector.target;
                if (!end.node) continue;
                const Side side = source ? routes_[c].sourceSide : routes_[c].targetSide;
                if (!routed_[c]) {
                    reservedMiddle.insert({*end.node, side});
                    continue;
                }
                const auto& points = routes_[c].points;
                const RouteEnd& other = source ? connector.target : connector.source;
                const Point far = reference(other);
                const bool alongX = !isHorizontal(side);
                // The corner after the run out of the port tells which way the route turns.
                const Point next = points.size() > 2 ? (source ? points[2] : points[points.size() - 3]) : far;
                const Point corner = points.size() > 2 ? (source ? points[1] : points[points.size() - 2]) : far;
                const Box& own = box(*end.node);
                const double centre = alongX ? own.centre().x : own.centre().y;
                const double heading = (alongX ? next.x : next.y) - centre;
                const double reach = alongX ? std::abs(corner.y - own.centre().y) : std::abs(corner.x - own.centre().x);
                // Routes turning towards the low end take the low ports, the
                // soonest turning outermost; routes turning high the reverse.
                const double turn = heading < -kTiny ? reach : heading > kTiny ? -reach : 0;
                uses[{*end.node, side}].push_back({c, source, alongX ? far.x : far.y, turn});
            }
        }
        for (auto& [where, list] : uses) {
            const auto& [node, side] = where;
            std::stable_sort(list.begin(), list.end(), [](const PortUse& a, const PortUse& b) {
                const int ga = a.turn > 0 ? 0 : a.turn < 0 ? 2 : 1;
                const int gb = b.turn > 0 ? 0 : b.turn < 0 ? 2 : 1;
                if (ga != gb) return ga < gb;
                if (ga == 0 && a.turn != b.turn) return a.turn < b.turn;
                if (ga == 2 && a.turn != b.turn) return a.turn < b.turn;
                return a.key < b.key;
            });
            const Box& own = box(node);
            const bool alongX = !isHorizontal(side);
            const double low = alongX ? own.left : own.top;
            const double high = alongX ? own.right : own.bottom;
            const bool reserve = reservedMiddle.contains(where);
            const std::size_t slots = list.size() + (reserve ? 1 : 0);
            if (slots == 1) continue;  // a single routed end keeps the middle
            std::size_t slot = 0;
            const std::size_t middle = slots / 2;
            for (const PortUse& use : list) {
                if (reserve && slot == middle && slots % 2 == 1) ++slot;
                const double at = low + (high - low) * static_cast<double>(slot + 1) / static_cast<double>(slots + 1);
                ++slot;
                auto& points = routes_[use.connector].points;
                const std::vector<Point> before = points;
                const Point port = attachmentPointAt(own, side, at);
                moveEnd(points, port, use.source);
                if (endRunsBlocked(use.connector, points, use.source)) {
                    // The whole run out of the port would move into a node:
                    // the route jogs over to its old line right by the node instead.
                    points = before;
                    jogEnd(points, port, side, use.source);
                    // Too near another node even so: this end keeps the middle.
                    if (endRunsBlocked(use.connector, points, use.source)) points = before;
                }
            }
        }
    }

    // A long run out of a port is cut a stub's length from the port, so that
    // its far part can take a track of its own (the cut becomes a jog).
    static void splitPortRuns(std::vector<Point>& points) {
        if (points.size() < 2) return;
        for (const bool atStart : {true, false}) {
            const std::size_t n = points.size();
            const Point port = atStart ? points[0] : points[n - 1];
            const Point next = atStart ? points[1] : points[n - 2];
            const double length = std::abs(next.x - port.x) + std::abs(next.y - port.y);
            if (length <= kLongPortRun) continue;
            const Point cut{port.x + (next.x - port.x) * kStubLength / length,
                            port.y + (next.y - port.y) * kStubLength / length};
            if (atStart)
                points.insert(points.begin() + 1, {cut, cut});
            else
                points.insert(points.end() - 1, {cut, cut});
        }
    }

    // The runs of every route by line, for runsAlongOthers: built on first
    // use, with the connectors whose routes changed since kept apart.
    struct RunIndex {
        bool built = false;
        std::vector<Run> horizontal;
        std::vector<Run> vertical;
        std::vector<bool> changed;
        std::vector<std::size_t> changedList;
    };

    // Whether the route keeps the margin to every node but its own ends and
    // stays out of those.
    bool routeClear(std::size_t c, const std::vector<Point>& points) const {
        const RouteConnector& connector = input_.connectors[c];
        const std::size_t source = nodeOf(connector.source);
        const std::size_t target = nodeOf(connector.target);
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (grid_.segmentBlocked(points[i - 1], points[i], source, target, true, kNodeMargin - kTiny)) return false;
            for (const std::size_t own : {source, target})
                if (own != kNoNode && segmentMeetsBox(points[i - 1], points[i], box(own), true)) return false;
        }
        return true;
    }

    // Two connectors leaving facing sides of neighbouring nodes on one line
    // would each run past the other's port before turning: both turn
    // halfway between the ports instead, where that keeps them clear of the
    // nodes and off the other routes' lines.
    void shortenFacingPortRuns() {
        struct PortRun {
            std::size_t connector;
            bool atStart;
            Point port;
            Point corner;
        };
        RunIndex index;
        std::vector<PortRun> horizontal;
        std::vector<PortRun> vertical;
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            const auto& points = routes_[c].points;
            if (points.size() < 2 || routes_[c].kind == RouteKind::Fixed) continue;
            for (const bool atStart : {true, false}) {
                const PortRun run{c, atStart, atStart ? points.front() : points.back(),
                                  atStart ? points[1] : points[points.size() - 2]};
                if (std::abs(run.port.y - run.corner.y) < kTiny && std::abs(run.port.x - run.corner.x) > kTiny)
                    horizontal.push_back(run);
                else if (std::abs(run.port.x - run.corner.x) < kTiny && std::abs(run.port.y - run.corner.y) > kTiny)
                    vertical.push_back(run);
            }
        }
        for (const bool alongX : {true, false}) {
            auto& runs = alongX ? horizontal : vertical;
            const auto line = [&](const PortRun& run) { return alongX ? run.port.y : run.port.x; };
            const auto at = [&](Point p) { return alongX ? p.x : p.y; };
            std::sort(runs.begin(), runs.end(), [&](const PortRun& a, const PortRun& b) { return line(a) < line(b); });
            for (std::size_t i = 0; i < runs.size(); ++i)
                for (std::size_t j = i + 1; j < runs.size() && line(runs[j]) - line(runs[i]) < kShareReach; ++j) {
                    const PortRun& a = runs[i];
                    const PortRun& b = runs[j];
                    if (a.connector == b.connector) continue;
                    // Facing: each heads towards the other's port.
                    const double gap = at(b.port) - at(a.port);
                    if (gap * (at(a.corner) - at(a.port)) <= 0 || gap * (at(b.corner) - at(b.port)) >= 0) continue;
                    const double overlap =
                        std::min(std::max(at(a.port), at(a.corner)), std::max(at(b.port), at(b.corner))) -
                        std::max(std::min(at(a.port), at(a.corner)), std::min(at(b.port), at(b.corner)));
                    if (overlap <= kLongestSharedRun) continue;
                    // Halfway between the ports; else as near the other's corner as
                    // a shared run may come; else right at the stub's end.
                    const double middle = (at(a.port) + at(b.port)) / 2;
                    for (const auto& [run, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                        const double heading = at(run->corner) > at(run->port) ? 1 : -1;
                        const double otherCorner = at(portCorner(other->connector, other->atStart));
                        const double own = at(portCorner(run->connector, run->atStart));
                        if ((own - otherCorner) * heading <= kLongestSharedRun) break;
                        for (const double to : {middle, otherCorner + heading * (kLongestSharedRun - 1),
                                                at(run->port) + heading * kStubLength})
                            if (pullCorner(run->connector, run->atStart, to, alongX, index)) break;
                    }
                    // Where the nodes leave no room to turn sooner, one of the
                    // two ports moves along its side onto a line of its own.
                    const auto stillShared = [&] {
                        const Point ca = portCorner(a.connector, a.atStart);
                        const Point cb = portCorner(b.connector, b.atStart);
                        const double shared = std::min(std::max(at(a.port), at(ca)), std::max(at(b.port), at(cb))) -
                                              std::max(std::min(at(a.port), at(ca)), std::min(at(b.port), at(cb)));
                        return shared > kLongestSharedRun;
                    };
                    if (!stillShared()) continue;
                    bool moved = false;
                    for (const double by : {kTrackSpacing, -kTrackSpacing, 2 * kTrackSpacing, -2 * kTrackSpacing})
                        for (const PortRun* run : {&a, &b})
                            if (!moved) moved = shiftPort(run->connector, run->atStart, by, alongX, index);
                }
        }
    }

    // The corner after the run out of a port.
    Point portCorner(std::size_t c, bool atStart) const {
        const auto& points = routes_[c].points;
        return atStart ? points[1] : points[points.size() - 2];
    }

    // Moves the corner after the run out of a routed port back to `to`
    // along the run, with the segment beyond it, where the route stays
    // clear, off the other routes' lines, and the run keeps its stub.
    bool pullCorner(std::size_t c, bool atStart, double to, bool alongX, RunIndex& index) {
        if (!routed_[c] || frozen_[c]) return false;
        auto points = routes_[c].points;
        if (points.size() < 4) return false;
        if (!atStart) std::reverse(points.begin(), points.end());
        const double from = alongX ? points[0].x : points[0].y;
        const double current = alongX ? points[1].x : points[1].y;
        if (std::abs(to - from) < kStubLength - kTiny || std::abs(to - from) >= std::abs(current - from) ||
            (to - from) * (current - from) <= 0)
            return false;
        for (std::size_t k : {std::size_t{1}, std::size_t{2}}) (alongX ? points[k].x : points[k].y) = to;
        if (!atStart) std::reverse(points.begin(), points.end());
        if (!routeClear(c, points) || runsAlongOthers(c, points, index)) return false;
        routes_[c].points = std::move(points);
        if (!index.changed[c]) {
            index.changed[c] = true;
            index.changedList.push_back(c);
        }
        return true;
    }

    // Moves a routed port `by` along its side, with the run out of it, where
    // the port stays on the side and the route clear and off other lines.
    bool shiftPort(std::size_t c, bool atStart, double by, bool alongX, RunIndex& index) {
        if (!routed_[c] || frozen_[c]) return false;
        const RouteConnector& connector = input_.connectors[c];
        const RouteEnd& end = atStart ? connector.source : connector.target;
        if (!end.node) return false;
        auto points = routes_[c].points;
        if (points.size() < 3) return false;
        if (!atStart) std::reverse(points.begin(), points.end());
        // A horizontal run leaves a left or right side: the port moves in y.
        const Box& own = box(*end.node);
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}}) (alongX ? points[k].y : points[k].x) += by;
        const double along = alongX ? points[0].y : points[0].x;
        if (along < (alongX ? own.top : own.left) + kTiny || along > (alongX ? own.bottom : own.right) - kTiny)
            return false;
        if (!atStart) std::reverse(points.begin(), points.end());
        if (!routeClear(c, points) || runsAlongOthers(c, points, index)) return false;
        routes_[c].points = std::move(points);
        if (!index.changed[c]) {
            index.changed[c] = true;
            index.changedList.push_back(c);
        }
        return true;
    }

    // Whether `points`, a new route for connector `c`, run along another
    // connector's route for longer than a shared run may.
    bool runsAlongOthers(std::size_t c, const std::vector<Point>& points, RunIndex& index) const {
        if (!index.built) {
            for (std::size_t other = 0; other < routes_.size(); ++other)
                collectRuns(routes_[other].points, other, index.horizontal, index.vertical);
            for (auto* runs : {&index.horizontal, &index.vertical})
                std::sort(runs->begin(), runs->end(), [](const Run& a, const Run& b) { return a.line < b.line; });
            index.changed.assign(routes_.size(), false);
            index.built = true;
        }
        std::vector<Run> horizontal;
        std::vector<Run> vertical;
        collectRuns(points, c, horizontal, vertical);
        const auto along = [&](const Run& own, const Run& other) {
            return std::abs(own.line - other.line) <= kShareReach &&
                   std::min(own.high, other.high) - std::max(own.low, other.low) > kLongestSharedRun;
        };
        for (const bool alongX : {true, false}) {
            const auto& indexed = alongX ? index.horizontal : index.vertical;
            for (const Run& own : alongX ? horizontal : vertical) {
                auto it = std::lower_bound(indexed.begin(), indexed.end(), own.line - kShareReach,
                                           [](const Run& run, double line) { return run.line < line; });
                for (; it != indexed.end() && it->line <= own.line + kShareReach; ++it)
                    if (it->owner != c && !index.changed[it->owner] && along(own, *it)) return true;
                for (std::size_t other : index.changedList) {
                    if (other == c) continue;
                    std::vector<Run> otherHorizontal;
                    std::vector<Run> otherVertical;
                    collectRuns(routes_[other].points, other, otherHorizontal, otherVertical);
                    for (const Run& run : alongX ? otherHorizontal : otherVertical)
                        if (along(own, run)) return true;
                }
            }
        }
        return false;
    }

    void separateTracks() {
        std::vector<TrackedRoute> tracked(routes_.size());
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            tracked[c].points = routes_[c].points;
            tracked[c].pinned = !routed_[c];
            if (routed_[c]) splitPortRuns(tracked[c].points);
        }
        assignTracks(tracked, grid_, kTrackSpacing, kNodeMargin);
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            if (!routed_[c]) continue;
            const RouteConnector& connector = input_.connectors[c];
            const std::size_t source = nodeOf(connector.source);
            const std::size_t target = nodeOf(connector.target);
            const auto& points = tracked[c].points;
            bool clear = true;
            for (std::size_t i = 1; i < points.size() && clear; ++i) {
                if (grid_.segmentBlocked(points[i - 1], points[i], source, target, true)) clear = false;
                for (const std::size_t own : {source, target})
                    if (own != kNoNode && segmentMeetsBox(points[i - 1], points[i], box(own), true)) clear = false;
            }
            // A track that would reach into a node is not taken.
            if (clear) routes_[c].points = simplifyPolyline(points);
        }
    }

    LabelRequest labelRequest(std::size_t c) const {
        const ConnectorRoute& route = routes_[c];
        LabelRequest request;
        request.route = &route.points;
        request.size = input_.connectors[c].labelSize;
        request.movable = route.kind != RouteKind::Fixed && !frozen_[c];
        request.preferred = (route.kind == RouteKind::Routed && !frozen_[c]) || !route.labelCentre
                                ? halfLengthPoint(route.points)
                                : *route.labelCentre;
        return request;
    }

    void placeAllLabels() {
        if (std::find(frozen_.begin(), frozen_.end(), true) == frozen_.end()) {
            std::vector<LabelRequest> requests;
            requests.reserve(routes_.size());
            for (std::size_t c = 0; c < routes_.size(); ++c) requests.push_back(labelRequest(c));
            const auto centres = placeLabels(requests, grid_);
            for (std::size_t c = 0; c < routes_.size(); ++c) routes_[c].labelCentre = centres[c];
            return;
        }
        // A reroute moves only the labels of the connectors it routed; every
        // other label stays, and only the lines and labels near the routes of
        // the moving ones can meet them.
        std::vector<std::size_t> movers;
        double largest = 0;
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            const auto& size = input_.connectors[c].labelSize;
            if (size) largest = std::max({largest, size->width, size->height});
            if (size && !frozen_[c] && routes_[c].kind != RouteKind::Fixed) movers.push_back(c);
        }
        if (movers.empty()) return;
        // The runs of the moving labels' routes, grown by a label and the margin.
        std::vector<Box> reach;
        for (const std::size_t c : movers) {
            const auto& points = routes_[c].points;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Point a = points[i];
                const Point b = points[i + 1 < points.size() ? i + 1 : i];
                const Box run{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
                if (std::isfinite(run.left + run.top + run.right + run.bottom))
                    reach.push_back(run.inflated(largest + kNodeMargin));
            }
        }
        const ObstacleGrid near(reach);
        std::vector<bool> moving(routes_.size(), false);
        for (const std::size_t c : movers) moving[c] = true;
        // The others stand in by their runs and labels near the moving ones.
        LabelSurroundings around;
        for (std::size_t c = 0; c < routes_.size(); ++c) {
            if (moving[c]) continue;
            const auto& points = routes_[c].points;
            for (std::size_t i = 1; i < points.size(); ++i)
                if (near.segmentBlocked(points[i - 1], points[i], kNoNode, kNoNode, false))
                    around.lines.emplace_back(points[i - 1], points[i]);
            const auto& size = input_.connectors[c].labelSize;
            const auto& centre = routes_[c].labelCentre;
            if (size && centre && near.segmentBlocked(*centre, *centre, kNoNode, kNoNode, false, largest))
                around.chips.emplace_back(*centre, *size);
        }
        std::vector<LabelRequest> requests;
        requests.reserve(movers.size());
        for (const std::size_t c : movers) requests.push_back(labelRequest(c));
        const auto centres = placeLabels(requests, grid_, around);
        for (std::size_t k = 0; k < movers.size(); ++k) routes_[movers[k]].labelCentre = centres[k];
    }

    const RoutingInput& input_;
    ObstacleGrid grid_;
    ObstacleGrid inflated_;   // every box grown by the margin
    LineUsage usage_;         // the inner runs of the routes found so far, with their ends
    bool congestion_ = true;  // whether searches pay for runs along earlier routes
    // Searches beyond the first region this routing may still make: the
    // connectors that need the long way round find it, while a pile of
    // overlapping nodes cannot make every search cover the drawing.
    std::size_t wholeDrawingSearches_ = kWholeDrawingSearches;
    std::vector<ConnectorRoute> routes_;
    std::vector<bool> routed_;
    std::vector<bool> frozen_;  // kept as routed before
    std::vector<int> parallel_;
    int mainAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical
};

}  // namespace

namespace {

void checkNodeIndices(const RoutingInput& input) {
    for (std::size_t c = 0; c < input.connectors.size(); ++c)
        for (const RouteEnd* end : {&input.connectors[c].source, &input.connectors[c].target})
            if (end->node && *end->node >= input.nodes.size()) {
                // Appended, not added: g++ 12 warns falsely (-Wrestrict) about the sum once inlined.
                std::string message = "Connector ";
                message.append(std::to_string(c)).append(" names node ").append(std::to_string(*end->node));
                message.append(", but there are ").append(std::to_string(input.nodes.size())).append(" nodes");
                throw std::out_of_range(message);
            }
}

}  // namespace

RoutingResult routeConnectors(const RoutingInput& input) {
    checkNodeIndices(input);
    return Router(input).run();
}

RoutingResult rerouteConnectors(const RoutingInput& input, const RoutingResult& previous,
                                const std::vector<std::size_t>& which) {
    checkNodeIndices(input);
    return Router(input).run(&previous, &which);
}

std::pair<Side, Side> plainSides(const RoutingInput& input, std::size_t connector, int parallelIndex) {
    return Router(input).sides(connector, parallelIndex);
}

std::vector<std::size_t> connectorsToReroute(const RoutingInput& input, const RoutingResult& routes, std::size_t node,
                                             const Box& before) {
    std::vector<std::size_t> result;
    if (node >= input.nodes.size()) return result;
    const Box after = nodeBox(input.nodes[node]);
    // A route within the margin and a track's width of either box may run
    // differently now.
    const double reach = kNodeMargin + kTrackSpacing + kShareReach;
    const Box near[2] = {before.inflated(reach), after.inflated(reach)};
    std::set<std::pair<std::size_t, Side>> sides;
    const auto touches = [&](const ConnectorRoute& route, const std::optional<Size>& label) {
        for (const Box& region : near) {
            for (std::size_t i = 1; i < route.points.size(); ++i)
                if (segmentMeetsBox(route.points[i - 1], route.points[i], region, false)) return true;
            if (label && route.labelCentre) {
                const Box chip{route.labelCentre->x - label->width / 2, route.labelCentre->y - label->height / 2,
                               route.labelCentre->x + label->width / 2, route.labelCentre->y + label->height / 2};
                if (boxesOverlap(chip, region)) return true;
            }
        }
        return false;
    };
    std::vector<bool> chosen(input.connectors.size(), false);
    for (std::size_t c = 0; c < input.connectors.size() && c < routes.routes.size(); ++c) {
        const RouteConnector& connector = input.connectors[c];
        const bool attached = connector.source.node == node || connector.target.node == node;
        // A fixed connector's way depends on its ends alone; only its label may need a new place.
        const bool fixed = routes.routes[c].kind == RouteKind::Fixed;
        if (attached || (!fixed && touches(routes.routes[c], connector.labelSize))) chosen[c] = true;
    }
    // Connectors that share a side with a chosen one may get other ports.
    for (std::size_t c = 0; c < input.connectors.size() && c < routes.routes.size(); ++c) {
        if (!chosen[c] || routes.routes[c].kind == RouteKind::Fixed) continue;
        const RouteConnector& connector = input.connectors[c];
        if (connector.source.node) sides.insert({*connector.source.node, routes.routes[c].sourceSide});
        if (connector.target.node) sides.insert({*connector.target.node, routes.routes[c].targetSide});
    }
    for (std::size_t c = 0; c < input.connectors.size() && c < routes.routes.size(); ++c) {
        const RouteConnector& connector = input.connectors[c];
        if (routes.routes[c].kind == RouteKind::Fixed) {
            if (chosen[c]) result.push_back(c);
            continue;
        }
        if ((connector.source.node && sides.contains({*connector.source.node, routes.routes[c].sourceSide})) ||
            (connector.target.node && sides.contains({*connector.target.node, routes.routes[c].targetSide})))
            chosen[c] = true;
        if (chosen[c]) result.push_back(c);
    }
    return result;
}

}  // namespace quillory::routing
