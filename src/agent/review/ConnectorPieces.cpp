#include "agent/review/ConnectorPieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "agent/review/GeometryPredicates.h"

namespace quillory::detail {

namespace {

// Below this magnitude the orientation products of any three points stay
// far from overflow, so the orientation signs are exact and a run's
// segments can be reasoned about together.
constexpr double kRunLimit = 1e100;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

double moving(PieceAxis axis, Point p) { return axis == PieceAxis::Horizontal ? p.x : p.y; }
double fixedCoordinate(PieceAxis axis, Point p) { return axis == PieceAxis::Horizontal ? p.y : p.x; }

}  // namespace

ConnectorPieces::ConnectorPieces(const std::vector<RenderedEdge>& edges) {
    points_.reserve(edges.size());
    for (const RenderedEdge& edge : edges) points_.push_back(edge.points.data());
    bounded_.assign(edges.size(), 1);
    for (std::size_t c = 0; c < edges.size(); ++c) {
        const auto& points = edges[c].points;
        for (const Point p : points) {
            if (finite(p) && (std::abs(p.x) > kRunLimit || std::abs(p.y) > kRunLimit)) bounded_[c] = 0;
        }
        auto note = [&](Point p) { largest_ = std::max({largest_, std::abs(p.x), std::abs(p.y)}); };
        const auto connector = static_cast<std::uint32_t>(c);
        // A finite point between non-finite ones is in no segment, yet it is
        // still tested for lying near other connectors.
        auto isolated = [&](std::size_t k) {
            note(points[k]);
            const auto index = static_cast<std::uint32_t>(k);
            pieces_.push_back({connector, index, index, PieceAxis::Chain, 0});
        };
        std::size_t k = 0;
        while (k + 1 < points.size()) {
            const Point a = points[k];
            const Point b = points[k + 1];
            if (!finite(a) || !finite(b)) {
                if (finite(a) && (k == 0 || !finite(points[k - 1]))) isolated(k);
                ++k;
                continue;
            }
            note(a);
            note(b);
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            if (bounded_[c] && ((dx == 0) != (dy == 0))) {
                const PieceAxis axis = dy == 0 ? PieceAxis::Horizontal : PieceAxis::Vertical;
                const std::int8_t direction = (dy == 0 ? dx : dy) > 0 ? 1 : -1;
                std::size_t m = k + 1;
                // Zero-length steps keep the run going; a turn, a step back
                // or a non-finite point ends it.
                while (m + 1 < points.size()) {
                    const Point current = points[m];
                    const Point next = points[m + 1];
                    if (!finite(next)) break;
                    if (!same(next, current) && (fixedCoordinate(axis, next) != fixedCoordinate(axis, current) ||
                                                 direction * (moving(axis, next) - moving(axis, current)) <= 0)) {
                        break;
                    }
                    note(next);
                    ++m;
                }
                pieces_.push_back(
                    {connector, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(m), axis, direction});
                k = m;
                continue;
            }
            // A chain of neighbours that start no run.
            std::size_t m = k + 1;
            while (m + 1 < points.size() && m - k < kChainSegments) {
                const Point current = points[m];
                const Point next = points[m + 1];
                if (!finite(next)) break;
                const double nx = next.x - current.x;
                const double ny = next.y - current.y;
                if (bounded_[c] && ((nx == 0) != (ny == 0))) break;
                note(next);
                ++m;
            }
            pieces_.push_back(
                {connector, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(m), PieceAxis::Chain, 0});
            k = m;
        }
        if (!points.empty()) {
            const std::size_t end = points.size() - 1;
            if (finite(points[end]) && (end == 0 || !finite(points[end - 1]))) isolated(end);
        }
    }
    stripMargin_ = largest_ <= kRunLimit ? 1e-9 * (1 + largest_) : std::numeric_limits<double>::infinity();
    // A run's ends are its extremes: its moving coordinate is monotone.
    shapes_.reserve(pieces_.size());
    for (const ConnectorPiece& piece : pieces_) {
        const Point a = point(piece, piece.first);
        const Point b = point(piece, piece.last);
        PieceShape shape{{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, {}};
        GridBox& box = shape.box;
        if (piece.axis == PieceAxis::Chain) {
            for (std::uint32_t m = piece.first + 1; m < piece.last; ++m) {
                const Point p = point(piece, m);
                box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x),
                       std::max(box.maxY, p.y)};
            }
        }
        // Below the run limit no sum of the strip test comes near overflow.
        // The bounds are worked out with the normal as stored.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (bounded_[piece.connector] && length > 0) {
            const auto nx = static_cast<float>((a.y - b.y) / length);
            const auto ny = static_cast<float>((b.x - a.x) / length);
            double low = static_cast<double>(nx) * a.x + static_cast<double>(ny) * a.y;
            double high = low;
            for (std::uint32_t m = piece.first + 1; m <= piece.last; ++m) {
                const Point p = point(piece, m);
                const double across = static_cast<double>(nx) * p.x + static_cast<double>(ny) * p.y;
                low = std::min(low, across);
                high = std::max(high, across);
            }
            shape.strip = {nx, ny, floatBelow(low), floatAbove(high)};
        }
        shapes_.push_back(shape);
    }
}

