/*
 * Resolves a point to a node and then to one of its sides. A scan over the document's nodes picks
 * the node, by id or by box, and the distances to its four side lines pick the side. Both steps
 * use the node's stored position and size, and the document is only read.
 */
#include "canvas/model/DropTarget.h"

#include <array>
#include <cmath>
#include <utility>

namespace quillory {

bool boxContains(Point position, Size size, Point point) {
    return point.x >= position.x && point.x <= position.x + size.width && point.y >= position.y &&
           point.y <= position.y + size.height;
}

HandleSide nearestSide(Point position, Size size, Point point) {
    // The array order settles ties: on a 100 × 50 box at the origin, (100, 50) is 0 away from
    // right and bottom, and right comes first.
    const std::array<std::pair<HandleSide, double>, 4> distances{{
        {HandleSide::Top, std::abs(point.y - position.y)},
        {HandleSide::Right, std::abs(point.x - (position.x + size.width))},
        {HandleSide::Bottom, std::abs(point.y - (position.y + size.height))},
        {HandleSide::Left, std::abs(point.x - position.x)},
    }};
    auto best = distances[0];
    // Strictly smaller only, so the earlier side keeps a tie.
    for (const auto& candidate : distances) {
        if (candidate.second < best.second) best = candidate;
    }
    return best.first;
}

DropTarget dropTarget(const Document& document, Point point, std::optional<std::string_view> nodeId) {
    const DiagramNode* node = nullptr;
    // Without an id the loop runs to the end, each later hit replacing the earlier one; with an id
    // it stops at the first match.
    for (const auto& candidate : document.nodes) {
        if (nodeId ? candidate->id == *nodeId : boxContains(candidate->position, candidate->size, point)) {
            node = candidate.get();
            if (nodeId) break;
        }
    }
    if (!node) return {point, std::nullopt, std::nullopt};
    return {point, node->id, nearestSide(node->position, node->size, point)};
}

}  // namespace quillory
