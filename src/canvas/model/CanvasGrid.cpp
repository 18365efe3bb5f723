/*
 * Rounds through a floor after adding a half, and snaps points to the grid with it.
 */
#include "canvas/model/CanvasGrid.h"

#include <cmath>

namespace quillory {

double roundHalfUp(double value) { return std::floor(value + 0.5); }

// 25 becomes 30, while -25 becomes floor(-2.0) * 10 = -20.
double snapToGrid(double value) { return roundHalfUp(value / kCanvasGrid) * kCanvasGrid; }

Point snapToGrid(Point point) { return {snapToGrid(point.x), snapToGrid(point.y)}; }

bool isFinitePoint(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace quillory
