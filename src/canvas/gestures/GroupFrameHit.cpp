/*
 * Finds the group a click selects by walking the scene entries from last to first and testing each
 * group frame's outline and label chip. Other entries are skipped, not treated as cover, so a
 * diagram node lying over an outline does not stop the frame from being found. A caller that wants
 * nodes to win has to test them first.
 */
#include "canvas/gestures/GroupFrameHit.h"

#include <cmath>
#include <string_view>
#include <variant>

#include "canvas/gestures/ConnectorDecorations.h"

namespace quillory {

namespace {

constexpr std::string_view kFramePrefix = "__group_";
// The chip's text size, as the frame draws it.
constexpr double kLabelTextSize = 12;

bool inside(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

std::optional<std::string> groupIdOfFrame(const std::string& entryId) {
    if (!entryId.starts_with(kFramePrefix)) return std::nullopt;
    return entryId.substr(kFramePrefix.size());
}

std::optional<std::string> groupFrameAt(const CanvasScene& scene, Point point, double tolerance,
                                        const std::function<double(const std::string&)>& labelTextWidth) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    for (auto entry = scene.nodes.rbegin(); entry != scene.nodes.rend(); ++entry) {
        const auto* data = std::get_if<GroupFrameEntryData>(&entry->data);
        if (!data) continue;
        const double left = entry->position.x;
        const double top = entry->position.y;
        const double right = left + entry->width;
        const double bottom = top + entry->height;
        // The outline is a band: inside the frame grown by the tolerance but not inside the frame
        // shrunk by it. With the left edge at 100 and a tolerance of 4, x from 96 up to just under
        // 104 hits at mid-height. A frame narrower than twice the tolerance has no inner box, so
        // all of it counts as outline.
        const bool nearOutline =
            inside(point.x, point.y, left - tolerance, top - tolerance, right + tolerance, bottom + tolerance) &&
            !inside(point.x, point.y, left + tolerance, top + tolerance, right - tolerance, bottom - tolerance);
        const ChipBox chip = groupLabelChip({left, top}, labelTextWidth(data->label), kLabelTextSize);
        const bool onLabel = inside(point.x, point.y, chip.x, chip.y, chip.x + chip.width, chip.y + chip.height);
        if (nearOutline || onLabel) return groupIdOfFrame(entry->id);
    }
    return std::nullopt;
}

}  // namespace quillory
