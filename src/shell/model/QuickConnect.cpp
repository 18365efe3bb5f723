/*
 * Builds the batch that adds a shape where a dragged connector was dropped and joins it to the
 * node the drag began at. The start is checked first, then the shape is made, and its generated ID
 * and box decide where the connector ends. The new node's ID can be read back from the batch's
 * first operation.
 */
#include "shell/model/QuickConnect.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "canvas/gestures/ConnectionHandles.h"
#include "canvas/model/HandleSide.h"

namespace quillory {

namespace {

// The side of the box that faces `point` outside it: the one its direction
// from the centre crosses, measured against the box's proportions. Ties go
// to left or right.
HandleSide facingSide(Point position, Size size, Point point) {
    // Dividing by the box's size makes the diagonals the borders between sides: on a 180 by 90
    // box, a point 120 right of and 80 below the centre gives 0.67 and 0.89, so Bottom. The floor
    // of 1 avoids dividing by zero.
    const double dx = (point.x - (position.x + size.width / 2)) / std::max(size.width, 1.0);
    const double dy = (point.y - (position.y + size.height / 2)) / std::max(size.height, 1.0);
    if (std::abs(dx) >= std::abs(dy)) return dx < 0 ? HandleSide::Left : HandleSide::Right;
    return dy < 0 ? HandleSide::Top : HandleSide::Bottom;
}

}  // namespace

std::vector<Operation> quickConnectOperations(const Document& document, const HandleRef& start, Point drop,
                                              const PaletteShape& shape) {
    const auto side = parseHandleSide(start.handle);
    const DiagramNode* from = nullptr;
    for (const auto& node : document.nodes) {
        if (node->id == start.nodeId) from = node.get();
    }
    if (!from || !side) return {};
    // The addNode must come first: the edge names its node, and quickConnectNodeId looks only at
    // the front.
    std::vector<Operation> operations{addShapeOperation(shape, drop)};
    const DiagramNode made = std::get<op::AddNode>(operations.front().body).node;
    const HandleSide facing = facingSide(made.position, made.size, handleCentre(from->position, from->size, *side));
    for (Operation& edge : handleConnectionOperations(start, {made.id, std::string(toString(facing))}, start)) {
        operations.push_back(std::move(edge));
    }
    return operations;
}

std::string quickConnectNodeId(const std::vector<Operation>& operations) {
    if (operations.empty()) return {};
    const auto* add = std::get_if<op::AddNode>(&operations.front().body);
    return add ? add->node.id : std::string();
}

}  // namespace quillory
