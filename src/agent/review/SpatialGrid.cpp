#include "agent/review/SpatialGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillory::detail {

namespace {

constexpr double kMaxCellsPerSide = 1024;
constexpr std::size_t kMaxCellsPerItem = 1024;
// Below this many items the whole range is used; above it the outermost
// half percent on each side may fall into the border cells, so that a few
// far-off items do not stretch every cell.
constexpr std::size_t kRobustRangeMinimum = 256;

double quantile(std::vector<double> values, double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

SpatialGrid::SpatialGrid(const std::vector<GridBox>& boxes) {
    const std::size_t n = boxes.size();
    oversizedFlags_.assign(n, 0);
    if (n == 0) {
        offsets_.assign(2, 0);
        return;
    }
    std::vector<double> extents(n);
    std::vector<double> lows(n);
    std::vector<double> highs(n);
    for (std::size_t i = 0; i < n; ++i) {
        extents[i] = std::max(boxes[i].maxX - boxes[i].minX, boxes[i].maxY - boxes[i].minY);
    }
    // Cells twice the typical item: most items cover at most 2 × 2 cells.
    cellSize_ = 2 * quantile(extents, 0.5);
    if (!(cellSize_ > 0)) {
        cellSize_ = 0;
        for (double e : extents) cellSize_ = std::max(cellSize_, e);
        if (!(cellSize_ > 0)) cellSize_ = 1;
    }
    const double lowQ = n >= kRobustRangeMinimum ? 0.005 : 0.0;
    const double highQ = n >= kRobustRangeMinimum ? 0.995 : 1.0;
    for (std::size_t i = 0; i < n; ++i) lows[i] = boxes[i].minX, highs[i] = boxes[i].maxX;
    originX_ = quantile(lows, lowQ);
    const double endX = quantile(highs, highQ);
    for (std::size_t i = 0; i < n; ++i) lows[i] = boxes[i].minY, highs[i] = boxes[i].maxY;
    originY_ = quantile(lows, lowQ);
    const double endY = quantile(highs, highQ);
    const double spanX = std::max(0.0, endX - originX_);
    const double spanY = std::max(0.0, endY - originY_);
    // About four cells per item at most, so that a few items spread far
    // apart do not cost a large empty grid.
    const double maxSide = std::clamp(std::ceil(std::sqrt(4.0 * static_cast<double>(n))), 1.0, kMaxCellsPerSide);
    cellSize_ = std::max({cellSize_, spanX / maxSide, spanY / maxSide});
    columns_ = static_cast<std::size_t>(std::min(maxSide, std::floor(spanX / cellSize_) + 1));
    rows_ = static_cast<std::size_t>(std::min(maxSide, std::floor(spanY / cellSize_) + 1));

    offsets_.assign(cellCount() + 2, 0);
    std::vector<std::array<std::size_t, 4>> ranges(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& box = boxes[i];
        ranges[i] = {cellX(box.minX), cellY(box.minY), cellX(box.maxX), cellY(box.maxY)};
        const auto& r = ranges[i];
        const std::size_t covered = (r[2] - r[0] + 1) * (r[3] - r[1] + 1);
        if (covered > kMaxCellsPerItem) {
            oversizedFlags_[i] = 1;
            oversized_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (std::size_t cy = r[1]; cy <= r[3]; ++cy) {
            for (std::size_t cx = r[0]; cx <= r[2]; ++cx) ++offsets_[cellIndex(cx, cy) + 2];
        }
    }
    for (std::size_t c = 2; c < offsets_.size(); ++c) offsets_[c] += offsets_[c - 1];
    entries_.resize(offsets_.back());
    for (std::size_t i = 0; i < n; ++i) {
        if (oversizedFlags_[i]) continue;
        const auto& r = ranges[i];
        for (std::size_t cy = r[1]; cy <= r[3]; ++cy) {
            for (std::size_t cx = r[0]; cx <= r[2]; ++cx) {
                entries_[offsets_[cellIndex(cx, cy) + 1]++] = static_cast<std::uint32_t>(i);
            }
        }
    }
    offsets_.pop_back();
}

std::size_t SpatialGrid::cellX(double x) const {
    const double c = std::floor((x - originX_) / cellSize_);
    return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
}

std::size_t SpatialGrid::cellY(double y) const {
    const double c = std::floor((y - originY_) / cellSize_);
    return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
}

}  // namespace quillory::detail
