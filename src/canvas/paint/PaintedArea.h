#pragma once

// Where a display list puts paint: a few boxes that together hold every
// pixel it can touch, much less than its bounds for a long thin route. A
// connector that changes repaints these boxes rather than its whole box.

#include <vector>

#include <QRectF>

#include "canvas/paint/DisplayList.h"

namespace quillory {

// Boxes in the list's local coordinates, each within the list's bounds,
// that cover everything paintDisplayList can paint: a stroked path gives a
// box per segment or curve widened by its pen, a filled path, a text run
// and a shadow give their whole box. Empty for an empty list.
std::vector<QRectF> paintedBoxes(const DisplayList& list);

}  // namespace quillory