namespace {

// The first index of a run whose coordinate (turned to grow along it) is at
// least `value`, where the first is below it and the last is not. Runs are
// sampled at nearly even steps, so the place is guessed from the ends and
// then checked; a poor guess costs a binary search, never a wrong answer.
template <typename Coordinate>
std::uint32_t firstAtLeast(std::uint32_t first, std::uint32_t last, Coordinate coordinate, double value) {
    const double low = coordinate(first);
    const double high = coordinate(last);
    const double guess = static_cast<double>(first) + (value - low) / (high - low) * static_cast<double>(last - first);
    std::uint32_t m = guess >= static_cast<double>(last) ? last : static_cast<std::uint32_t>(std::max(guess, 0.0));
    m = std::clamp(m, first + 1, last);
    for (int step = 0; step < 4; ++step) {
        if (coordinate(m) < value) {
            ++m;  // stays at most `last`, whose coordinate is not below
        } else if (coordinate(m - 1) >= value) {
            --m;  // stays above `first`, whose coordinate is below
        } else {
            return m;
        }
    }
    std::uint32_t lo = first;  // coordinate(lo) < value
    std::uint32_t hi = last;   // coordinate(hi) >= value
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (coordinate(mid) < value) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return hi;
}

// The first index in [begin, end) that is not `before` a value, where
// `before` holds for a leading part of the run only, and `low` and `high`
// are the run's coordinates at `first` and `last`, turned to grow along
// it. Like `firstAtLeast`, the place is guessed from the ends, checked, and
// searched for only when the guess is poor: the points of long runs lie
// far apart in memory.
template <typename Before>
std::uint32_t firstNotBefore(std::uint32_t first, std::uint32_t last, double low, double high, std::uint32_t begin,
                             std::uint32_t end, double value, Before before) {
    const double guess = static_cast<double>(first) + (value - low) / (high - low) * static_cast<double>(last - first);
    std::uint32_t m = begin;
    if (guess >= static_cast<double>(end)) {
        m = end;
    } else if (guess > static_cast<double>(begin)) {
        m = static_cast<std::uint32_t>(guess);
    }
    for (int step = 0; step < 4; ++step) {
        if (m < end && before(m)) {
            ++m;
        } else if (m > begin && !before(m - 1)) {
            --m;
        } else {
            return m;
        }
    }
    std::uint32_t a = begin;
    std::uint32_t b = end;
    while (a < b) {
        const std::uint32_t mid = a + (b - a) / 2;
        if (before(mid)) {
            a = mid + 1;
        } else {
            b = mid;
        }
    }
    return a;
}

// The moving coordinates of a run, turned to grow along it, pass `value`
// strictly inside one of its segments (not at a point of the run).
template <typename Coordinate>
bool passesStrictlyInside(std::uint32_t first, std::uint32_t last, Coordinate coordinate, double value) {
    if (!(coordinate(first) < value && value < coordinate(last))) return false;
    return coordinate(firstAtLeast(first, last, coordinate, value)) != value;
}

}  // namespace

