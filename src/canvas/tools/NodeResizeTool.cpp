/*
 * Turns pointer positions into a new box for one node, drawn through the gesture overlay while the
 * stored document stays as it is. Each step starts again from the box and point of the press, so
 * snapping never adds up. The release hands back operations; a cancel drops the node's overlay
 * entries.
 */
#include "canvas/tools/NodeResizeTool.h"

#include "canvas/gestures/NodeMove.h"

namespace quillory {

namespace {

// Guides look this many screen pixels around the resized box.
constexpr double kGuideReachPx = 800;

}  // namespace

NodeResizeTool::NodeResizeTool(ToolContext& context, std::string id, ResizeControl control, NodeBox start, QPointF from)
    : context_(context), id_(std::move(id)), control_(control), start_(start), from_(from), box_(start) {
    // The node itself is left out, or it would snap to its own old sides.
    targets_ = snapTargetsExcept(context_.shownDocument(), {id_});
}

void NodeResizeTool::move(QPointF scenePoint, QPoint) {
    // Screen distances become scene distances: at zoom 2 the 800 pixel reach is 400 units.
    const double zoom = context_.zoom() > 0 ? context_.zoom() : 1;
    GuidedBox guided = guidedResizedBox(start_, control_, {from_.x(), from_.y()}, {scenePoint.x(), scenePoint.y()},
                                        targets_, kSmartGuideTolerancePx / zoom, kGuideReachPx / zoom);
    const NodeBox box = guided.box;
    context_.showGuides(std::move(guided.guides));
    if (box == box_) return;
    box_ = box;
    drew_ = true;
    context_.overlay().positions[id_] = box.position;
    context_.overlay().sizes[id_] = box.size;
    context_.redrawNodes();
}

std::vector<Operation> NodeResizeTool::finish(QPointF scenePoint, QPoint viewportPoint) {
    // Brings box_ up to the release point, which may differ from the last move.
    move(scenePoint, viewportPoint);
    // Resize first, then the move a left or top control makes, in one batch.
    std::vector<Operation> operations = nodeResizeOperations(context_.storedDocument(), id_, box_);
    GestureOverlay& overlay = context_.overlay();
    context_.showGuides({});
    // With no operations, no batch will replace the overlay, so it is cleared here.
    if (operations.empty() && (!overlay.positions.empty() || !overlay.sizes.empty())) {
        overlay.positions.clear();
        overlay.sizes.clear();
        context_.redrawNodes();
    }
    return operations;
}

void NodeResizeTool::cancel() {
    context_.showGuides({});
    if (!drew_) return;
    context_.overlay().positions.erase(id_);
    context_.overlay().sizes.erase(id_);
    context_.redrawNodes();
}

}  // namespace quillory
