#pragma once

// Points along a cubic curve, the way a curved connector's drawn route is
// sampled for the layout metrics.

#include <array>
#include <vector>

#include "document/Document.h"

namespace quillory::testing {

// `count` points (at least 2) of the cubic with control points `c`, at even
// steps of its parameter from the first control point to the last.
inline std::vector<Point> sampledCubic(const std::array<Point, 4>& c, int count) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / (count - 1);
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double d = 3 * u * t * t;
        const double e = t * t * t;
        points.push_back(
            {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y});
    }
    return points;
}

}  // namespace quillory::testing
