#pragma once

// The canvas's snapping grid and the rounding the editing rules share.

#include "document/Document.h"

namespace quillory {

// Node drags, resizes and connect-mode clicks land on multiples of this.
inline constexpr double kCanvasGrid = 10;

// The nearest whole number, halves rounded up (towards +∞) on both sides of
// zero, so a value and the same value shifted by a whole number round alike.
double roundHalfUp(double value);

// The nearest multiple of the grid, halves rounded up.
double snapToGrid(double value);
Point snapToGrid(Point point);

// Both coordinates finite.
bool isFinitePoint(Point point);

}  // namespace quillory
