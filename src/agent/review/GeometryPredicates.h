#pragma once

// The per-pair tests of the layout metrics. The fast metrics and any literal
// pairwise check call exactly these functions, so pruning pairs is the only
// difference between them.

#include <cstddef>

#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// Exact sign (−1, 0, 1) of cross(P, Q, R) = (Q.x − P.x)(R.y − P.y) −
// (Q.y − P.y)(R.x − P.x). The plain double formula flips signs through
// rounding for nearly collinear points, which would count collinear runs
// as crossings; this one decides them exactly. 0 for non-finite input and
// when the products overflow (coordinates beyond about 1e150).
int orientation(Point p, Point q, Point r);

// Segments AB and CD properly cross: each one's ends lie strictly on
// opposite sides of the other's line. Touching, shared ends and collinear
// overlap do not count.
bool segmentsProperlyCross(Point a, Point b, Point c, Point d);

// Connector points this close to another connector's path run along it.
inline constexpr double kAlongDistance = 3;

// Distance from P to segment AB (projection clamped to the ends; a segment of
// zero length is its start point) is at most `kAlongDistance`. False when
// any coordinate is not finite.
bool isNearSegment(Point p, Point a, Point b);

// A pair of connectors runs along each other when at least 3 and at least
// 0.3 of the tested points lie near the other's path.
bool runsAlong(std::size_t nearCount, std::size_t testedCount);

// P lies inside the node's box shrunk by 3 on every side (borders included).
bool isInsideShrunkNode(Point p, const DiagramNode& node);

// Strict overlap of two boxes: boxes that only touch do not overlap.
bool boxesOverlap(const Box& a, const Box& b);

// Straight-line distance of two points.
double pointDistance(Point a, Point b);

// A route is a detour when the ends are apart and the route is longer than
// 1.8 times their distance.
bool isDetour(const std::vector<Point>& points);

}  // namespace quillory
