#pragma once

// Dragging on the mini-map. A press inside the frame of the visible area
// takes hold of the frame where it was pressed, so the view moves with the
// pointer without jumping; a press outside it centres the view on the
// pressed point first and then drags from there.

#include "canvas/model/ViewFit.h"
#include "document/Document.h"

namespace quillory {

struct MiniMapDrag {
    // From the pointer to the view's centre, in canvas units.
    Point offset;
    friend bool operator==(const MiniMapDrag&, const MiniMapDrag&) = default;
};

// The drag a press at canvas point `pressed` starts while `visible` is shown.
MiniMapDrag startMiniMapDrag(Point pressed, const ViewBox& visible);

// The view's centre with the pointer at canvas point `pointer`.
Point miniMapDragCentre(const MiniMapDrag& drag, Point pointer);

}  // namespace quillory
