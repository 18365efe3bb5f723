#pragma once

// Internal to the layout metrics: a uniform grid over item boxes that finds
// the items whose boxes can contain a point or meet another box.
//
// Cell numbers are a monotone function of the coordinate (clamped at the
// grid's edges), so two boxes that share a point always share the cell of
// that point, and a point inside a box always lies in one of the box's
// cells. Pruning by cells therefore never drops a pair whose boxes meet.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace quillory::detail {

struct GridBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// A box in floats that holds the double box, for a first test half the
// size to read: boxes whose rough boxes do not meet cannot meet either.
struct RoughBox {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
};

inline float floatBelow(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) return std::numeric_limits<float>::max();
    if (value < -kLargest) return -std::numeric_limits<float>::infinity();
    const auto rounded = static_cast<float>(value);
    return static_cast<double>(rounded) > value ? std::nextafter(rounded, -std::numeric_limits<float>::infinity())
                                                : rounded;
}

inline float floatAbove(double value) { return -floatBelow(-value); }

inline RoughBox roughBox(const GridBox& box) {
    return {floatBelow(box.minX), floatBelow(box.minY), floatAbove(box.maxX), floatAbove(box.maxY)};
}

inline bool roughOverlap(const RoughBox& a, const RoughBox& b) {
    return (a.minX <= b.maxX) & (b.minX <= a.maxX) & (a.minY <= b.maxY) & (b.minY <= a.maxY);
}

class SpatialGrid {
public:
    // `boxOf(i)` gives the finite box of item i, 0 <= i < count; it is
    // called a few times per item rather than stored, to keep memory low.
    // Items whose box would cover too many cells are kept apart in
    // `oversizedItems` for the caller to test directly.
    template <typename BoxOf>
    SpatialGrid(std::size_t count, BoxOf boxOf, double cellFactor = 2);

    std::size_t cellX(double x) const {
        const double c = std::floor((x - originX_) / cellSize_);
        return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
    }
    std::size_t cellY(double y) const {
        const double c = std::floor((y - originY_) / cellSize_);
        return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
    }
    std::size_t cellIndex(std::size_t cx, std::size_t cy) const { return cy * columns_ + cx; }
    std::size_t cellOf(double x, double y) const { return cellIndex(cellX(x), cellY(y)); }
    std::size_t cellCount() const { return columns_ * rows_; }
    std::size_t columns() const { return columns_; }

    std::span<const std::uint32_t> items(std::size_t cell) const {
        return {entries_.data() + offsets_[cell], entries_.data() + offsets_[cell + 1]};
    }
    const std::vector<std::uint32_t>& oversizedItems() const { return oversized_; }

private:
    // Chooses origin, cell size and extent from a sample of item boxes.
    void plan(const std::vector<GridBox>& sample, std::size_t count, double cellFactor);
    // Cells an item covers: first column, first row, last column, last row.
    std::array<std::size_t, 4> cover(const GridBox& box) const {
        return {cellX(box.minX), cellY(box.minY), cellX(box.maxX), cellY(box.maxY)};
    }
    static bool tooLarge(const std::array<std::size_t, 4>& c);

    double originX_ = 0;
    double originY_ = 0;
    double cellSize_ = 1;
    std::size_t columns_ = 1;
    std::size_t rows_ = 1;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> entries_;
    std::vector<std::uint32_t> oversized_;
    std::vector<char> oversizedFlags_;
};

template <typename BoxOf>
SpatialGrid::SpatialGrid(std::size_t count, BoxOf boxOf, double cellFactor) {
    oversizedFlags_.assign(count, 0);
    // The cell size and range only steer speed, never results, so they are
    // estimated from an even sample of the items.
    constexpr std::size_t kSampleSize = 4096;
    const std::size_t stride = std::max<std::size_t>(1, count / kSampleSize);
    std::vector<GridBox> sample;
    for (std::size_t i = 0; i < count; i += stride) sample.push_back(boxOf(i));
    plan(sample, count, cellFactor);

    offsets_.assign(cellCount() + 2, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = cover(boxOf(i));
        if (tooLarge(c)) {
            oversizedFlags_[i] = 1;
            oversized_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (std::size_t cy = c[1]; cy <= c[3]; ++cy) {
            for (std::size_t cx = c[0]; cx <= c[2]; ++cx) ++offsets_[cellIndex(cx, cy) + 2];
        }
    }
    for (std::size_t k = 2; k < offsets_.size(); ++k) offsets_[k] += offsets_[k - 1];
    entries_.resize(offsets_.back());
    for (std::size_t i = 0; i < count; ++i) {
        if (oversizedFlags_[i]) continue;
        const auto c = cover(boxOf(i));
        for (std::size_t cy = c[1]; cy <= c[3]; ++cy) {
            for (std::size_t cx = c[0]; cx <= c[2]; ++cx) {
                entries_[offsets_[cellIndex(cx, cy) + 1]++] = static_cast<std::uint32_t>(i);
            }
        }
    }
    offsets_.pop_back();
}

}  // namespace quillory::detail
