/*
 * Turns the distance a pointer dragged into node positions and a batch of move operations, and
 * builds the boxes that guide snapping works on. One shared routine walks the document and decides
 * which nodes move; the plain and guided variants differ only in the function that places a node.
 * The document is only read here, so a move takes effect once the returned batch is applied.
 */
#include "canvas/gestures/NodeMove.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "canvas/model/CanvasGrid.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {

// Snaps the sum, not the delta, so a node that started off the grid lands on it.
Point draggedNodePosition(Point start, Point pointerDelta) {
    return snapToGrid(Point{start.x + pointerDelta.x, start.y + pointerDelta.y});
}

namespace {

// `place` maps a stored position to the drawn one, so both variants share the same filtering.
template <typename Place>
std::vector<Operation> moveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                      Point pointerDelta, Place place) {
    std::vector<Operation> operations;
    // Tested before anything is placed, so an unmoved pointer yields no operations even if a guide
    // snap carries a shift.
    if (!isFinitePoint(pointerDelta) || pointerDelta == Point{}) return operations;
    // The set views the strings in `draggedIds` without copying them and folds repeated ids into
    // one.
    const std::unordered_set<std::string_view> dragged(draggedIds.begin(), draggedIds.end());
    for (const auto& node : document.nodes) {
        if (isInternalId(node->id) || !dragged.contains(node->id)) continue;
        const Point position = place(node->position);
        if (position != node->position) operations.emplace_back(op::MoveNode{node->id, position});
    }
    return operations;
}

}  // namespace

std::vector<Operation> nodeMoveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                          Point pointerDelta) {
    return moveOperations(document, draggedIds, pointerDelta,
                          [&](Point start) { return draggedNodePosition(start, pointerDelta); });
}

// With start.x 103, delta 20 and dx 2, a snapped x is exactly 125. The same shift goes to every
// dragged node, so their distances on a snapped axis are kept; on a grid axis each node rounds by
// itself.
Point guidedNodePosition(Point start, Point pointerDelta, const GuideSnap& snap) {
    const Point grid = draggedNodePosition(start, pointerDelta);
    return {snap.snappedX ? start.x + pointerDelta.x + snap.dx : grid.x,
            snap.snappedY ? start.y + pointerDelta.y + snap.dy : grid.y};
}

std::vector<Operation> guidedNodeMoveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                                Point pointerDelta, const GuideSnap& snap) {
    return moveOperations(document, draggedIds, pointerDelta,
                          [&](Point start) { return guidedNodePosition(start, pointerDelta, snap); });
}

std::optional<GuideBox> nodesBox(const Document& document, const std::vector<std::string>& ids) {
    const std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
    std::optional<GuideBox> box;
    for (const auto& node : document.nodes) {
        if (isInternalId(node->id) || !wanted.contains(node->id)) continue;
        const GuideBox own{node->position.x, node->position.y, node->size.width, node->size.height};
        if (!box) {
            box = own;
            continue;
        }
        // Right and bottom must be read before x and y change, since they are computed from them.
        // Joining x 0, width 100 with x -50, width 20 gives right 100, then x -50 and width 150.
        const double right = std::max(box->right(), own.right());
        const double bottom = std::max(box->bottom(), own.bottom());
        box->x = std::min(box->x, own.x);
        box->y = std::min(box->y, own.y);
        box->width = right - box->x;
        box->height = bottom - box->y;
    }
    return box;
}

SnapTargets snapTargetsExcept(const Document& document, const std::vector<std::string>& ids) {
    const std::unordered_set<std::string_view> skipped(ids.begin(), ids.end());
    std::vector<GuideBox> boxes;
    boxes.reserve(document.nodes.size());
    for (const auto& node : document.nodes) {
        if (isInternalId(node->id) || skipped.contains(node->id)) continue;
        boxes.push_back({node->position.x, node->position.y, node->size.width, node->size.height});
    }
    return SnapTargets(std::move(boxes));
}

}  // namespace quillory
