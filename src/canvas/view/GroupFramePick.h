#pragma once

// The group whose frame outline or label is under a canvas point, with the
// labels measured as the frames draw them: a click there selects the group,
// a right click opens its menu.

#include <optional>
#include <string>

#include <QPointF>

#include "canvas/model/CanvasScene.h"

namespace quillory {

// Within the smart guides' screen tolerance of the outline at `zoom`.
std::optional<std::string> groupFrameUnder(const CanvasScene& scene, QPointF scenePoint, double zoom);

}  // namespace quillory
