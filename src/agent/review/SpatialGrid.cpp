#include "agent/review/SpatialGrid.h"

namespace quillory::detail {

namespace {

constexpr double kMaxCells = 4194304;
// Cell numbers are kept in 16 bits.
constexpr double kMaxCellsPerSide = 65535;
constexpr std::size_t kMaxCellsPerItem = 1024;
// Cells along the longest items (all but the longest thousandth).
constexpr double kLongItemCells = 256;
// Below this many sampled items the whole range is used; above it the
// outermost half percent on each side may fall into the border cells, so
// that a few far-off items do not stretch every cell.
constexpr std::size_t kRobustRangeMinimum = 256;

double quantile(std::vector<double> values, double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

void SpatialGrid::plan(const std::vector<GridBox>& sample, std::size_t count, double cellFactor) {
    if (sample.empty()) return;
    std::vector<double> extents;
    std::vector<double> lowX, lowY, highX, highY;
    for (const GridBox& b : sample) {
        extents.push_back(std::max(b.maxX - b.minX, b.maxY - b.minY));
        lowX.push_back(b.minX);
        lowY.push_back(b.minY);
        highX.push_back(b.maxX);
        highY.push_back(b.maxY);
    }
    // Cells about the typical item across, but large enough that nearly all
    // items fit in a bounded number of cells: the few left over are tested
    // against everything, which long straight runs must not be.
    cellSize_ = std::max(cellFactor * quantile(extents, 0.5), quantile(extents, 0.999) / kLongItemCells);
    if (!(cellSize_ > 0)) {
        cellSize_ = 0;
        for (double e : extents) cellSize_ = std::max(cellSize_, e);
        if (!(cellSize_ > 0)) cellSize_ = 1;
    }
    const double lowQ = sample.size() >= kRobustRangeMinimum ? 0.005 : 0.0;
    const double highQ = sample.size() >= kRobustRangeMinimum ? 0.995 : 1.0;
    originX_ = quantile(std::move(lowX), lowQ);
    originY_ = quantile(std::move(lowY), lowQ);
    const double spanX = std::max(0.0, quantile(std::move(highX), highQ) - originX_);
    const double spanY = std::max(0.0, quantile(std::move(highY), highQ) - originY_);
    // About four cells per item and a few million in all at most, so that
    // items spread far apart do not cost a large empty grid.
    const double maxCells = std::min(4.0 * static_cast<double>(count), kMaxCells);
    cellSize_ =
        std::max({cellSize_, std::sqrt(spanX * spanY / maxCells), spanX / kMaxCellsPerSide, spanY / kMaxCellsPerSide});
    const double maxSide = std::clamp(std::floor(maxCells), 1.0, kMaxCellsPerSide);
    // Far beyond the coordinates' own precision a cell would be empty of
    // meaning; keep the division well defined.
    if (!std::isfinite(cellSize_)) cellSize_ = std::numeric_limits<double>::max();
    columns_ = static_cast<std::size_t>(std::min(maxSide, std::floor(spanX / cellSize_) + 1));
    rows_ = static_cast<std::size_t>(std::min(maxSide, std::floor(spanY / cellSize_) + 1));
}

bool SpatialGrid::tooLarge(const std::array<std::size_t, 4>& c) {
    return (c[2] - c[0] + 1) * (c[3] - c[1] + 1) > kMaxCellsPerItem;
}

}  // namespace quillory::detail
