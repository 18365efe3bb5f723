/*
 * Finds the small shift that lines a moving box up with its neighbours or repeats a gap between
 * them, and the lines to draw for it. The targets are sorted into a bucket grid once, and each
 * query collects the nearby ones, picks the best shift for x and y separately, then applies both
 * before building guides. One set of routines serves both axes through a view that swaps the
 * coordinates. Candidates are tried in a fixed order and only a strictly smaller shift replaces
 * the current best, so the order of the loops decides ties.
 */
#include "canvas/gestures/SmartGuides.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory {

namespace {

// Large enough that a typical diagram spreads over a few dozen buckets.
constexpr double kBucketSize = 400;
// Lines closer than this are one line.
constexpr double kSameLine = 1e-6;

// Lets the code speak of "along" the snapping axis and "across" it. For x, along is left to right
// and across is top to bottom; for y they trade places.
struct AxisView {
    bool horizontal;  // x axis
    double start(const GuideBox& b) const { return horizontal ? b.left() : b.top(); }
    double centre(const GuideBox& b) const { return horizontal ? b.centreX() : b.centreY(); }
    double end(const GuideBox& b) const { return horizontal ? b.right() : b.bottom(); }
    double crossStart(const GuideBox& b) const { return horizontal ? b.top() : b.left(); }
    double crossEnd(const GuideBox& b) const { return horizontal ? b.bottom() : b.right(); }
    Point at(double along, double across) const { return horizontal ? Point{along, across} : Point{across, along}; }
};

// The best shift so far. An infinite delta means nothing was found, and any finite shift within
// tolerance beats it.
struct Candidate {
    double delta = std::numeric_limits<double>::infinity();
    // Alignment: the line snapped to. Spacing: the gap repeated.
    double line = 0;
    // Tells which meaning `line` has, and so which kind of guide is drawn.
    bool spacing = false;
    bool found() const { return std::isfinite(delta); }
};

// Keeps a shift that is within tolerance, the limit included, and strictly smaller in size than
// the best one. An equal shift loses to the earlier one.
void consider(Candidate& best, double delta, double line, bool spacing, double tolerance) {
    if (std::abs(delta) > tolerance || std::abs(delta) >= std::abs(best.delta)) return;
    best = {delta, line, spacing};
}

// The best snap on one axis of `moving` against the boxes in `near`.
Candidate bestOnAxis(const AxisView& axis, const GuideBox& moving, const std::vector<GuideBox>& boxes,
                     const std::vector<std::size_t>& near, double tolerance, bool useStart, bool useCentre, bool useEnd,
                     bool useSpacing) {
    Candidate best;
    const double mine[3] = {axis.start(moving), axis.centre(moving), axis.end(moving)};
    const bool use[3] = {useStart, useCentre, useEnd};
    for (int which = 0; which < 3; ++which) {
        if (!use[which]) continue;
        for (std::size_t index : near) {
            const GuideBox& target = boxes[index];
            for (double line : {axis.start(target), axis.centre(target), axis.end(target)}) {
                // The shift carries the box's line onto the target's: a left side at 98 and a
                // target line at 100 give +2.
                consider(best, line - mine[which], line, false, tolerance);
            }
        }
    }
    if (!useSpacing) return best;

    // Spacing looks along the row (or column) of boxes that share some of
    // the moved box's extent across the axis.
    std::vector<const GuideBox*> before;
    // Boxes on the far side of the moving one; a box may overlap it by up to the tolerance and
    // still count as a neighbour, because the snap can undo that overlap.
    std::vector<const GuideBox*> after;
    for (std::size_t index : near) {
        const GuideBox& target = boxes[index];
        const bool overlaps =
            axis.crossStart(target) < axis.crossEnd(moving) && axis.crossEnd(target) > axis.crossStart(moving);
        if (!overlaps) continue;
        if (axis.end(target) <= axis.start(moving) + tolerance) before.push_back(&target);
        if (axis.start(target) >= axis.end(moving) - tolerance) after.push_back(&target);
    }
    // Both orders put the nearest neighbour first, so index 0 is next to the moving box and index
    // 1 is the one beyond it.
    auto byEnd = [&](const GuideBox* a, const GuideBox* b) { return axis.end(*a) > axis.end(*b); };
    auto byStart = [&](const GuideBox* a, const GuideBox* b) { return axis.start(*a) < axis.start(*b); };
    std::sort(before.begin(), before.end(), byEnd);
    std::sort(after.begin(), after.end(), byStart);
    const double extent = axis.end(moving) - axis.start(moving);
    // Spacing is tried after alignment, so it wins only with a strictly smaller shift.
    if (!before.empty() && !after.empty()) {
        // Midway between the nearest neighbours.
        const double gap = (axis.start(*after[0]) - axis.end(*before[0]) - extent) / 2;
        if (gap > 0) consider(best, axis.end(*before[0]) + gap - axis.start(moving), gap, true, tolerance);
    }
    // Repeats the gap between the two nearest boxes before the moving one. If one ends at 100 and
    // the next runs from 140 to 200, the gap is 40 and the box should start at 240. Touching or
    // overlapping boxes leave no gap to repeat.
    if (before.size() >= 2) {
        const double gap = axis.start(*before[0]) - axis.end(*before[1]);
        if (gap > 0) consider(best, axis.end(*before[0]) + gap - axis.start(moving), gap, true, tolerance);
    }
    // The mirror case, measured from the box's end: boxes from 500 to 560 and from 600 on have a
    // gap of 40, so the end should land at 460.
    if (after.size() >= 2) {
        const double gap = axis.start(*after[1]) - axis.end(*after[0]);
        if (gap > 0) consider(best, axis.start(*after[0]) - gap - axis.end(moving), gap, true, tolerance);
    }
    return best;
}

// The guides of a snap on one axis, for the moved box where it lands.
void addGuides(const AxisView& axis, const Candidate& snap, const GuideBox& moved, const std::vector<GuideBox>& boxes,
               const std::vector<std::size_t>& near, std::vector<GuideLine>& guides) {
    if (!snap.spacing) {
        // Starts with the moved box's own extent across the axis and widens it to take in each
        // target on the line, giving one guide through them all.
        double from = axis.crossStart(moved);
        double to = axis.crossEnd(moved);
        bool any = false;
        for (std::size_t index : near) {
            const GuideBox& target = boxes[index];
            // Compared with a small margin, since lines computed from different positions and
            // sizes can differ by rounding error.
            const bool onLine = std::abs(axis.start(target) - snap.line) < kSameLine ||
                                std::abs(axis.centre(target) - snap.line) < kSameLine ||
                                std::abs(axis.end(target) - snap.line) < kSameLine;
            if (!onLine) continue;
            any = true;
            from = std::min(from, axis.crossStart(target));
            to = std::max(to, axis.crossEnd(target));
        }
        if (any) guides.push_back({GuideKind::Alignment, axis.at(snap.line, from), axis.at(snap.line, to)});
        return;
    }
    // Every gap of that size between boxes of the row, the moved one included.
    std::vector<const GuideBox*> row{&moved};
    for (std::size_t index : near) {
        const GuideBox& target = boxes[index];
        if (axis.crossStart(target) < axis.crossEnd(moved) && axis.crossEnd(target) > axis.crossStart(moved)) {
            row.push_back(&target);
        }
    }
    std::sort(row.begin(), row.end(),
              [&](const GuideBox* a, const GuideBox* b) { return axis.start(*a) < axis.start(*b); });
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
        // Only boxes next to each other in start order are measured; the snapped gap itself is
        // found again here, along with equal ones elsewhere in the row.
        const double gap = axis.start(*row[i + 1]) - axis.end(*row[i]);
        if (std::abs(gap - snap.line) > 1e-6) continue;
        const bool touchesMoved = row[i] == &moved || row[i + 1] == &moved;
        // A gap beside the moved box is marked at that box's middle. Otherwise the mark sits
        // midway in the extent both boxes share: 0 to 100 and 40 to 200 share 40 to 100, so it is
        // drawn at 70.
        const double across = touchesMoved
                                  ? axis.crossStart(moved) + (axis.crossEnd(moved) - axis.crossStart(moved)) / 2
                                  : (std::max(axis.crossStart(*row[i]), axis.crossStart(*row[i + 1])) +
                                     std::min(axis.crossEnd(*row[i]), axis.crossEnd(*row[i + 1]))) /
                                        2;
        guides.push_back(
            {GuideKind::Spacing, axis.at(axis.end(*row[i]), across), axis.at(axis.start(*row[i + 1]), across)});
    }
}

}  // namespace

