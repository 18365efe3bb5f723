/*
 * Turns a laid-out document or a finished routing into plain counts and sums. One function
 * measures group frames from node positions alone; the other goes over each route for its own
 * figures and then compares routes in pairs for crossings and shared runs. Both only read their
 * input. Positions must be final before either is called, and the routes must belong to the same
 * input, since they are matched to connectors by index.
 */
#pragma once

// Drawn-quality figures of a routed drawing, measured on the routes
// themselves: what a reader sees.

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "routing/ConnectorRouter.h"

namespace quillory::bench {

// Counts are per connector or per pair, not per place: two routes that cross five times add one to
// crossings. A pair may count as both crossing and shared, and sharedUnrelated is always a part of
// sharedAll.
struct RouteQuality {
    std::int64_t throughNode = 0;      // connectors through a node that is not one of their ends
    std::int64_t sharedUnrelated = 0;  // pairs without a common end node that share a run over 10 units
    std::int64_t sharedAll = 0;        // the same, all pairs
    std::int64_t crossings = 0;        // pairs of connectors that cross
    std::int64_t detours = 0;          // routes longer than 1.8 times the distance of their ends
    std::int64_t routed = 0;           // connectors the router routed (the rest kept their plain path)
    double length = 0;                 // of all routes
    // Points left between the ends after simplification, summed over routes that are not Fixed.
    std::int64_t bends = 0;
    double area = 0;  // of the box round nodes and routes, in millions of square units
};

// Group frames as the canvas draws them: 28 round the members, 48 above.
struct FrameQuality {
    std::int64_t overlappingFrames = 0;  // pairs of frames that overlap
    std::int64_t coveredNodes = 0;       // nodes inside a frame of a group they are not in
};

// A node listed in two groups lies inside both frames, so it adds an overlap of frames but is not
// counted as covered by either.
inline FrameQuality measureFrames(const Document& document) {
    FrameQuality quality;
    std::map<std::string, const DiagramNode*> byId;
    for (const auto& node : document.nodes) byId.emplace(node->id, node.get());
    std::vector<routing::Box> frames;
    std::vector<std::set<std::string>> members;
    for (const auto& group : document.groups) {
        // Starts inside out so that the first member sets all four sides. A single 180 by 90 node
        // at (100, 100) gives left 72, top 52, right 308 and bottom 218.
        routing::Box frame{1e300, 1e300, -1e300, -1e300};
        std::set<std::string> ids;
        for (const auto& id : group->nodeIds) {
            const auto found = byId.find(id);
            if (found == byId.end()) continue;
            const DiagramNode& node = *found->second;
            ids.insert(id);
            frame = {std::min(frame.left, node.position.x - 28), std::min(frame.top, node.position.y - 48),
                     std::max(frame.right, node.position.x + node.size.width + 28),
                     std::max(frame.bottom, node.position.y + node.size.height + 28)};
        }
        // A group with no member found in the document would keep the inside-out box, so it gets
        // no frame. Skipping both pushes keeps frames and members in step by index.
        if (ids.empty()) continue;
        frames.push_back(frame);
        members.push_back(std::move(ids));
    }
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b)
            if (routing::boxesOverlap(frames[a], frames[b])) ++quality.overlappingFrames;
    // Counts pairs of node and frame, so one node under two foreign frames adds two.
    for (const auto& node : document.nodes) {
        const auto box = routing::Box::of(node->position, node->size);
        for (std::size_t f = 0; f < frames.size(); ++f)
            if (!members[f].contains(node->id) && routing::boxesOverlap(box, frames[f])) ++quality.coveredNodes;
    }
    return quality;
}

