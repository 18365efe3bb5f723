#pragma once

// Where a click selects a group: on its frame's outline or its label chip.
// The inside of the frame stays the canvas's (a click there pans or
// starts a rubber band), so a group never steals the space between its
// members.

#include <functional>
#include <optional>
#include <string>

#include "canvas/model/CanvasScene.h"

namespace quillory {

// The group (its document id, without the entry prefix) whose frame outline
// lies within `tolerance` canvas units of `point`, or whose label chip holds
// it; the frame drawn last wins. `labelTextWidth` measures a label as the
// frame draws it.
std::optional<std::string> groupFrameAt(const CanvasScene& scene, Point point, double tolerance,
                                        const std::function<double(const std::string&)>& labelTextWidth);

// The group's document id of a frame entry id ("__group_" + id), or none.
std::optional<std::string> groupIdOfFrame(const std::string& entryId);

}  // namespace quillory
