/*
 * Picks the point for a keyboard menu by intersecting two boxes, and fits a menu of a given size
 * onto a screen.
 */
#include "shell/model/MenuAnchor.h"

#include <algorithm>

namespace quillory {

MenuPoint keyboardMenuAnchor(const std::optional<MenuBox>& selection, const MenuBox& viewport) {
    const MenuPoint centre{(viewport.left + viewport.right) / 2, (viewport.top + viewport.bottom) / 2};
    if (!selection) return centre;
    const double left = std::max(selection->left, viewport.left);
    const double top = std::max(selection->top, viewport.top);
    const double right = std::min(selection->right, viewport.right);
    const double bottom = std::min(selection->bottom, viewport.bottom);
    // Touching the viewport's edge from outside is not being in sight.
    if (left >= right || top >= bottom) return centre;
    return {right, bottom};
}

MenuPoint menuOnScreen(MenuPoint anchor, double width, double height, const MenuBox& screen) {
    // The left edge is applied last and so wins: a menu 150 wide on a screen from 0 to 100 gets
    // min(x, -50), then 0.
    const double x = std::max(std::min(anchor.x, screen.right - width), screen.left);
    const double y = std::max(std::min(anchor.y, screen.bottom - height), screen.top);
    return {x, y};
}

}  // namespace quillory
