#pragma once

// Which editing control of a selected node lies under a canvas point: a
// resize side or corner, or a corner radius button. Read off the scene, so
// it is tested without a display.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/gestures/CornerRadiusControls.h"
#include "canvas/gestures/NodeResize.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {

// Half the width of a resize side line's hit band, and how far around a
// corner its handle takes the pointer, in canvas units.
inline constexpr double kResizeBandHalf = 7;
// How far from a corner radius button's centre it takes the pointer.
inline constexpr double kRadiusButtonReach = 7;

// The scene with its node entries indexed by id (the first entry of an id).
struct IndexedScene {
    const CanvasScene& scene;
    const std::unordered_map<std::string, std::size_t>& index;

    // The entry of `id`, or null.
    const CanvasNodeEntry* entry(const std::string& id) const;
};

// The resize control of a selected diagram node under `point`; where two
// overlap, the last selected wins. Inside a node clear of every band is
// its body, which no control takes.
std::optional<std::pair<std::string, ResizeControl>> resizeControlAt(const IndexedScene& scene,
                                                                     const std::vector<std::string>& selectedNodes,
                                                                     Point point);

// The corner radius button of a selected node under `point`, the last
// selected first.
std::optional<std::pair<std::string, RadiusCorner>> radiusControlAt(const IndexedScene& scene,
                                                                    const std::vector<std::string>& selectedNodes,
                                                                    Point point);

}  // namespace quillory
