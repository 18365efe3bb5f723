/*
 * Computes the box a resize draws and the operations that commit it. The control becomes a
 * direction per axis, and each axis is then resized on its own from the box at the start of the
 * gesture, so nothing accumulates between pointer moves. The guided variant begins with that grid
 * result, lets only the dragged sides that changed snap to nearby boxes, and drops a snap that
 * would break the minimum size. Committing compares the final box with the stored node and returns
 * only the operations that are needed.
 */
#include "canvas/gestures/NodeResize.h"

#include <algorithm>
#include <cmath>

#include "canvas/model/CanvasGrid.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {
namespace {

// Which way each control drags an axis: -1 its low side (left or top),
// 1 its high side, 0 not at all.
struct ControlAxes {
    int x = 0;
    int y = 0;
};

ControlAxes axesOf(ResizeControl control) {
    switch (control) {
        case ResizeControl::TopLeft: return {-1, -1};
        case ResizeControl::Top: return {0, -1};
        case ResizeControl::TopRight: return {1, -1};
        case ResizeControl::Right: return {1, 0};
        case ResizeControl::BottomRight: return {1, 1};
        case ResizeControl::Bottom: return {0, 1};
        case ResizeControl::BottomLeft: return {-1, 1};
        case ResizeControl::Left: return {-1, 0};
    }
    // Reached only by a value outside the enumerators; zero axes leave the box as it is.
    return {};
}

// One axis of the box: start coordinate and extent, the dragged side, the
// snapped pointer movement and the minimum extent.
void resizeAxis(double& coordinate, double& extent, int side, double delta, double minimum) {
    // Without this return the minimum below would enlarge a small node on an axis that was not
    // dragged.
    if (side == 0 || delta == 0) return;
    // Multiplying by `side` makes an outward drag grow the box on either side: for the low side a
    // delta of 40 turns 200 into 160.
    const double grown = std::max(extent + side * delta, minimum);
    // The low side moves by what the extent really changed, not by the pointer delta, so the high
    // side stays put at the minimum too. With extent 200, delta 150 and minimum 80, the coordinate
    // moves by 120.
    if (side < 0) coordinate += extent - grown;
    extent = grown;
}

// Ignores fractions that round alike: 99.6 and 100.4 both give 100.
bool differsRounded(double a, double b) { return roundHalfUp(a) != roundHalfUp(b); }

}  // namespace

NodeBox resizedBox(const NodeBox& start, ResizeControl control, Point pressPointer, Point pointer) {
    if (!isFinitePoint(pressPointer) || !isFinitePoint(pointer)) return start;
    // Both ends are snapped before subtracting, so where in a grid cell the press landed does not
    // leave a fraction in the delta.
    const Point from = snapToGrid(pressPointer);
    const Point to = snapToGrid(pointer);
    const ControlAxes axes = axesOf(control);
    NodeBox box = start;
    resizeAxis(box.position.x, box.size.width, axes.x, to.x - from.x, kMinimumResizeSize.width);
    resizeAxis(box.position.y, box.size.height, axes.y, to.y - from.y, kMinimumResizeSize.height);
    return box;
}

std::vector<Operation> nodeResizeOperations(const Document& document, std::string_view nodeId, const NodeBox& box) {
    std::vector<Operation> operations;
    if (isInternalId(nodeId) || !isFinitePoint(box.position) || !std::isfinite(box.size.width) ||
        !std::isfinite(box.size.height)) {
        return operations;
    }
    const auto found = std::find_if(document.nodes.begin(), document.nodes.end(),
                                    [&](const NodePtr& node) { return node->id == nodeId; });
    if (found == document.nodes.end()) return operations;
    const DiagramNode& node = **found;
    if (differsRounded(box.size.width, node.size.width) || differsRounded(box.size.height, node.size.height)) {
        // Rounding only decides whether to commit; the operation carries the box's values
        // unrounded.
        operations.emplace_back(op::ResizeNode{node.id, box.size});
    }
    if (differsRounded(box.position.x, node.position.x) || differsRounded(box.position.y, node.position.y)) {
        operations.emplace_back(op::MoveNode{node.id, box.position});
    }
    return operations;
}

GuidedBox guidedResizedBox(const NodeBox& start, ResizeControl control, Point pressPointer, Point pointer,
                           const SnapTargets& targets, double tolerance, double reach) {
    GuidedBox result{resizedBox(start, control, pressPointer, pointer), {}};
    NodeBox& box = result.box;
    const bool left =
        control == ResizeControl::Left || control == ResizeControl::TopLeft || control == ResizeControl::BottomLeft;
    const bool right =
        control == ResizeControl::Right || control == ResizeControl::TopRight || control == ResizeControl::BottomRight;
    const bool top =
        control == ResizeControl::Top || control == ResizeControl::TopLeft || control == ResizeControl::TopRight;
    const bool bottom = control == ResizeControl::Bottom || control == ResizeControl::BottomLeft ||
                        control == ResizeControl::BottomRight;
    // An axis held at its starting extent gets no lines to snap, so a guide cannot pull a side the
    // drag has not changed.
    const bool xMoved = box.size.width != start.size.width;
    const bool yMoved = box.size.height != start.size.height;
    // The centre lines and spacing stay off: shifting them would mean moving the whole box, while
    // a resize moves one side per axis.
    SnapLines lines{left && xMoved, false, right && xMoved, top && yMoved, false, bottom && yMoved, false};
    if (!lines.left && !lines.right && !lines.top && !lines.bottom) return result;
    const GuideSnap snap =
        targets.snap({box.position.x, box.position.y, box.size.width, box.size.height}, tolerance, reach, lines);
    // The shift applies to the dragged side alone. On the left, x 100 and width 200 with dx 4
    // become x 104 and width 196, and the right side stays at 300.
    const double width = box.size.width + (left ? -snap.dx : snap.dx);
    const double height = box.size.height + (top ? -snap.dy : snap.dy);
    // A refused snap keeps the grid result for that axis: width 82 with a left shift of 5 would be
    // 77, below 80. The other axis can still snap.
    const bool useX = snap.snappedX && width >= kMinimumResizeSize.width;
    const bool useY = snap.snappedY && height >= kMinimumResizeSize.height;
    if (useX) {
        if (left) box.position.x += snap.dx;
        box.size.width = width;
    }
    if (useY) {
        if (top) box.position.y += snap.dy;
        box.size.height = height;
    }
    // The guides of an axis that was refused would point at nothing.
    for (const GuideLine& guide : snap.guides) {
        // Alignment guides of the x axis are vertical and those of the y axis horizontal, so the
        // direction tells which axis a guide belongs to. Spacing guides, which run the other way,
        // are switched off above.
        const bool vertical = guide.from.x == guide.to.x;
        if (vertical ? useX : useY) result.guides.push_back(guide);
    }
    return result;
}

}  // namespace quillory
