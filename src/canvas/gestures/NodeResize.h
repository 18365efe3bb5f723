#pragma once

// Resizing a node with its eight controls: the box drawn while the pointer
// moves, and the batch the finished resize commits.

#include <string_view>
#include <vector>

#include "canvas/gestures/SmartGuides.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

enum class ResizeControl { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// The smallest box a resize produces.
inline constexpr Size kMinimumResizeSize{80, 48};

struct NodeBox {
    Point position;
    Size size;
    friend bool operator==(const NodeBox&, const NodeBox&) = default;
};

// The box after dragging `control` of `start` from `pressPointer` to
// `pointer` (canvas coordinates). Both pointer positions are snapped to the
// grid first, so width and height change in whole multiples of the grid
// from the start size. A dragged side never takes its extent below the
// minimum (it stops at exactly the minimum, which wins over the grid step);
// the left and top controls keep the opposite side where it is, so they move
// the node by as much as it grows. An axis the control does not drag, or
// whose snapped pointer did not move, keeps its start position and extent,
// also when a node smaller than the minimum is touched. Pointer positions
// that are not finite leave the box as it started.
NodeBox resizedBox(const NodeBox& start, ResizeControl control, Point pressPointer, Point pointer);

struct GuidedBox {
    NodeBox box;
    std::vector<GuideLine> guides;
};

// resizedBox, then the sides the control drags snap to the smart guides of
// `targets` within `tolerance` (canvas units, boxes within `reach`): only a
// side that moved from its start snaps, never below the minimum size, and a
// snapped side leaves the grid. The opposite sides stay where they are.
GuidedBox guidedResizedBox(const NodeBox& start, ResizeControl control, Point pressPointer, Point pointer,
                           const SnapTargets& targets, double tolerance, double reach);

// The batch a finished resize of `nodeId` to `box` commits: a `resizeNode`
// with the box's size when its width or height, rounded to a whole number,
// differs from the stored one rounded alike; then a `moveNode` with the box's
// position when its x or y differs the same way (a resize from the left or
// top moves the node). Nothing when neither differs, for an internal entry,
// a node not in the document or a box that is not finite. A size the canvas
// merely measured passes the same test and so commits nothing while it
// equals the stored size.
std::vector<Operation> nodeResizeOperations(const Document& document, std::string_view nodeId, const NodeBox& box);

}  // namespace quillory