// Measures the area covering all boxes, divides it into cells and lists each box in every cell it
// touches. With no boxes the grid stays empty, and queries must return before using it.
SnapTargets::SnapTargets(std::vector<GuideBox> boxes) : boxes_(std::move(boxes)) {
    if (boxes_.empty()) return;
    double minX = boxes_.front().x, minY = boxes_.front().y, maxX = minX, maxY = minY;
    for (const GuideBox& box : boxes_) {
        minX = std::min(minX, box.left());
        minY = std::min(minY, box.top());
        maxX = std::max(maxX, box.right());
        maxY = std::max(maxY, box.bottom());
    }
    originX_ = minX;
    originY_ = minY;
    // Capped, so a stray far-away node cannot make the grid huge.
    columns_ = std::clamp<std::size_t>(static_cast<std::size_t>((maxX - minX) / kBucketSize) + 1, 1, 256);
    rows_ = std::clamp<std::size_t>(static_cast<std::size_t>((maxY - minY) / kBucketSize) + 1, 1, 256);
    buckets_.resize(columns_ * rows_);
    // When the column count is capped the cells widen instead, so the grid still covers
    // everything. A span of 1000 gives 3 columns of 400; a span of 200000 is held to 256 columns
    // of 782.25.
    const double cellWidth = std::max(kBucketSize, (maxX - minX) / static_cast<double>(columns_) + 1);
    const double cellHeight = std::max(kBucketSize, (maxY - minY) / static_cast<double>(rows_) + 1);
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    for (std::size_t index = 0; index < boxes_.size(); ++index) {
        const GuideBox& box = boxes_[index];
        const auto [c0, r0] = cell(box.left(), box.top());
        const auto [c1, r1] = cell(box.right(), box.bottom());
        // Both ends are included, so a large box is listed in several buckets and a query that
        // meets any part of it finds it.
        for (std::size_t r = r0; r <= r1; ++r) {
            for (std::size_t c = c0; c <= c1; ++c) buckets_[r * columns_ + c].push_back(index);
        }
    }
}

