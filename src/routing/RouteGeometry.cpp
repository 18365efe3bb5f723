/*
 * Lays a fixed-shape orthogonal connector between two box sides and answers basic questions about
 * polylines, segments and boxes. A side becomes a unit vector, and stepRoute uses it to push a
 * stub out of each end, then picks the corners between the stubs and places the label. The points
 * it returns can repeat or lie on one straight run, which simplifyPolyline reduces. No function
 * keeps state between calls.
 */
#include "routing/RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace quillory::routing {

namespace {

// Returns a reference so that stepRoute can shorten a stub along whichever axis is the main one.
double& axis(Point& p, bool xAxis) { return xAxis ? p.x : p.y; }
double axis(const Point& p, bool xAxis) { return xAxis ? p.x : p.y; }

}  // namespace

bool isHorizontal(Side side) { return side == Side::Left || side == Side::Right; }

Point outward(Side side) {
    switch (side) {
        case Side::Top: return {0, -1};
        case Side::Right: return {1, 0};
        case Side::Bottom: return {0, 1};
        case Side::Left: return {-1, 0};
    }
    return {0, -1};
}

Point attachmentPoint(const Box& box, Side side) {
    return attachmentPointAt(box, side, isHorizontal(side) ? (box.top + box.bottom) / 2 : (box.left + box.right) / 2);
}

Point attachmentPointAt(const Box& box, Side side, double along) {
    switch (side) {
        case Side::Top: return {along, box.top - kHandleOffset};
        case Side::Right: return {box.right + kHandleOffset, along};
        case Side::Bottom: return {along, box.bottom + kHandleOffset};
        case Side::Left: return {box.left - kHandleOffset, along};
    }
    return {along, box.top - kHandleOffset};
}

StepRoute stepRoute(Point S, Side sourceSide, Point T, Side targetSide) {
    const Point s = outward(sourceSide);
    const Point c = outward(targetSide);
    const Point L{S.x + kStubLength * s.x, S.y + kStubLength * s.y};
    const Point U{T.x + kStubLength * c.x, T.y + kStubLength * c.y};

    Point d;
    if (isHorizontal(sourceSide)) {
        d = {L.x < U.x ? 1.0 : -1.0, 0};
    } else {
        d = {0, L.y < U.y ? 1.0 : -1.0};
    }
    // The main axis is the one the source leaves along, so sMain is 1 or -1, and cMain is 0 when
    // the target's side is perpendicular. p points from the source stub's end towards the target
    // stub's, and is -1 when they are level.
    const bool mainX = d.x != 0;
    const double p = mainX ? d.x : d.y;
    const double sMain = axis(s, mainX);
    const double cMain = axis(c, mainX);
    Point A{0, 0};
    Point B{0, 0};
    std::vector<Point> middle;
    double h = 0;
    double g = 0;

    if (sMain * cMain == -1) {
        // Ends face each other along the main axis: turn halfway between them.
        if (mainX) {
            h = L.x + (U.x - L.x) * 0.5;
            g = (L.y + U.y) / 2;
        } else {
            h = (L.x + U.x) / 2;
            g = L.y + (U.y - L.y) * 0.5;
        }
        const std::vector<Point> verticalPair{{h, L.y}, {h, U.y}};
        const std::vector<Point> horizontalPair{{L.x, g}, {U.x, g}};
        // A source leaving towards the target crosses over at the halfway line; one leaving away
        // from it moves sideways first, so as not to double back. From a right side at (0, 0) to a
        // left side at (100, 40) the stubs end at x 20 and 80, giving corners (50, 0) and (50,
        // 40).
        middle = ((sMain == p) == mainX) ? verticalPair : horizontalPair;
    } else {
        Point M;
        if (mainX) {
            M = s.x == p ? Point{U.x, L.y} : Point{L.x, U.y};
        } else {
            M = s.y == p ? Point{L.x, U.y} : Point{U.x, L.y};
        }
        if (sourceSide == targetSide) {
            // Same sides close together: one stub is shortened so the route
            // does not fold back over itself.
            const double t = std::abs(axis(S, mainX) - axis(T, mainX));
            if (t <= kStubLength) {
                // With right sides at x 0 and 10, t is 10 and the source stub loses 10. The cap of
                // 19 leaves a stub of 1 even when t is 0.
                const double r = std::min(19.0, kStubLength - t);
                if (sMain == p) {
                    axis(A, mainX) = axis(L, mainX) > axis(S, mainX) ? -r : r;
                } else {
                    axis(B, mainX) = axis(U, mainX) > axis(T, mainX) ? -r : r;
                }
            }
        } else {
            const bool otherX = !mainX;
            const bool q = sMain == axis(c, otherX);
            const double le = axis(L, otherX);
            const double ue = axis(U, otherX);
            // The last leg must reach the target from outside its side. From a right side at (0,
            // 50) to a top side at (100, 40), the corner (100, 50) would run past the target and
            // turn back, so it becomes (20, 20).
            const bool switchCorner =
                sMain == 1 ? ((!q && le > ue) || (q && le < ue)) : ((!q && le < ue) || (q && le > ue));
            if (switchCorner) M = mainX ? Point{L.x, U.y} : Point{U.x, L.y};
        }
        const Point Ls{L.x + A.x, L.y + A.y};
        const Point Us{U.x + B.x, U.y + B.y};
        // The label sits on the longer leg, the horizontal one on a tie.
        if (std::max(std::abs(Ls.x - M.x), std::abs(Us.x - M.x)) >=
            std::max(std::abs(Ls.y - M.y), std::abs(Us.y - M.y))) {
            h = (Ls.x + Us.x) / 2;
            g = M.y;
        } else {
            h = M.x;
            g = (Ls.y + Us.y) / 2;
        }
        middle = {M};
    }

    StepRoute route;
    route.label = {h, g};
    route.points.push_back(S);
    const Point sourceStub{L.x + A.x, L.y + A.y};
    // The corner can coincide with the stub's end; its coordinates are copies, so exact comparison
    // finds that.
    if (!(sourceStub == middle.front())) route.points.push_back(sourceStub);
    route.points.insert(route.points.end(), middle.begin(), middle.end());
    const Point targetStub{U.x + B.x, U.y + B.y};
    if (!(targetStub == middle.back())) route.points.push_back(targetStub);
    route.points.push_back(T);
    return route;
}

