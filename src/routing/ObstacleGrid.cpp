/*
 * Finds the boxes near a region, point or segment without testing them all. The constructor lists
 * each finite box in every cell it reaches; lookups walk the cells under their region and then
 * test the boxes exactly. A box spanning several cells is met repeatedly, so query and
 * segmentBlocked mark it in seen_ with the current stamp_. They write this shared state although
 * const, so one grid must not serve two threads at once.
 */
#include "routing/ObstacleGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory::routing {

namespace {

// Cells about twice the size of a usual node, capped in number.
constexpr double kSmallestCell = 64;
constexpr std::size_t kMostCells = 1 << 16;

}  // namespace

ObstacleGrid::ObstacleGrid(const std::vector<Box>& boxes) : boxes_(boxes), seen_(boxes.size(), 0) {
    if (boxes_.empty()) {
        cells_.resize(1);
        return;
    }
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    double sizes = 0;
    std::size_t finite = 0;
    for (const Box& box : boxes_) {
        // The sum is not finite if any border is not. Such a box keeps its index but enters no
        // cell, so no lookup finds it.
        if (!std::isfinite(box.left + box.top + box.right + box.bottom)) continue;
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.right);
        bottom = std::max(bottom, box.bottom);
        sizes += box.width() + box.height();
        ++finite;
    }
    if (finite == 0) {
        cells_.resize(1);
        return;
    }
    left_ = left;
    top_ = top;
    // The mean of width plus height: boxes of 150x50 and 100x60 give 360 / 2 = 180.
    cell_ = std::max(kSmallestCell, sizes / static_cast<double>(finite));
    const double width = right - left;
    const double height = bottom - top;
    while ((width / cell_ + 1) * (height / cell_ + 1) > static_cast<double>(kMostCells)) cell_ *= 2;
    // The extra column holds the far border: width 500 with cells of 200 gives 3 columns, and
    // offset 500 falls in column 2.
    columns_ = static_cast<std::size_t>(width / cell_) + 1;
    rows_ = static_cast<std::size_t>(height / cell_) + 1;
    cells_.resize(columns_ * rows_);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const Box& box = boxes_[i];
        if (!std::isfinite(box.left + box.top + box.right + box.bottom)) continue;
        const std::size_t c0 = cellOf(box.left, left_, columns_);
        const std::size_t c1 = cellOf(box.right, left_, columns_);
        const std::size_t r0 = cellOf(box.top, top_, rows_);
        const std::size_t r1 = cellOf(box.bottom, top_, rows_);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c) cells_[r * columns_ + c].push_back(i);
    }
}

// Clamps to the border cells. With origin 0, cells of 200 and 3 columns, -50 gives 0 and 900 gives
// 2. The negated comparison also sends NaN to 0.
std::size_t ObstacleGrid::cellOf(double value, double origin, std::size_t count) const {
    const double index = std::floor((value - origin) / cell_);
    if (!(index > 0)) return 0;
    return std::min(count - 1, static_cast<std::size_t>(index));
}

// Boxes that only touch the region are found too; a caller that needs real overlap must test
// again.
void ObstacleGrid::query(const Box& region, std::vector<std::size_t>& found) const {
    found.clear();
    if (boxes_.empty()) return;
    // A new stamp voids all old marks without clearing them. When the counter wraps to 0, stale
    // marks could match again, so they are wiped and counting restarts at 1.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const std::size_t c0 = cellOf(region.left, left_, columns_);
    const std::size_t c1 = cellOf(region.right, left_, columns_);
    const std::size_t r0 = cellOf(region.top, top_, rows_);
    const std::size_t r1 = cellOf(region.bottom, top_, rows_);
    for (std::size_t r = r0; r <= r1; ++r)
        for (std::size_t c = c0; c <= c1; ++c)
            for (std::size_t i : cells_[r * columns_ + c]) {
                if (seen_[i] == stamp_) continue;
                seen_[i] = stamp_;
                const Box& box = boxes_[i];
                if (box.left <= region.right && box.right >= region.left && box.top <= region.bottom &&
                    box.bottom >= region.top)
                    found.push_back(i);
            }
    // Index order keeps the result independent of the cell layout.
    std::sort(found.begin(), found.end());
}

// Borders do not count as inside: x = 100 is outside a box from 0 to 100.
bool ObstacleGrid::insideAny(Point point) const {
    if (boxes_.empty()) return false;
    // Every box is listed in each cell it reaches, so the point's cell holds
    // all boxes that may contain it.
    const std::size_t c = cellOf(point.x, left_, columns_);
    const std::size_t r = cellOf(point.y, top_, rows_);
    for (std::size_t i : cells_[r * columns_ + c]) {
        const Box& box = boxes_[i];
        if (point.x > box.left && point.x < box.right && point.y > box.top && point.y < box.bottom) return true;
    }
    return false;
}

bool ObstacleGrid::segmentBlocked(Point a, Point b, std::size_t skipA, std::size_t skipB, bool open,
                                  double inflate) const {
    if (boxes_.empty()) return false;
    // Boxes are stored uninflated, so the region grows instead: with inflate 10, a segment at y =
    // 50 reaches down to 60 and still finds a box whose top is 58.
    const Box region{std::min(a.x, b.x) - inflate, std::min(a.y, b.y) - inflate, std::max(a.x, b.x) + inflate,
                     std::max(a.y, b.y) + inflate};
    // Whether any box blocks does not depend on the order they are met in,
    // so the cells are walked without gathering and sorting what they hold,
    // and the walk ends at the first box that blocks.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const std::size_t c0 = cellOf(region.left, left_, columns_);
    const std::size_t c1 = cellOf(region.right, left_, columns_);
    const std::size_t r0 = cellOf(region.top, top_, rows_);
    const std::size_t r1 = cellOf(region.bottom, top_, rows_);
    for (std::size_t r = r0; r <= r1; ++r)
        for (std::size_t c = c0; c <= c1; ++c)
            for (std::size_t i : cells_[r * columns_ + c]) {
                if (seen_[i] == stamp_) continue;
                seen_[i] = stamp_;
                if (i == skipA || i == skipB) continue;
                const Box& box = boxes_[i];
                // The cheap bounds test comes first; a slanted segment can pass it and still miss
                // the box.
                if (box.left <= region.right && box.right >= region.left && box.top <= region.bottom &&
                    box.bottom >= region.top && segmentMeetsBox(a, b, box.inflated(inflate), open))
                    return true;
            }
    return false;
}

}  // namespace quillory::routing
