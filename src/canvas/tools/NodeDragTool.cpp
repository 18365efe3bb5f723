#include "canvas/tools/NodeDragTool.h"

#include <cmath>

#include "canvas/gestures/NodeMove.h"

namespace quillory {

NodeDragTool::NodeDragTool(ToolContext& context, QPointF from, std::vector<std::pair<std::string, Point>> nodes)
    : context_(context), from_(from), nodes_(std::move(nodes)) {}

void NodeDragTool::move(QPointF scenePoint, QPoint) {
    const Point delta{scenePoint.x() - from_.x(), scenePoint.y() - from_.y()};
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    moved_ = true;
    for (const auto& [id, start] : nodes_) context_.overlay().positions[id] = draggedNodePosition(start, delta);
    context_.redrawNodes();
}

std::vector<Operation> NodeDragTool::finish(QPointF scenePoint, QPoint) {
    std::vector<std::string> ids;
    for (const auto& [id, start] : nodes_) ids.push_back(id);
    const Point delta = moved_ ? Point{scenePoint.x() - from_.x(), scenePoint.y() - from_.y()} : Point{0, 0};
    std::vector<Operation> operations = nodeMoveOperations(context_.storedDocument(), ids, delta);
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
    context_.redrawNodes();
}

}  // namespace quillory
