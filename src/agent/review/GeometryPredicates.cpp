#include "agent/review/GeometryPredicates.h"

#include <array>
#include <cmath>

namespace quillory {

namespace {

constexpr double kEpsilon = 0x1p-53;
// Bound on the rounding error of the double cross product relative to the
// sum of the magnitudes of its two products.
constexpr double kOrientationErrorBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kShrink = 3;
constexpr double kDetourFactor = 1.8;
constexpr double kAlongShare = 0.3;
constexpr std::size_t kAlongMinimum = 3;

// a − b as an unevaluated sum hi + lo, exactly.
void twoDiff(double a, double b, double& hi, double& lo) {
    hi = a - b;
    const double bVirtual = a - hi;
    const double aVirtual = hi + bVirtual;
    lo = (a - aVirtual) + (bVirtual - b);
}

void twoSum(double a, double b, double& hi, double& lo) {
    hi = a + b;
    const double bVirtual = hi - a;
    const double aVirtual = hi - bVirtual;
    lo = (a - aVirtual) + (b - bVirtual);
}

// Sign of the exact determinant, from the coordinate differences computed
// exactly and summed as a nonoverlapping expansion.
int exactSign(Point p, Point q, Point r) {
    double a[2], b[2], c[2], d[2];
    twoDiff(q.x, p.x, a[0], a[1]);
    twoDiff(r.y, p.y, b[0], b[1]);
    twoDiff(q.y, p.y, c[0], c[1]);
    twoDiff(r.x, p.x, d[0], d[1]);
    std::array<double, 16> terms{};
    std::size_t count = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const double plus = a[i] * b[j];
            terms[count++] = plus;
            terms[count++] = std::fma(a[i], b[j], -plus);
            const double minus = -(c[i] * d[j]);
            terms[count++] = minus;
            terms[count++] = -std::fma(c[i], d[j], minus);
        }
    }
    std::array<double, 17> expansion{};
    std::size_t length = 0;
    for (const double term : terms) {
        double carry = term;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < length; ++k) {
            double hi = 0;
            double lo = 0;
            twoSum(carry, expansion[k], hi, lo);
            carry = hi;
            if (lo != 0) expansion[kept++] = lo;
        }
        if (carry != 0) expansion[kept++] = carry;
        length = kept;
    }
    if (length == 0) return 0;
    const double top = expansion[length - 1];
    return top > 0 ? 1 : (top < 0 ? -1 : 0);
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

int orientation(Point p, Point q, Point r) {
    if (!finite(p) || !finite(q) || !finite(r)) return 0;
    const double left = (q.x - p.x) * (r.y - p.y);
    const double right = (q.y - p.y) * (r.x - p.x);
    const double det = left - right;
    if (!std::isfinite(det)) return 0;
    double sum = 0;
    if (left > 0) {
        if (right <= 0) return det > 0 ? 1 : (det < 0 ? -1 : 0);
        sum = left + right;
    } else if (left < 0) {
        if (right >= 0) return det > 0 ? 1 : (det < 0 ? -1 : 0);
        sum = -left - right;
    } else {
        // A difference that is exactly zero makes the left product exactly
        // zero; otherwise it underflowed and only the exact sum can tell.
        if (q.x - p.x != 0 && r.y - p.y != 0) return exactSign(p, q, r);
        if (right != 0) return right > 0 ? -1 : 1;
        if (q.y - p.y == 0 || r.x - p.x == 0) return 0;
        return exactSign(p, q, r);
    }
    const double bound = kOrientationErrorBound * sum;
    if (det >= bound && det != 0) return 1;
    if (-det >= bound && det != 0) return -1;
    return exactSign(p, q, r);
}

bool segmentsProperlyCross(Point a, Point b, Point c, Point d) {
    const int o1 = orientation(a, b, c);
    const int o2 = orientation(a, b, d);
    if (o1 * o2 >= 0) return false;
    const int o3 = orientation(c, d, a);
    const int o4 = orientation(c, d, b);
    return o3 * o4 < 0;
}

bool isNearSegment(Point p, Point a, Point b) {
    if (!finite(p) || !finite(a) || !finite(b)) return false;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double qx = a.x;
    double qy = a.y;
    if (lengthSquared != 0) {
        double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        if (std::isnan(t)) return false;
        qx = a.x + t * dx;
        qy = a.y + t * dy;
    }
    const double ex = p.x - qx;
    const double ey = p.y - qy;
    return std::sqrt(ex * ex + ey * ey) <= kAlongDistance;
}

bool runsAlong(std::size_t nearCount, std::size_t testedCount) {
    return nearCount >= kAlongMinimum &&
           static_cast<double>(nearCount) >= kAlongShare * static_cast<double>(testedCount);
}

bool isInsideShrunkNode(Point p, const DiagramNode& node) {
    const double left = node.position.x;
    const double top = node.position.y;
    const double right = node.position.x + node.size.width;
    const double bottom = node.position.y + node.size.height;
    return left + kShrink <= p.x && p.x <= right - kShrink && top + kShrink <= p.y && p.y <= bottom - kShrink;
}

bool boxesOverlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && a.x + a.width > b.x && a.y < b.y + b.height && a.y + a.height > b.y;
}

double pointDistance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool isDetour(const std::vector<Point>& points) {
    if (points.empty()) return false;
    const double direct = pointDistance(points.front(), points.back());
    if (!(direct > 0)) return false;
    const double limit = kDetourFactor * direct;
    // A plain square root of the sum of squares is several times cheaper
    // than a careful distance and differs from it by a few units in the
    // last place, as do the sums; far enough from the limit it decides as
    // the careful sum would. Squares that overflow or underflow, and routes
    // too close to the limit, are measured carefully.
    double estimate = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x;
        const double dy = points[i].y - points[i - 1].y;
        estimate += std::sqrt(dx * dx + dy * dy);
    }
    const auto count = static_cast<double>(points.size());
    const double slack = 1e-14 * count * estimate + 1e-150 * count;
    if (std::isfinite(estimate) && estimate - slack > limit) return true;
    if (std::isfinite(estimate) && estimate + slack < limit) return false;
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += pointDistance(points[i - 1], points[i]);
    return length > limit;
}

}  // namespace quillory