bool ConnectorPieces::runCrossesSegment(const ConnectorPiece& run, Point c, Point d) const {
    // A segment of the run has C and D strictly on opposite sides of its
    // line only if they lie on opposite sides of the run's common line.
    const double line = fixedCoordinate(run.axis, point(run, run.first));
    const double fc = fixedCoordinate(run.axis, c);
    const double fd = fixedCoordinate(run.axis, d);
    if (!((fc < line && fd > line) || (fc > line && fd < line))) return false;
    // Along the run, the side of CD's line changes monotonically, so one
    // segment has its ends strictly on opposite sides unless the line meets
    // the run exactly in one of its points.
    const int s0 = orientation(c, d, point(run, run.first));
    const int sK = orientation(c, d, point(run, run.last));
    if (s0 * sK >= 0) return false;
    // The side changes once, where CD's line meets the run's: its place is
    // worked out in floating point and then checked exactly at the points
    // around it, so a poor guess costs the binary search, never a wrong
    // answer. Runs are long and lie all over memory; the search would read
    // a dozen points far apart.
    const double share = (line - fc) / (fd - fc);
    const double meet = moving(run.axis, c) + share * (moving(run.axis, d) - moving(run.axis, c));
    const auto along = alongRun(run);
    const double value = run.direction * meet;
    std::uint32_t m = run.last;
    if (value <= along(run.first)) {
        m = run.first + 1;
    } else if (value <= along(run.last)) {
        m = firstAtLeast(run.first, run.last, along, value);
    }
    for (int step = 0; step < 4; ++step) {
        const int side = orientation(c, d, point(run, m));
        if (side == s0) {
            ++m;  // stays at most `last`, whose side is another
        } else if (orientation(c, d, point(run, m - 1)) != s0) {
            --m;  // stays above `first`, whose side is s0
        } else {
            return side != 0;
        }
    }
    std::uint32_t lo = run.first;  // side s0
    std::uint32_t hi = run.last;   // another side
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (orientation(c, d, point(run, mid)) == s0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return orientation(c, d, point(run, hi)) != 0;
}

bool ConnectorPieces::segmentsOfRunCross(const ConnectorPiece& run, Point c, Point d) const {
    for (std::uint32_t m = run.first; m < run.last; ++m) {
        if (segmentsProperlyCross(point(run, m), point(run, m + 1), c, d)) return true;
    }
    return false;
}

namespace {

bool boxesMeet(Point a, Point b, Point c, Point d) {
    return std::min(a.x, b.x) <= std::max(c.x, d.x) && std::min(c.x, d.x) <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= std::max(c.y, d.y) && std::min(c.y, d.y) <= std::max(a.y, b.y);
}

}  // namespace

bool ConnectorPieces::chainCrosses(const ConnectorPiece& chain, const ConnectorPiece& other) const {
    // Segments that properly cross share a point of their boxes.
    for (std::uint32_t m = chain.first; m < chain.last; ++m) {
        const Point c = point(chain, m);
        const Point d = point(chain, m + 1);
        if (other.axis == PieceAxis::Chain) {
            for (std::uint32_t n = other.first; n < other.last; ++n) {
                const Point a = point(other, n);
                const Point b = point(other, n + 1);
                if (boxesMeet(a, b, c, d) && segmentsProperlyCross(a, b, c, d)) return true;
            }
            continue;
        }
        if (!boxesMeet(point(other, other.first), point(other, other.last), c, d)) continue;
        if (bounded_[chain.connector] ? runCrossesSegment(other, c, d) : segmentsOfRunCross(other, c, d)) return true;
    }
    return false;
}

bool ConnectorPieces::chainsCross(const ConnectorPiece& p, const PieceShape& pShape, const ConnectorPiece& q,
                                  const PieceShape& qShape) const {
    // Only segments that meet the other chain's box and strip can meet one
    // of its segments, which every proper crossing needs; a chain is short,
    // so the few such segments of each side are listed first.
    std::array<std::uint32_t, kChainSegments> fromP{};
    std::array<std::uint32_t, kChainSegments> fromQ{};
    auto meeting = [this](const ConnectorPiece& chain, const PieceShape& other, auto& into) {
        const GridBox& box = other.box;
        const PieceStrip& strip = other.strip;
        const double low = strip.low - stripMargin_;
        const double high = strip.high + stripMargin_;
        auto across = [&strip](Point p) { return strip.nx * p.x + strip.ny * p.y; };
        std::size_t count = 0;
        Point c = point(chain, chain.first);
        double acrossC = across(c);
        for (std::uint32_t m = chain.first; m < chain.last; ++m) {
            const Point d = point(chain, m + 1);
            const double acrossD = across(d);
            // Written without branches: which segments meet is hard to
            // guess, and these tests run millions of times.
            into[count] = m;
            count +=
                static_cast<std::size_t>((std::min(c.x, d.x) <= box.maxX) & (box.minX <= std::max(c.x, d.x)) &
                                         (std::min(c.y, d.y) <= box.maxY) & (box.minY <= std::max(c.y, d.y)) &
                                         (std::min(acrossC, acrossD) <= high) & (low <= std::max(acrossC, acrossD)));
            c = d;
            acrossC = acrossD;
        }
        return count;
    };
    const std::size_t countP = meeting(p, qShape, fromP);
    if (countP == 0) return false;
    const std::size_t countQ = meeting(q, pShape, fromQ);
    for (std::size_t s = 0; s < countP; ++s) {
        const Point c = point(p, fromP[s]);
        const Point d = point(p, fromP[s] + 1);
        for (std::size_t t = 0; t < countQ; ++t) {
            const Point e = point(q, fromQ[t]);
            const Point f = point(q, fromQ[t] + 1);
            if (boxesMeet(e, f, c, d) && segmentsProperlyCross(e, f, c, d)) return true;
        }
    }
    return false;
}

bool ConnectorPieces::properlyCross(std::uint32_t a, std::uint32_t b) const {
    return properlyCross(pieces_[a], shapes_[a], pieces_[b], shapes_[b]);
}

bool ConnectorPieces::properlyCross(const ConnectorPiece& p, const PieceShape& pShape, const ConnectorPiece& q,
                                    const PieceShape& qShape) const {
    if (p.axis == PieceAxis::Chain && q.axis == PieceAxis::Chain) return chainsCross(p, pShape, q, qShape);
    if (p.axis == PieceAxis::Chain) return chainCrosses(p, q);
    if (q.axis == PieceAxis::Chain) return chainCrosses(q, p);
    // Parallel runs: every point of one lies on the same side of the
    // other's line, or on it.
    if (p.axis == q.axis) return false;
    const ConnectorPiece& horizontal = p.axis == PieceAxis::Horizontal ? p : q;
    const ConnectorPiece& vertical = p.axis == PieceAxis::Horizontal ? q : p;
    // A horizontal and a vertical segment properly cross when each one's
    // ends lie strictly on both sides of the other's line; each run holds
    // such a segment or none, independently of the other.
    const double y = point(horizontal, horizontal.first).y;
    const double x = point(vertical, vertical.first).x;
    const GridBox& horizontalBox = p.axis == PieceAxis::Horizontal ? pShape.box : qShape.box;
    const GridBox& verticalBox = p.axis == PieceAxis::Horizontal ? qShape.box : pShape.box;
    if (!(horizontalBox.minX < x && x < horizontalBox.maxX && verticalBox.minY < y && y < verticalBox.maxY)) {
        return false;
    }
    return passesStrictlyInside(horizontal.first, horizontal.last, alongRun(horizontal), horizontal.direction * x) &&
           passesStrictlyInside(vertical.first, vertical.last, alongRun(vertical), vertical.direction * y);
}

bool ConnectorPieces::isNear(Point p, std::uint32_t index, double reach) const {
    const ConnectorPiece& piece = pieces_[index];
    if (piece.axis == PieceAxis::Chain) {
        for (std::uint32_t m = piece.first; m < piece.last; ++m) {
            const Point a = point(piece, m);
            const Point b = point(piece, m + 1);
            if (std::min(a.x, b.x) - reach <= p.x && p.x <= std::max(a.x, b.x) + reach &&
                std::min(a.y, b.y) - reach <= p.y && p.y <= std::max(a.y, b.y) + reach && isNearSegment(p, a, b)) {
                return true;
            }
        }
        return false;
    }
    const auto along = alongRun(piece);
    const double target = piece.direction * moving(piece.axis, p);
    // Every segment of the run lies on its line, so no point farther from
    // the line is near; a point beside the run, away from its ends, is as
    // far from it as from the line. Close to the limit rounding decides.
    const double margin = 1e-9 * (1 + largest_);
    const double gap =
        std::abs(fixedCoordinate(piece.axis, p) - fixedCoordinate(piece.axis, point(piece, piece.first)));
    if (gap > kAlongDistance + margin) return false;
    if (gap < kAlongDistance - margin && along(piece.first) + margin <= target &&
        target <= along(piece.last) - margin) {
        return true;
    }
    // Only segments whose stretch of the run comes within reach of p can
    // lie near it; they are neighbours along the run.
    const double low = target - reach;
    const double high = target + reach;
    if (along(piece.last) < low) return false;
    // First point at or beyond `low`; the segment ending there is the first
    // that can reach p.
    const auto [alongFirst, alongLast] = alongEnds(piece, shapes_[index].box);
    const std::uint32_t hi = firstNotBefore(piece.first, piece.last, alongFirst, alongLast, piece.first, piece.last,
                                            low, [&](std::uint32_t m) { return along(m) < low; });
    for (std::uint32_t m = hi > piece.first ? hi - 1 : piece.first; m < piece.last && along(m) <= high; ++m) {
        if (isNearSegment(p, point(piece, m), point(piece, m + 1))) return true;
    }
    return false;
}

void ConnectorPieces::nearPoints(std::uint32_t from, std::uint32_t to, std::uint32_t lowest, std::uint32_t highest,
                                 double reach, std::vector<std::pair<std::uint32_t, std::uint32_t>>& near) const {
    const ConnectorPiece& piece = pieces_[from];
    const std::uint32_t lo = std::max(piece.first, lowest);
    const std::uint32_t hi = std::min(piece.last, highest);
    if (lo > hi) return;
    const GridBox other = box(to);
    const PieceStrip& otherStrip = strip(to);
    // Points beyond the other piece's box or strip, widened by the reach,
    // are not near it: the strip is far the closer fit for the straight
    // pieces of a diagonal line or a gentle curve.
    auto oneByOne = [&](std::uint32_t a, std::uint32_t b) {
        for (std::uint32_t k = a; k <= b; ++k) {
            const Point p = point(piece, k);
            if (other.minX - reach <= p.x && p.x <= other.maxX + reach && other.minY - reach <= p.y &&
                p.y <= other.maxY + reach && !beyondStrip(otherStrip, {p.x, p.y, p.x, p.y}, reach) &&
                isNear(p, to, reach)) {
                if (!near.empty() && near.back().second + 1 == k) {
                    near.back().second = k;
                } else {
                    near.emplace_back(k, k);
                }
            }
        }
    };
    if (piece.axis == PieceAxis::Chain) {
        oneByOne(lo, hi);
        return;
    }
    const bool horizontal = piece.axis == PieceAxis::Horizontal;
    const double line = fixedCoordinate(piece.axis, point(piece, piece.first));
    const double otherLow = horizontal ? other.minY : other.minX;
    const double otherHigh = horizontal ? other.maxY : other.maxX;
    if (line < otherLow - reach || line > otherHigh + reach) return;
    // Along the run, in the direction in which its coordinate grows.
    const auto along = alongRun(piece);
    auto span = [&](double low, double high) {
        return piece.direction > 0 ? std::pair{low, high} : std::pair{-high, -low};
    };
    // First index in [lo, hi + 1) whose coordinate is at least (or, with
    // `strict`, beyond) the value.
    const auto [alongFirst, alongLast] = alongEnds(piece, shapes_[from].box);
    auto firstFrom = [&](double value, bool strict) {
        return firstNotBefore(piece.first, piece.last, alongFirst, alongLast, lo, hi + 1, value,
                              [&](std::uint32_t m) { return strict ? along(m) <= value : along(m) < value; });
    };
    const double otherFrom = horizontal ? other.minX : other.minY;
    const double otherTo = horizontal ? other.maxX : other.maxY;
    const auto [windowLow, windowHigh] = span(otherFrom - reach, otherTo + reach);
    const std::uint32_t a = firstFrom(windowLow, false);
    const std::uint32_t b = firstFrom(windowHigh, true);  // one past the window
    if (a >= b) return;
    const double margin = 1e-9 * (1 + largest_);
    if (pieces_[to].axis != PieceAxis::Chain && pieces_[to].axis != piece.axis && otherLow + margin < line &&
        line < otherHigh - margin) {
        // A run across this one, meeting its line away from its own ends:
        // the distance to it is the distance along this run to its line,
        // unless that is too close to the limit for rounding to be ignored.
        const double across = fixedCoordinate(pieces_[to].axis, point(pieces_[to], pieces_[to].first));
        for (std::uint32_t k = a; k < b; ++k) {
            const double distance = std::abs(moving(piece.axis, point(piece, k)) - across);
            if (distance < kAlongDistance - margin) {
                near.emplace_back(k, k);
            } else if (distance <= kAlongDistance + margin) {
                oneByOne(k, k);
            }
        }
        return;
    }
    if (pieces_[to].axis == piece.axis) {
        // Parallel runs: a point within the other's span, away from its ends
        // by more than rounding can move a projection, lies at the lines'
        // distance from it.
        const double gap = std::abs(line - fixedCoordinate(piece.axis, point(pieces_[to], pieces_[to].first)));
        if (gap > kAlongDistance + margin) return;
        if (gap < kAlongDistance - margin) {
            const auto [innerLow, innerHigh] = span(otherFrom + margin, otherTo - margin);
            const std::uint32_t c = std::max(a, firstFrom(innerLow, false));
            const std::uint32_t d = std::min(b, firstFrom(innerHigh, true));
            if (c < d) {
                if (a < c) oneByOne(a, c - 1);
                near.emplace_back(c, d - 1);
                if (d < b) oneByOne(d, b - 1);
                return;
            }
        }
    }
    oneByOne(a, b - 1);
}

std::uint32_t ConnectorPieces::mostPointsWithin(std::uint32_t index, double width) const {
    const ConnectorPiece& piece = pieces_[index];
    const auto along = alongRun(piece);
    std::uint32_t most = 0;
    std::uint32_t start = piece.first;
    for (std::uint32_t end = piece.first; end <= piece.last; ++end) {
        while (along(end) - along(start) > width) ++start;
        most = std::max(most, end - start + 1);
    }
    return most;
}

}  // namespace quillory::detail
