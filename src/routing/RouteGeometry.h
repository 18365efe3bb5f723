#pragma once

// The plain geometry connector routing works in: node boxes, the four sides
// a connector leaves through, where it attaches, and the step route every
// orthogonal connector had before routing (turning halfway between its
// ends). Canvas units, y pointing down.

#include <vector>

#include "document/Document.h"

namespace quillory::routing {

enum class Side { Top, Right, Bottom, Left };

// A free connector end leaves upwards wherever a side is needed.
inline constexpr Side kFreeEndSide = Side::Top;
// An attached end lies on the outer edge of its handle, this far outside the node.
inline constexpr double kHandleOffset = 5;
// Length of the straight run out of a side before an orthogonal route turns.
inline constexpr double kStubLength = 20;

struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    static Box of(Point position, Size size) {
        return {position.x, position.y, position.x + size.width, position.y + size.height};
    }
    Box inflated(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    friend bool operator==(const Box&, const Box&) = default;
};

bool isHorizontal(Side side);
// Unit vector pointing away from the node through `side`.
Point outward(Side side);
// Where a connector attached to `side` of `box` ends: the side's midpoint,
// kHandleOffset outside.
Point attachmentPoint(const Box& box, Side side);
// The same at `along` on the side (an x for top and bottom, a y for left and right).
Point attachmentPointAt(const Box& box, Side side, double along);

// The step route between two ends (20-unit stubs out of both sides, turning
// halfway between them): the points its path visits from `source` to
// `target` (a stub end on a straight run included) and the point its label
// is centred on. This is the route the canvas draws for an orthogonal
// connector that needs no routing.
struct StepRoute {
    std::vector<Point> points;
    Point label;
};
StepRoute stepRoute(Point source, Side sourceSide, Point target, Side targetSide);

// Drops repeated points and the middle one of three on a straight line.
std::vector<Point> simplifyPolyline(std::vector<Point> points);

double polylineLength(const std::vector<Point>& points);
// The point halfway along the polyline's length (one point gives itself).
Point halfLengthPoint(const std::vector<Point>& points);

// Whether the segment from `a` to `b` meets the box: `open` asks for its
// interior only, otherwise touching its border counts.
bool segmentMeetsBox(Point a, Point b, const Box& box, bool open);
bool boxesOverlap(const Box& a, const Box& b);

}  // namespace quillory::routing
