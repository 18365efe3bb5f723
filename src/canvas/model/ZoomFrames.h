#pragma once

// What the canvas shows while the zoom changes. Painting the pictures of a
// large diagram anew takes longer than a frame, so while zoom steps follow
// each other the pictures painted at the old zoom are shown scaled, and the
// sharp repaint at the new zoom waits until the steps have paused. Only the
// screen does this: images and the readiness check are drawn from the
// display lists, never from the pictures.

#include <optional>

namespace quillory {

// How long the zoom must stay still before the pictures are painted sharp
// at it: longer than the gap between the steps of a wheel spin or a pinch,
// short enough that the sharp frame follows the last step within a tenth of
// a second.
inline constexpr double kSharpRepaintDelayMs = 25;

enum class ZoomFrameKind {
    // The pictures are brought up to date at the view's zoom and shown.
    Sharp,
    // The pictures, painted at another zoom, are shown scaled to the view's.
    Scaled,
};

struct ZoomFrameState {
    // The pictures hold the whole viewport at `picturesScale` and are of the
    // viewport's pixel size.
    bool picturesUsable = false;
    // Pixels per canvas unit the pictures were painted at, and the view's now.
    double picturesScale = 1;
    double viewScale = 1;
    // How long ago the view's zoom last changed; none when it never did.
    std::optional<double> msSinceZoomStep;
};

struct ZoomFrame {
    ZoomFrameKind kind = ZoomFrameKind::Sharp;
    // For a scaled frame, how long from now the sharp repaint is due.
    std::optional<double> sharpDueInMs;
    friend bool operator==(const ZoomFrame&, const ZoomFrame&) = default;
};

// The frame to show now. Scaled only while the pictures are usable, are of
// another zoom than the view's and the zoom changed less than `delayMs` ago;
// anything else paints sharp, so a frame after the pause, a resize or a
// content change that invalidated the pictures is always painted at the
// view's zoom.
ZoomFrame zoomFrame(const ZoomFrameState& state, double delayMs = kSharpRepaintDelayMs);

}  // namespace quillory
