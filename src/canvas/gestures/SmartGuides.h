#pragma once

// Smart guides: while a box is dragged or resized, it snaps to the edges
// and centres of the other nodes near it, and to the spacing already used
// between its neighbours in a row or column, and the lines it snapped to are
// drawn as editing decorations (screen only, never exported).

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "document/Document.h"

namespace quillory {

// The tolerance, in screen pixels: divided by the zoom for canvas units.
inline constexpr double kSmartGuideTolerancePx = 6;

struct GuideBox {
    double x = 0, y = 0, width = 0, height = 0;
    double left() const { return x; }
    double right() const { return x + width; }
    double centreX() const { return x + width / 2; }
    double top() const { return y; }
    double bottom() const { return y + height; }
    double centreY() const { return y + height / 2; }
    friend bool operator==(const GuideBox&, const GuideBox&) = default;
};

enum class GuideKind {
    // A line through the edges or centres that now line up.
    Alignment,
    // One of the equal gaps, drawn across it.
    Spacing,
};

struct GuideLine {
    GuideKind kind = GuideKind::Alignment;
    Point from;
    Point to;
    friend bool operator==(const GuideLine&, const GuideLine&) = default;
};

// Which of the moved box's lines may snap: all of them for a drag, only the
// sides a resize moves (and no spacing) for a resize.
struct SnapLines {
    bool left = true, centreX = true, right = true;
    bool top = true, centreY = true, bottom = true;
    bool spacing = true;
};

struct GuideSnap {
    // Added to the box's x and y. An axis that snapped to nothing has 0 here
    // and false in snappedX / snappedY, so the caller's own rounding (the
    // grid) applies to it.
    double dx = 0, dy = 0;
    bool snappedX = false, snappedY = false;
    std::vector<GuideLine> guides;
};

// The boxes a moving box can snap to, indexed once when the gesture starts
// (they do not move during it) in a grid of buckets, so each pointer move
// looks only at the boxes near the moved one.
class SnapTargets {
public:
    SnapTargets() = default;
    explicit SnapTargets(std::vector<GuideBox> boxes);

    std::size_t size() const { return boxes_.size(); }

    // How `moving` snaps within `tolerance` canvas units. Only boxes within
    // `reach` of it (in both axes) count. On each axis the smallest
    // distance wins: left, centre then right (top, middle then bottom) of
    // the moved box against each target's same three lines, then equal
    // spacing; among equals the one found first. The guides run through
    // every counted box on the snapped line, from the moved box to the
    // farthest of them.
    GuideSnap snap(const GuideBox& moving, double tolerance, double reach, const SnapLines& lines = {}) const;

private:
    std::vector<std::size_t> near(const GuideBox& area) const;
    std::pair<std::size_t, std::size_t> cell(double x, double y) const;

    std::vector<GuideBox> boxes_;
    double originX_ = 0, originY_ = 0;
    double cellWidth_ = 1, cellHeight_ = 1;
    std::size_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<std::size_t>> buckets_;
};

}  // namespace quillory