// Needs a connector in the input for each route, at the same index. Node numbers on connector ends
// index input.nodes, and so boxes too.
inline RouteQuality measureRoutes(const routing::RoutingInput& input, const routing::RoutingResult& result) {
    using routing::Box;
    RouteQuality quality;
    const std::size_t n = result.routes.size();
    std::vector<Box> boxes;
    for (const auto& node : input.nodes) boxes.push_back(Box::of(node.position, node.size));
    Box all{1e300, 1e300, -1e300, -1e300};
    const auto grow = [&](const Box& b) {
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    };
    for (const Box& b : boxes) grow(b);
    std::vector<Box> extents(n);
    for (std::size_t c = 0; c < n; ++c) {
        const auto& points = result.routes[c].points;
        Box e{1e300, 1e300, -1e300, -1e300};
        for (const Point p : points)
            e = {std::min(e.left, p.x), std::min(e.top, p.y), std::max(e.right, p.x), std::max(e.bottom, p.y)};
        // Kept for the pair search below. A route without points keeps the inside-out box, which
        // sorts last and fails the range tests, so it is never compared.
        extents[c] = e;
        if (!points.empty()) grow(e);
        quality.length += routing::polylineLength(points);
        if (result.routes[c].kind == routing::RouteKind::Routed) ++quality.routed;
        if (result.routes[c].kind != routing::RouteKind::Fixed && points.size() > 2) {
            const auto simple = routing::simplifyPolyline(points);
            quality.bends += static_cast<std::int64_t>(simple.size()) - 2;
        }
        if (points.size() >= 2) {
            const double direct = std::hypot(points.back().x - points.front().x, points.back().y - points.front().y);
            // With ends 100 apart, a route of 200 counts and one of 180 does not. A single
            // right-angled turn never counts, as it is at most about 1.41 times the direct
            // distance. Ends at the same point are left out, since any length would exceed zero.
            if (direct > 0 && routing::polylineLength(points) > 1.8 * direct) ++quality.detours;
        }
        // Through a node: any segment reaching 3 units inside an unrelated box.
        const auto& connector = input.connectors[c];
        bool through = false;
        for (std::size_t b = 0; b < boxes.size() && !through; ++b) {
            // An end attached to no node holds an empty optional, which equals no index, so it
            // excuses no box.
            if (connector.source.node == b || connector.target.node == b) continue;
            const Box inner = boxes[b].inflated(-3);
            if (inner.right < e.left || inner.left > e.right || inner.bottom < e.top || inner.top > e.bottom) continue;
            for (std::size_t i = 1; i < points.size() && !through; ++i)
                through = routing::segmentMeetsBox(points[i - 1], points[i], inner, false);
        }
        if (through) ++quality.throughNode;
    }
    if (!boxes.empty()) quality.area = all.width() * all.height() / 1e6;

    const auto cross = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const auto properlyCross = [&](Point a, Point b, Point c, Point d) {
        // Each segment must have the other's ends strictly on opposite sides. For (0,0)-(10,0) and
        // (5,-5)-(5,5) both products are negative; if the second starts at (5,0), one is zero and
        // the touch does not count.
        return cross(a, b, c) * cross(a, b, d) < 0 && cross(c, d, a) * cross(c, d, b) < 0;
    };
    // Runs along each other: parallel axis segments within 3 units, overlapping by more than 10.
    const auto shareRun = [](Point a, Point b, Point c, Point d) {
        const bool h1 = std::abs(a.y - b.y) < 1e-6;
        const bool h2 = std::abs(c.y - d.y) < 1e-6;
        const bool v1 = std::abs(a.x - b.x) < 1e-6;
        const bool v2 = std::abs(c.x - d.x) < 1e-6;
        // The tests on the other axis drop segments of no length. Spans 0 to 100 and 80 to 200
        // share 20 and count; 95 to 200 shares 5 and does not. Direction does not matter, and
        // short overlaps are not added up.
        if (h1 && h2 && !v1 && !v2 && std::abs(a.y - c.y) <= 3)
            return std::min(std::max(a.x, b.x), std::max(c.x, d.x)) - std::max(std::min(a.x, b.x), std::min(c.x, d.x)) >
                   10;
        if (v1 && v2 && !h1 && !h2 && std::abs(a.x - c.x) <= 3)
            return std::min(std::max(a.y, b.y), std::max(c.y, d.y)) - std::max(std::min(a.y, b.y), std::min(c.y, d.y)) >
                   10;
        return false;
    };
    std::vector<std::size_t> order(n);
    for (std::size_t c = 0; c < n; ++c) order[c] = c;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return extents[a].left < extents[b].left; });
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = order[i];
        const auto& pa = result.routes[a].points;
        // Sorting by left edge lets the search stop at the first route starting too far right. The
        // slack of 3 matches shareRun, so vertical runs at 100 and 103 are still compared.
        for (std::size_t j = i + 1; j < n && extents[order[j]].left <= extents[a].right + 3; ++j) {
            const std::size_t b = order[j];
            if (extents[b].top > extents[a].bottom + 3 || extents[b].bottom < extents[a].top - 3) continue;
            const auto& pb = result.routes[b].points;
            bool crossed = false;
            bool shared = false;
            for (std::size_t s = 1; s < pa.size(); ++s)
                for (std::size_t t = 1; t < pb.size(); ++t) {
                    if (!crossed && properlyCross(pa[s - 1], pa[s], pb[t - 1], pb[t])) crossed = true;
                    if (!shared && shareRun(pa[s - 1], pa[s], pb[t - 1], pb[t])) shared = true;
                }
            if (crossed) ++quality.crossings;
            if (shared) {
                ++quality.sharedAll;
                const auto& ca = input.connectors[a];
                const auto& cb = input.connectors[b];
                const auto same = [](const std::optional<std::size_t>& x, const std::optional<std::size_t>& y) {
                    return x && y && *x == *y;
                };
                // One common node at either end, in any direction, makes the pair related; two
                // free ends do not.
                const bool related = same(ca.source.node, cb.source.node) || same(ca.source.node, cb.target.node) ||
                                     same(ca.target.node, cb.source.node) || same(ca.target.node, cb.target.node);
                if (!related) ++quality.sharedUnrelated;
            }
        }
    }
    return quality;
}

}  // namespace quillory::bench
