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
    return {};
}

// One axis of the box: start coordinate and extent, the dragged side, the
// snapped pointer movement and the minimum extent.
void resizeAxis(double& coordinate, double& extent, int side, double delta, double minimum) {
    if (side == 0 || delta == 0) return;
    const double grown = std::max(extent + side * delta, minimum);
    if (side < 0) coordinate += extent - grown;
    extent = grown;
}

bool differsRounded(double a, double b) { return roundHalfUp(a) != roundHalfUp(b); }

}  // namespace

NodeBox resizedBox(const NodeBox& start, ResizeControl control, Point pressPointer, Point pointer) {
    if (!isFinitePoint(pressPointer) || !isFinitePoint(pointer)) return start;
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
        operations.emplace_back(op::ResizeNode{node.id, box.size});
    }
    if (differsRounded(box.position.x, node.position.x) || differsRounded(box.position.y, node.position.y)) {
        operations.emplace_back(op::MoveNode{node.id, box.position});
    }
    return operations;
}

}  // namespace quillory
