/*
 * Pins how one pinch reading changes the zoom: pinchedZoom multiplies it by 1 plus the growth,
 * keeps that factor between 1 / kMostPinchStepFactor and kMostPinchStepFactor, and returns the
 * zoom untouched for a reading that is not finite.
 */
#include "canvas/gestures/PinchZoom.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillory {
namespace {

TEST(PinchZoom, GrowsTheZoomAsTheFingersSpread) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double zoom;
        double growth;
        double expected;
    };
    const Case cases[] = {
        {"spread a fifth", 1, 0.2, 1.2},
        {"pinched a tenth", 0.5, -0.1, 0.45},
        {"no change", 0.8, 0, 0.8},
        {"a stray wide reading", 1, 7, kMostPinchStepFactor},
        {"a stray narrow reading", 1, -0.99, 1 / kMostPinchStepFactor},
        {"fingers past each other", 1, -3, 1 / kMostPinchStepFactor},
        {"a reading not a number", 1.5, kNan, 1.5},
        {"an infinite reading", 1.5, kInf, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A growth of -3 would make the factor -2; the lower bound keeps the zoom positive.
        EXPECT_DOUBLE_EQ(pinchedZoom(c.zoom, c.growth), c.expected);
    }
}

}  // namespace
}  // namespace quillory
