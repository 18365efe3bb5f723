#include "routing/LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace quillory::routing {

namespace {

constexpr double kCell = 64;
constexpr std::size_t kMostCells = 1 << 18;
// Slanted segments (straight and bezier connectors) are mostly long: cells
// twice as wide keep the lists along them short to build, and still few per
// chip.
constexpr double kSlantCell = 128;
constexpr std::size_t kMostSlantCells = 1 << 16;
// Places tried on each side of the preferred one, as shares of the route's length.
constexpr int kSteps = 5;
constexpr double kStepShare = 0.08;
// Weights of what a crowded place covers: nodes first, then labels, then lines.
constexpr int kNodeWeight = 100;
// Places tried at most per label; on a crowded drawing none may be free.
constexpr std::size_t kMostTries = 16;
constexpr int kLabelWeight = 10;

// Cells of one size over the drawing's extent; anything beyond it falls in
// the border cells.
class CellGrid {
public:
    CellGrid(const Box& extent, double smallest, std::size_t most) : left_(extent.left), top_(extent.top) {
        const double width = std::max(0.0, extent.right - extent.left);
        const double height = std::max(0.0, extent.bottom - extent.top);
        cell_ = smallest;
        while ((width / cell_ + 1) * (height / cell_ + 1) > static_cast<double>(most)) cell_ *= 2;
        columns_ = static_cast<std::size_t>(width / cell_) + 1;
        rows_ = static_cast<std::size_t>(height / cell_) + 1;
    }

    double cell() const { return cell_; }
    std::size_t count() const { return columns_ * rows_; }

    template <typename Visit>
    void forCells(const Box& box, Visit visit) const {
        if (!std::isfinite(box.left + box.top + box.right + box.bottom)) return;
        const std::size_t c0 = index(box.left, left_, columns_);
        const std::size_t c1 = index(box.right, left_, columns_);
        const std::size_t r0 = index(box.top, top_, rows_);
        const std::size_t r1 = index(box.bottom, top_, rows_);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c) visit(r * columns_ + c);
    }

    // Every cell that holds a point of the slanted segment from `a` to `b`
    // (and a few beside it where it passes near a cell's corner), column by
    // column: where the segment crosses a column it spans the rows between
    // its heights at the column's borders.
    template <typename Visit>
    void forCellsAlong(Point a, Point b, Visit visit) const {
        if (a.x > b.x) std::swap(a, b);
        const double slope = (b.y - a.y) / (b.x - a.x);
        // Room for rounding at the borders: a cell too many changes no count.
        const double pad = cell_ * 1e-6;
        const std::size_t c0 = index(a.x, left_, columns_);
        const std::size_t c1 = index(b.x, left_, columns_);
        for (std::size_t c = c0; c <= c1; ++c) {
            const double x0 = c == c0 ? a.x : std::max(a.x, left_ + static_cast<double>(c) * cell_ - pad);
            const double x1 = c == c1 ? b.x : std::min(b.x, left_ + static_cast<double>(c + 1) * cell_ + pad);
            const double y0 = a.y + (x0 - a.x) * slope;
            const double y1 = a.y + (x1 - a.x) * slope;
            const std::size_t r0 = index(std::min(y0, y1) - pad, top_, rows_);
            const std::size_t r1 = index(std::max(y0, y1) + pad, top_, rows_);
            for (std::size_t r = r0; r <= r1; ++r) visit(r * columns_ + c);
        }
    }

private:
    std::size_t index(double value, double origin, std::size_t count) const {
        const double i = std::floor((value - origin) / cell_);
        if (!(i > 0)) return 0;
        return std::min(count - 1, static_cast<std::size_t>(i));
    }

    double left_, top_, cell_;
    std::size_t columns_ = 1, rows_ = 1;
};

// The boxes and segments a chip may cover, found without looking at all of
// them. Horizontal and vertical segments, nearly all of them, are kept
// sorted by their line; slanted ones (straight and bezier connectors) in
// the coarse cells along them; label boxes in the fine cells they cover,
// only those cells that hold one kept. A reroute hands over many long
// segments to place a few labels among them: an axis-parallel one costs a
// place in a sorted list instead of an entry in every cell along it.
class Buckets {
public:
    struct Line {
        Point a, b;
        std::size_t owner;
    };

