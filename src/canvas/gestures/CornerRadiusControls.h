#pragma once

// The four corner radius controls of rectangles and diamonds: where they
// sit, how a drag changes the radius, and the batch a release commits.

#include <optional>
#include <string_view>
#include <vector>

#include "canvas/model/NodeShapeGeometry.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

enum class RadiusCorner { TopLeft, TopRight, BottomRight, BottomLeft };

// "top-left", "top-right", "bottom-right", "bottom-left" (the control's
// accessible name is "Adjust {corner} corner radius").
std::string_view toString(RadiusCorner corner);

// Rectangles (the legacy roundedRectangle included) and diamonds have the
// controls; no other shape does.
bool hasCornerRadiusControls(NodeType type);

// The largest radius a drag reaches: min(w, h)/2 for a rectangle, min(w, h)/4
// for a diamond; 0 for shapes without controls or an empty size.
double maximumCornerRadius(NodeType type, Size size);

// Centre of a control in node-local coordinates, with o = max(12, radius):
// a rectangle's sit o in from their corner on both axes; a diamond's o in
// from the vertex they name (top, right, bottom, left vertex).
Point cornerRadiusAnchor(NodeType type, Size size, RadiusCorner corner, double radius);

// The radius while a control is dragged: the movement since the press,
// divided by the zoom so it is in node units, changes `startRadius` by
// (dx + dy)/2, (−dx + dy)/2, (−dx − dy)/2 or (dx − dy)/2 on a rectangle's
// top-left, top-right, bottom-right and bottom-left controls, and by dy, −dx,
// −dy, dx on a diamond's; the result is clamped to 0..maximumCornerRadius and
// rounded to a whole number. A zoom that is not a positive finite number
// counts as 1; a movement that is not finite leaves the start radius (clamped
// and rounded the same way).
double draggedCornerRadius(NodeType type, Size size, RadiusCorner corner, double startRadius, Point pointerDelta,
                           double zoom);

// The batch a release commits: one `updateNode` whose patch sets `type`
// (rectangle for a legacy roundedRectangle, the node's own type otherwise)
// and `data` = the node's data with `cornerRadius` = `radius`. Nothing when
// the node is not in the document, when `radius` is not a finite number, or
// when it equals the radius the node already shows: a press and release that
// changed nothing must not add an empty step to the undo history.
std::vector<Operation> cornerRadiusOperations(const Document& document, std::string_view nodeId, double radius);

}  // namespace quillory
