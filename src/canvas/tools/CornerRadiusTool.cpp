/*
 * Previews a corner radius in the overlay while the pointer moves and makes the operations for it
 * at the release. The radius is worked out anew from the press each time, and the nodes are
 * redrawn when it differs from the last one.
 */
#include "canvas/tools/CornerRadiusTool.h"

#include "canvas/model/NodeShapeGeometry.h"

namespace quillory {

// radius_ is initialised from start_, so start_ must stay declared before it in the class.
CornerRadiusTool::CornerRadiusTool(ToolContext& context, const DiagramNode& node, RadiusCorner corner, QPoint from)
    : context_(context),
      id_(node.id),
      corner_(corner),
      type_(node.type),
      size_(node.size),
      start_(nodeCornerRadius(node)),
      from_(from),
      radius_(start_) {}

void CornerRadiusTool::move(QPointF, QPoint viewportPoint) {
    // The whole way from the press, not the step since the last move, so clamping and rounding do
    // not add up: pressed at (100, 50) and now at (112, 58) gives (12, 8).
    const QPoint moved = viewportPoint - from_;
    const double radius =
        draggedCornerRadius(type_, size_, corner_, start_,
                            {static_cast<double>(moved.x()), static_cast<double>(moved.y())}, context_.zoom());
    if (radius == radius_) return;
    radius_ = radius;
    drew_ = true;
    context_.overlay().radii[id_] = radius;
    context_.redrawNodes();
}

std::vector<Operation> CornerRadiusTool::finish(QPointF scenePoint, QPoint viewportPoint) {
    move(scenePoint, viewportPoint);
    // A press and release that changed nothing adds no step to the history.
    std::vector<Operation> operations = cornerRadiusOperations(context_.storedDocument(), id_, radius_);
    if (operations.empty() && !context_.overlay().radii.empty()) {
        context_.overlay().radii.clear();
        context_.redrawNodes();
    }
    return operations;
}

void CornerRadiusTool::cancel() {
    // drew_ stays set when the radius returns to its start, since the overlay then still holds an
    // entry to take away.
    if (!drew_) return;
    context_.overlay().radii.erase(id_);
    context_.redrawNodes();
}

}  // namespace quillory