    explicit Buckets(const Box& extent)
        : boxGrid_(extent, kCell, kMostCells),
          lineGrid_(extent, kSlantCell, kMostSlantCells),
          lineCells_(lineGrid_.count()) {}

    void addLine(Point a, Point b, std::size_t owner) {
        const std::size_t index = lines_.size();
        lines_.push_back({a, b, owner});
        lineSeen_.push_back(0);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!std::isfinite(length)) return;
        if (a.y == b.y) {
            horizontal_.push_back({a.y, index});
            return;
        }
        if (a.x == b.x) {
            vertical_.push_back({a.x, index});
            return;
        }
        const auto add = [&](std::size_t cell) {
            auto& list = lineCells_[cell];
            if (list.empty() || list.back() != index) list.push_back(index);
        };
        lineGrid_.forCellsAlong(a, b, add);
    }

    void addBox(const Box& box) {
        const std::size_t index = boxes_.size();
        boxes_.push_back(box);
        boxSeen_.push_back(0);
        boxGrid_.forCells(box, [&](std::size_t cell) { boxCells_[cell].push_back(index); });
    }

    // To be called once every segment is added, before the first crowding.
    void sortLines() {
        std::sort(horizontal_.begin(), horizontal_.end());
        std::sort(vertical_.begin(), vertical_.end());
    }

    // What `chip` covers, weighted; stops counting once the count reaches
    // `enough` (any count from there on tells the same: no better place).
    int crowding(const Box& chip, std::size_t owner, const ObstacleGrid& nodes, std::vector<std::size_t>& near,
                 int enough) const {
        int total = 0;
        nodes.query(chip, near);
        for (std::size_t i : near)
            if (boxesOverlap(chip, nodes.boxes()[i])) total += kNodeWeight;
        ++stamp_;
        boxGrid_.forCells(chip, [&](std::size_t cell) {
            if (total >= enough) return;
            const auto boxes = boxCells_.find(cell);
            if (boxes == boxCells_.end()) return;
            for (std::size_t i : boxes->second)
                if (boxSeen_[i] != stamp_ && boxesOverlap(chip, boxes_[i])) {
                    boxSeen_[i] = stamp_;
                    total += kLabelWeight;
                }
        });
        const auto meets = [&](std::size_t i) {
            const Line& line = lines_[i];
            if (line.owner == owner || lineSeen_[i] == stamp_) return false;
            lineSeen_[i] = stamp_;
            if (std::max(line.a.x, line.b.x) <= chip.left || std::min(line.a.x, line.b.x) >= chip.right ||
                std::max(line.a.y, line.b.y) <= chip.top || std::min(line.a.y, line.b.y) >= chip.bottom)
                return false;
            return segmentMeetsBox(line.a, line.b, chip, true);
        };
        // Only lines strictly between the chip's borders can cross its inside.
        for (const auto& [lines, low, high] :
             {std::tuple{&horizontal_, chip.top, chip.bottom}, std::tuple{&vertical_, chip.left, chip.right}}) {
            auto it = std::upper_bound(lines->begin(), lines->end(), std::pair{low, kNoLine});
            for (; it != lines->end() && it->first < high && total < enough; ++it)
                if (meets(it->second)) total += 1;
        }
        lineGrid_.forCells(chip, [&](std::size_t cell) {
            if (total >= enough) return;
            for (std::size_t i : lineCells_[cell])
                if (meets(i)) total += 1;
        });
        return total;
    }

private:
    static constexpr std::size_t kNoLine = std::numeric_limits<std::size_t>::max();
    CellGrid boxGrid_;
    CellGrid lineGrid_;
    std::vector<Line> lines_;
    std::vector<std::pair<double, std::size_t>> horizontal_;  // (y, line), by y
    std::vector<std::pair<double, std::size_t>> vertical_;    // (x, line), by x
    std::vector<std::vector<std::size_t>> lineCells_;
    std::vector<Box> boxes_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> boxCells_;
    mutable std::vector<unsigned> lineSeen_, boxSeen_;
    mutable unsigned stamp_ = 0;
};

