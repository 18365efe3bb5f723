/*
 * Formats a zoom factor as a percentage: 0.125 becomes 12.5, shown as "13 %".
 */
#include "canvas/model/ZoomLevel.h"

#include <cmath>

namespace quillory {

std::string zoomLevelText(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return "\u2013";
    return std::to_string(static_cast<long long>(std::floor(zoom * 100 + 0.5))) + " %";
}

}  // namespace quillory
