/*
 * Checks the choice, made for each frame during a zoom, between scaling the pictures already
 * painted and painting sharp ones. A scaled frame also says how long until the sharp one is due,
 * which is the delay less the time since the last zoom step.
 */
#include "canvas/model/ZoomFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace quillory {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the frame's own
// namespace, outside the unnamed one.
void PrintTo(const ZoomFrame& frame, std::ostream* out) {
    *out << (frame.kind == ZoomFrameKind::Scaled ? "scaled" : "sharp");
    if (frame.sharpDueInMs) *out << ", sharp in " << *frame.sharpDueInMs << " ms";
}

namespace {

TEST(ZoomFrames, ScalesOnlyWhileTheZoomIsMovingAndThePicturesCanBeScaled) {
    constexpr double kDelay = 40;
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // In order: whether the pictures are usable, their zoom, the view's zoom, and the
        // milliseconds since the last step, empty if there was none.
        ZoomFrameState state;
        ZoomFrame expected;
    };
    const ZoomFrame sharp{};
    // With a delay of 40, 10 ms elapsed leaves 30, and exactly 40 is already sharp. A negative
    // time counts as 0 and so waits the full 40.
    const Case cases[] = {
        {"a step just made", {true, 0.5, 0.6, 0}, {ZoomFrameKind::Scaled, 40}},
        {"a step zooming out", {true, 0.6, 0.5, 10}, {ZoomFrameKind::Scaled, 30}},
        {"just before the pause is long enough", {true, 0.5, 0.6, 39.5}, {ZoomFrameKind::Scaled, 0.5}},
        {"the pause long enough", {true, 0.5, 0.6, 40}, sharp},
        {"long after the last step", {true, 0.5, 0.6, 5000}, sharp},
        {"the pictures at the view's zoom (a pan)", {true, 0.6, 0.6, 0}, sharp},
        {"the pictures invalidated or of another size", {false, 0.5, 0.6, 0}, sharp},
        {"the zoom never changed", {true, 0.5, 0.6, std::nullopt}, sharp},
        {"pictures of no scale", {true, 0, 0.6, 0}, sharp},
        {"a view of no scale", {true, 0.5, 0, 0}, sharp},
        {"a negative scale", {true, -0.5, 0.6, 0}, sharp},
        {"a scale not a number", {true, kNan, 0.6, 0}, sharp},
        {"an infinite scale", {true, 0.5, kInf, 0}, sharp},
        {"a clock gone backwards", {true, 0.5, 0.6, -3}, {ZoomFrameKind::Scaled, 40}},
        {"a time not a number", {true, 0.5, 0.6, kNan}, sharp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoomFrame(c.state, kDelay), c.expected);
    }
}

}  // namespace
}  // namespace quillory
