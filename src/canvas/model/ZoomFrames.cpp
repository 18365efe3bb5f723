/*
 * Decides from the passed state alone whether to repaint now or show scaled pictures a little
 * longer.
 */
#include "canvas/model/ZoomFrames.h"

#include <algorithm>
#include <cmath>

namespace quillory {

ZoomFrame zoomFrame(const ZoomFrameState& state, double delayMs) {
    const bool scalable = state.picturesUsable && std::isfinite(state.picturesScale) && state.picturesScale > 0 &&
                          std::isfinite(state.viewScale) && state.viewScale > 0;
    if (!scalable || state.picturesScale == state.viewScale || !state.msSinceZoomStep) return {};
    const double since = *state.msSinceZoomStep;
    // A clock that went backwards counts as a step just made.
    const double waited = std::isfinite(since) ? std::max(since, 0.0) : delayMs;
    // With a delay of 25, a step 10 ms ago gives a scaled frame with 15 ms left; at 25 it is
    // sharp.
    if (waited >= delayMs) return {};
    return {ZoomFrameKind::Scaled, delayMs - waited};
}

}  // namespace quillory
