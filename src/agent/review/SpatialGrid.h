#pragma once

// Internal to the layout metrics: a uniform grid over item boxes that finds
// the items whose boxes can contain a point or meet another box.
//
// Cell numbers are a monotone function of the coordinate (clamped at the
// grid's edges), so two boxes that share a point always share the cell of
// that point, and a point inside a box always lies in one of the box's
// cells. Pruning by cells therefore never drops a pair whose boxes meet.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillory::detail {

struct GridBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

class SpatialGrid {
public:
    // Boxes must be finite. Items whose box would cover too many cells are
    // kept apart in `oversizedItems` for the caller to test directly.
    explicit SpatialGrid(const std::vector<GridBox>& boxes);

    std::size_t cellX(double x) const;
    std::size_t cellY(double y) const;
    std::size_t cellIndex(std::size_t cx, std::size_t cy) const { return cy * columns_ + cx; }
    std::size_t cellOf(double x, double y) const { return cellIndex(cellX(x), cellY(y)); }
    std::size_t cellCount() const { return columns_ * rows_; }

    std::span<const std::uint32_t> items(std::size_t cell) const {
        return {entries_.data() + offsets_[cell], entries_.data() + offsets_[cell + 1]};
    }
    const std::vector<std::uint32_t>& oversizedItems() const { return oversized_; }
    bool isOversized(std::uint32_t item) const { return oversizedFlags_[item] != 0; }

private:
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

}  // namespace quillory::detail
