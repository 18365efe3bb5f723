/*
 * Finds a free spot for a new shape by stepping diagonally from the wanted centre until its box,
 * widened by the gap, overlaps no node.
 */
#include "shell/model/ShapePlacement.h"

#include <cmath>

namespace quillory {

namespace {

bool clearOf(const Document& document, Point centre, Size size) {
    // A 180 by 90 shape centred on (400, 300) needs 290 to 510 across and 235 to 365 down.
    const double left = centre.x - size.width / 2 - kPlacementGap;
    const double top = centre.y - size.height / 2 - kPlacementGap;
    const double right = centre.x + size.width / 2 + kPlacementGap;
    const double bottom = centre.y + size.height / 2 + kPlacementGap;
    for (const auto& node : document.nodes) {
        // Touching counts as apart, so a node whose left edge is at exactly 510 there is still
        // clear.
        const bool apart = node->position.x >= right || node->position.x + node->size.width <= left ||
                           node->position.y >= bottom || node->position.y + node->size.height <= top;
        if (!apart) return false;
    }
    return true;
}

}  // namespace

Point clearShapeCentre(const Document& document, Point centre, Size size) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return centre;
    // k = 0 tries the centre itself, so up to 101 places are tested.
    for (int k = 0; k <= kCascadeTries; ++k) {
        const Point candidate{centre.x + k * kCascadeStep, centre.y + k * kCascadeStep};
        if (clearOf(document, candidate, size)) return candidate;
    }
    return centre;
}

}  // namespace quillory
