#include "canvas/tools/NodeDragTool.h"

#include <cmath>

#include "canvas/gestures/NodeMove.h"

namespace quillory {

namespace {

// Guides look this many screen pixels around the dragged box.
constexpr double kGuideReachPx = 800;

}  // namespace

NodeDragTool::NodeDragTool(ToolContext& context, QPointF from, std::vector<std::pair<std::string, Point>> nodes)
    : context_(context), from_(from), nodes_(std::move(nodes)) {
    for (const auto& [id, start] : nodes_) ids_.push_back(id);
    // The other nodes stand still during the drag: indexed once.
    box_ = nodesBox(context_.shownDocument(), ids_);
    if (box_) targets_ = snapTargetsExcept(context_.shownDocument(), ids_);
}

GuideSnap NodeDragTool::snapFor(Point delta) const {
    if (!box_) return {};
    const double zoom = context_.zoom() > 0 ? context_.zoom() : 1;
    const GuideBox moved{box_->x + delta.x, box_->y + delta.y, box_->width, box_->height};
    return targets_.snap(moved, kSmartGuideTolerancePx / zoom, kGuideReachPx / zoom);
}

void NodeDragTool::move(QPointF scenePoint, QPoint) {
    const Point delta{scenePoint.x() - from_.x(), scenePoint.y() - from_.y()};
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    moved_ = true;
    GuideSnap snap = snapFor(delta);
    for (const auto& [id, start] : nodes_) context_.overlay().positions[id] = guidedNodePosition(start, delta, snap);
    context_.showGuides(std::move(snap.guides));
    context_.redrawNodes();
}

std::vector<Operation> NodeDragTool::finish(QPointF scenePoint, QPoint) {
    const Point delta = moved_ ? Point{scenePoint.x() - from_.x(), scenePoint.y() - from_.y()} : Point{0, 0};
    const bool finite = std::isfinite(delta.x) && std::isfinite(delta.y);
    const GuideSnap snap = finite ? snapFor(delta) : GuideSnap{};
    std::vector<Operation> operations = guidedNodeMoveOperations(context_.storedDocument(), ids_, delta, snap);
    // The guides go with the gesture; the nodes stay drawn until the batch lands.
    context_.showGuides({});
    // Nothing moved to another grid point: nothing is committed, and the
    // nodes are drawn where they are stored.
    if (operations.empty() && !context_.overlay().positions.empty()) {
        context_.overlay().positions.clear();
        context_.redrawNodes();
    }
    return operations;
}

void NodeDragTool::cancel() {
    if (!moved_) return;
    for (const auto& [id, start] : nodes_) context_.overlay().positions.erase(id);
    context_.showGuides({});
    context_.redrawNodes();
}

}  // namespace quillory