// Maps a point to its column and row. Points outside the grid go to the nearest border cell, so a
// query area reaching past the boxes still gives valid indices. Needs at least one column and row,
// since `count - 1` would wrap at zero.
std::pair<std::size_t, std::size_t> SnapTargets::cell(double x, double y) const {
    auto clampIndex = [](double value, std::size_t count) {
        // Zero, negative and NaN values stop here, before the conversion to an unsigned type,
        // which is not defined for them.
        if (!(value > 0)) return std::size_t{0};
        return std::min(static_cast<std::size_t>(value), count - 1);
    };
    return {clampIndex((x - originX_) / cellWidth_, columns_), clampIndex((y - originY_) / cellHeight_, rows_)};
}

std::vector<std::size_t> SnapTargets::near(const GuideBox& area) const {
    std::vector<std::size_t> found;
    if (boxes_.empty()) return found;
    const auto [c0, r0] = cell(area.left(), area.top());
    const auto [c1, r1] = cell(area.right(), area.bottom());
    for (std::size_t r = r0; r <= r1; ++r) {
        for (std::size_t c = c0; c <= c1; ++c) {
            for (std::size_t index : buckets_[r * columns_ + c]) {
                const GuideBox& box = boxes_[index];
                // A bucket can hold boxes well outside the area, so each is tested exactly.
                // Touching sides count as inside.
                const bool inside = box.left() <= area.right() && box.right() >= area.left() &&
                                    box.top() <= area.bottom() && box.bottom() >= area.top();
                if (inside) found.push_back(index);
            }
        }
    }
    // A box spanning several buckets is listed once, in index order so ties
    // resolve the same way every time.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Chooses the shift for each axis from the unshifted box, so neither result depends on the other.
// A tolerance that is zero, negative or NaN snaps nothing.
GuideSnap SnapTargets::snap(const GuideBox& moving, double tolerance, double reach, const SnapLines& lines) const {
    GuideSnap result;
    if (!(tolerance > 0) || boxes_.empty()) return result;
    // Grows the box by `reach` on all four sides: from 0 to 50 with a reach of 100 becomes -100 to
    // 150.
    const GuideBox area{moving.x - reach, moving.y - reach, moving.width + 2 * reach, moving.height + 2 * reach};
    const std::vector<std::size_t> nearby = near(area);
    if (nearby.empty()) return result;
    const AxisView xAxis{true};
    const AxisView yAxis{false};
    const Candidate x =
        bestOnAxis(xAxis, moving, boxes_, nearby, tolerance, lines.left, lines.centreX, lines.right, lines.spacing);
    const Candidate y =
        bestOnAxis(yAxis, moving, boxes_, nearby, tolerance, lines.top, lines.centreY, lines.bottom, lines.spacing);
    // Both shifts are applied before any guide is built, so the guides of one axis also take
    // account of where the other axis put the box.
    GuideBox moved = moving;
    if (x.found()) {
        result.dx = x.delta;
        result.snappedX = true;
        moved.x += x.delta;
    }
    if (y.found()) {
        result.dy = y.delta;
        result.snappedY = true;
        moved.y += y.delta;
    }
    if (x.found()) addGuides(xAxis, x, moved, boxes_, nearby, result.guides);
    if (y.found()) addGuides(yAxis, y, moved, boxes_, nearby, result.guides);
    return result;
}

}  // namespace quillory