Point pointAt(const std::vector<Point>& points, double distance) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (distance <= len || i + 1 == points.size()) {
            const double t = len == 0 ? 0 : std::clamp(distance / len, 0.0, 1.0);
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        distance -= len;
    }
    return points.empty() ? Point{} : points.back();
}

constexpr std::size_t kNoOwner = std::numeric_limits<std::size_t>::max();

Box chipAt(Point centre, Size size) {
    return {centre.x - size.width / 2, centre.y - size.height / 2, centre.x + size.width / 2,
            centre.y + size.height / 2};
}

}  // namespace

std::vector<std::optional<Point>> placeLabels(const std::vector<LabelRequest>& requests, const ObstacleGrid& nodes) {
    return placeLabels(requests, nodes, {});
}

std::vector<std::optional<Point>> placeLabels(const std::vector<LabelRequest>& requests, const ObstacleGrid& nodes,
                                              const LabelSurroundings& around) {
    std::vector<std::optional<Point>> centres(requests.size());
    Box extent{0, 0, 0, 0};
    bool first = true;
    const auto extend = [&](Point p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        extent = first ? Box{p.x, p.y, p.x, p.y}
                       : Box{std::min(extent.left, p.x), std::min(extent.top, p.y), std::max(extent.right, p.x),
                             std::max(extent.bottom, p.y)};
        first = false;
    };
    for (const LabelRequest& request : requests)
        for (const Point p : *request.route) extend(p);
    for (const auto& [a, b] : around.lines) {
        extend(a);
        extend(b);
    }
    for (const auto& [centre, size] : around.chips) extend(centre);
    Buckets buckets(extent);
    // The surroundings belong to no request, so no label skips their lines.
    for (const auto& [a, b] : around.lines) buckets.addLine(a, b, kNoOwner);
    for (std::size_t c = 0; c < requests.size(); ++c) {
        const auto& points = *requests[c].route;
        for (std::size_t i = 1; i < points.size(); ++i) buckets.addLine(points[i - 1], points[i], c);
    }
    buckets.sortLines();
    for (const auto& [centre, size] : around.chips) buckets.addBox(chipAt(centre, size));
    for (std::size_t c = 0; c < requests.size(); ++c) {
        if (!requests[c].size || requests[c].movable) continue;
        centres[c] = requests[c].preferred;
        buckets.addBox(chipAt(requests[c].preferred, *requests[c].size));
    }
    std::vector<std::size_t> near;
    std::vector<Point> places;
    std::vector<std::pair<double, std::size_t>> segments;
    for (std::size_t c = 0; c < requests.size(); ++c) {
        const LabelRequest& request = requests[c];
        if (!request.size || !request.movable) continue;
        const auto& points = *request.route;
        const double length = polylineLength(points);
        places.assign({request.preferred});
        for (int k = 1; k <= kSteps; ++k)
            for (int side : {-1, 1}) places.push_back(pointAt(points, length * (0.5 + side * k * kStepShare)));
        // And the middles of the longest segments.
        segments.clear();
        for (std::size_t i = 1; i < points.size(); ++i)
            segments.emplace_back(-std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), i);
        std::sort(segments.begin(), segments.end());
        for (const auto& [negativeLength, i] : segments)
            places.push_back({(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2});
        Point best = request.preferred;
        int bestCrowding = -1;
        if (places.size() > kMostTries) places.resize(kMostTries);
        for (const Point place : places) {
            const int enough = bestCrowding < 0 ? std::numeric_limits<int>::max() : bestCrowding;
            const int crowding = buckets.crowding(chipAt(place, *request.size), c, nodes, near, enough);
            if (bestCrowding < 0 || crowding < bestCrowding) {
                best = place;
                bestCrowding = crowding;
            }
            if (crowding == 0) break;
        }
        centres[c] = best;
        buckets.addBox(chipAt(best, *request.size));
    }
    return centres;
}

}  // namespace quillory::routing
