#pragma once

// The canvas's scene layer as an image shows it: a copy of every drawn
// item's display list in drawing order, editing decorations left out. Taken
// on the GUI thread in one go, then painted or written on any thread while
// the canvas moves on.

#include <vector>

#include "canvas/paint/DisplayList.h"
#include "export/RenderedGeometry.h"

namespace quillory {

class CanvasCapture;

struct ExportLayer {
    std::vector<DisplayList> lists;  // drawing order, each placed at its origin
};

// Copies the drawn items of `view` (items hidden from the scene, such as a
// connector whose end names no side, are not drawn and not copied).
ExportLayer captureExportLayer(const CanvasCapture& view);

// The boxes, in canvas coordinates, that the layer's lists ask an image to
// show whole (their elements' extents).
std::vector<Box> drawnExtents(const ExportLayer& layer);

// `list` without its editing decorations.
DisplayList withoutEditingDecorations(const DisplayList& list);

}  // namespace quillory
