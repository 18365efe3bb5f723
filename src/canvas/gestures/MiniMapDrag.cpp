/*
 * Holds a mini-map drag as one fixed offset, added to each later pointer position.
 */
#include "canvas/gestures/MiniMapDrag.h"

namespace quillory {

MiniMapDrag startMiniMapDrag(Point pressed, const ViewBox& visible) {
    const bool inside = pressed.x >= visible.x && pressed.x <= visible.x + visible.width && pressed.y >= visible.y &&
                        pressed.y <= visible.y + visible.height;
    if (!inside) return {};
    // With the view spanning x 0 to 100, a press at 30 stores 20, so moving to 40 centres it on
    // 60.
    return {{visible.x + visible.width / 2 - pressed.x, visible.y + visible.height / 2 - pressed.y}};
}

Point miniMapDragCentre(const MiniMapDrag& drag, Point pointer) {
    return {pointer.x + drag.offset.x, pointer.y + drag.offset.y};
}

}  // namespace quillory