std::vector<Point> simplifyPolyline(std::vector<Point> points) {
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<Point> kept{points.front()};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point a = kept.back();
        const Point b = points[i];
        const Point c = points[i + 1];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Measured from the last kept point: (0, 0), (5, 0), (9, 0) gives 20 and drops the middle,
        // while (0, 0), (9, 0), (5, 0) gives -36 and keeps it.
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        // Only points on a run that keeps its way go; a fold back stays.
        if (std::abs(cross) < 1e-9 && dot > 0) continue;
        kept.push_back(b);
    }
    kept.push_back(points.back());
    return kept;
}

double polylineLength(const std::vector<Point>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return total;
}

Point halfLengthPoint(const std::vector<Point>& points) {
    if (points.empty()) return {};
    double remainder = polylineLength(points) / 2;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // The last segment takes whatever remains, so rounding cannot carry the search past the
        // end.
        if (remainder <= len || i + 1 == points.size()) {
            const double t = len == 0 ? 0 : remainder / len;
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        remainder -= len;
    }
    return points.back();
}

bool segmentMeetsBox(Point a, Point b, const Box& box, bool open) {
    // Liang–Barsky clipping of the segment against the box.
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Each call narrows the shared range t0 to t1: entering an edge raises t0, leaving lowers t1.
    // A segment from x 0 to 10 against a box from 4 to 6 keeps 0.4 to 0.6.
    const auto clip = [&](double p, double q) {
        // p · t ≤ q (strictly less for the open box)
        if (p == 0) return open ? q > 0 : q >= 0;
        const double r = q / p;
        if (p < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        return open ? t0 < t1 : t0 <= t1;
    };
    return clip(-dx, a.x - box.left) && clip(dx, box.right - a.x) && clip(-dy, a.y - box.top) &&
           clip(dy, box.bottom - a.y);
}

bool boxesOverlap(const Box& a, const Box& b) {
    // Strict comparisons, so boxes that only share an edge do not overlap.
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

}  // namespace quillory::routing
