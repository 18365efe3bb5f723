#include "canvas/gestures/NodeMove.h"

#include <algorithm>

#include "canvas/model/CanvasGrid.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {

Point draggedNodePosition(Point start, Point pointerDelta) {
    return snapToGrid(Point{start.x + pointerDelta.x, start.y + pointerDelta.y});
}

std::vector<Operation> nodeMoveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                          Point pointerDelta) {
    std::vector<Operation> operations;
    if (!isFinitePoint(pointerDelta) || pointerDelta == Point{}) return operations;
    for (const auto& node : document.nodes) {
        if (isInternalId(node->id)) continue;
        if (std::find(draggedIds.begin(), draggedIds.end(), node->id) == draggedIds.end()) continue;
        const Point position = draggedNodePosition(node->position, pointerDelta);
        if (position != node->position) operations.emplace_back(op::MoveNode{node->id, position});
    }
    return operations;
}

}  // namespace quillory
