#pragma once

// Measuring drawn connector routes: their length and points at equal
// distances along them, read from the route data rather than its text.

#include <cstddef>
#include <vector>

#include "canvas/model/ConnectorPath.h"

namespace quillory {

// Total drawn length: lines exactly, curves to well under 1e-6 of a unit.
// A jump made by a move command adds nothing. Non-finite coordinates give a
// non-finite length.
double pathLength(const ConnectorPath& path);

// Intervals a route of `length` is sampled with: about one every 8 units,
// at least 2 and at most 400. A non-finite length gives 400 when infinite
// and 2 when not a number.
std::size_t sampleIntervals(double length);

// The n + 1 points at lengths L × i / n, i = 0..n, from the first point to
// the last (n from `sampleIntervals`). A route of length 0 gives 3 equal
// points; an empty route gives none. A route whose length is not finite
// cannot be walked: its inner points are NaN.
std::vector<Point> samplePath(const ConnectorPath& path);

}  // namespace quillory
