/*
 * Multiplies the zoom by one plus the growth: 0.1 gives 1.1 times, -3 is held at half.
 */
#include "canvas/gestures/PinchZoom.h"

#include <algorithm>
#include <cmath>

namespace quillory {

double pinchedZoom(double zoom, double growth) {
    if (!std::isfinite(zoom) || !std::isfinite(growth)) return zoom;
    return zoom * std::clamp(1 + growth, 1 / kMostPinchStepFactor, kMostPinchStepFactor);
}

}  // namespace quillory
