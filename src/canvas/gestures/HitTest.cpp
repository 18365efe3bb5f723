/*
 * Finds the resize or radius control at a point by looking up each selected id through the index
 * and measuring against the entry's geometry. Both searches walk the selection backwards and stop
 * at the first hit, and both want the id in the list and the entry itself marked selected. They
 * know nothing of each other, and one point can satisfy both: 6 right of and 9 below a sharp
 * rectangle's top-left corner lies in the left band and within reach of the radius button. The
 * caller's order of asking decides.
 */
#include "canvas/gestures/HitTest.h"

#include <algorithm>
#include <cmath>

namespace quillory {

const CanvasNodeEntry* IndexedScene::entry(const std::string& id) const {
    const auto found = index.find(id);
    // The index has to be built from this same node list: a position past the end counts as no
    // entry, but the id found at a position is not compared.
    if (found == index.end() || found->second >= scene.nodes.size()) return nullptr;
    return &scene.nodes[found->second];
}

std::optional<std::pair<std::string, ResizeControl>> resizeControlAt(const IndexedScene& scene,
                                                                     const std::vector<std::string>& selectedNodes,
                                                                     Point point) {
    for (auto id = selectedNodes.rbegin(); id != selectedNodes.rend(); ++id) {
        const CanvasNodeEntry* found = scene.entry(*id);
        if (!found) continue;
        const CanvasNodeEntry& entry = *found;
        if (kindOf(entry) != NodeEntryKind::DiagramNode || !entry.selected) continue;
        const double left = entry.position.x;
        const double top = entry.position.y;
        // A negative or NaN width counts as 0, so the right side never falls left of the left
        // side.
        const double right = left + std::max(0.0, entry.width);
        const double bottom = top + std::max(0.0, entry.height);
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) continue;
        const double x = point.x;
        const double y = point.y;
        const bool withinX = x >= left - kResizeBandHalf && x <= right + kResizeBandHalf;
        const bool withinY = y >= top - kResizeBandHalf && y <= bottom + kResizeBandHalf;
        // The distances below treat each side as an endless line. Without this test, a point level
        // with the top edge but far off to the right would count as a hit on the top side.
        if (!withinX || !withinY) continue;
        // The nearer of two sides, for a node narrower than two bands.
        const double toLeft = std::abs(x - left);
        const double toRight = std::abs(x - right);
        const double toTop = std::abs(y - top);
        const double toBottom = std::abs(y - bottom);
        // -1 is the left side, 1 the right and 0 neither, with a tie going left. On a node 10 wide
        // starting at 100, x = 104 is 4 from the left and 6 from the right, both within the band,
        // and gives -1.
        const int horizontal = std::min(toLeft, toRight) > kResizeBandHalf ? 0 : (toLeft <= toRight ? -1 : 1);
        const int vertical = std::min(toTop, toBottom) > kResizeBandHalf ? 0 : (toTop <= toBottom ? -1 : 1);
        if (horizontal == 0 && vertical == 0) continue;
        // This choice stands only when no horizontal edge is near; one of the vertical sides must
        // then be, as the check above has ruled out neither.
        ResizeControl control = horizontal < 0 ? ResizeControl::Left : ResizeControl::Right;
        if (vertical < 0) {
            control = horizontal < 0   ? ResizeControl::TopLeft
                      : horizontal > 0 ? ResizeControl::TopRight
                                       : ResizeControl::Top;
        } else if (vertical > 0) {
            control = horizontal < 0   ? ResizeControl::BottomLeft
                      : horizontal > 0 ? ResizeControl::BottomRight
                                       : ResizeControl::Bottom;
        }
        return std::make_pair(entry.id, control);
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, RadiusCorner>> radiusControlAt(const IndexedScene& scene,
                                                                    const std::vector<std::string>& selectedNodes,
                                                                    Point point) {
    for (auto id = selectedNodes.rbegin(); id != selectedNodes.rend(); ++id) {
        const CanvasNodeEntry* entry = scene.entry(*id);
        if (!entry) continue;
        const auto* data = std::get_if<DiagramNodeEntryData>(&entry->data);
        if (!data || !entry->selected || !hasCornerRadiusControls(data->nodeType)) continue;
        for (const RadiusCorner corner :
             {RadiusCorner::TopLeft, RadiusCorner::TopRight, RadiusCorner::BottomRight, RadiusCorner::BottomLeft}) {
            const Point anchor =
                cornerRadiusAnchor(data->nodeType, {entry->width, entry->height}, corner, data->cornerRadius);
            const double dx = point.x - (entry->position.x + anchor.x);
            const double dy = point.y - (entry->position.y + anchor.y);
            // Where buttons overlap, the first corner in the list wins. On a 24 by 24 rectangle
            // with radius 0 all four centres fall on (12, 12), so the top-left one is taken.
            if (std::hypot(dx, dy) <= kRadiusButtonReach) return std::make_pair(entry->id, corner);
        }
    }
    return std::nullopt;
}

}  // namespace quillory
