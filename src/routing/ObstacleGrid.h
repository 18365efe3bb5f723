#pragma once

// Node boxes bucketed in a uniform grid, so that the boxes near a route or
// a region are found without looking at every node.

#include <cstddef>
#include <vector>

#include "routing/RouteGeometry.h"

namespace quillory::routing {

class ObstacleGrid {
public:
    explicit ObstacleGrid(const std::vector<Box>& boxes);

    // Indices of the boxes that meet `region` (borders included), ascending.
    void query(const Box& region, std::vector<std::size_t>& found) const;

    // Whether the segment meets a box other than `skipA` and `skipB`, each
    // box grown by `inflate`; `open` counts only box interiors.
    bool segmentBlocked(Point a, Point b, std::size_t skipA, std::size_t skipB, bool open, double inflate = 0) const;

    // Whether `point` lies strictly inside any box.
    bool insideAny(Point point) const;

    const std::vector<Box>& boxes() const { return boxes_; }

private:
    std::size_t cellOf(double value, double origin, std::size_t count) const;

    std::vector<Box> boxes_;
    double left_ = 0, top_ = 0, cell_ = 1;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
    mutable std::vector<unsigned> seen_;
    mutable unsigned stamp_ = 0;
};

}  // namespace quillory::routing
