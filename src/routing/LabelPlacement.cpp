#include "routing/LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace quillory::routing {

namespace {

constexpr double kCell = 128;
// Places tried on each side of the preferred one, as shares of the route's length.
constexpr int kSteps = 9;
constexpr double kStepShare = 0.05;
// Weights of what a crowded place covers: nodes first, then labels, then lines.
constexpr int kNodeWeight = 100;
constexpr int kLabelWeight = 10;

// Boxes and segments bucketed by cell, for the few near a chip.
class Buckets {
public:
    struct Line {
        Point a, b;
        std::size_t owner;
    };

    void addLine(Point a, Point b, std::size_t owner) {
        const std::size_t index = lines_.size();
        lines_.push_back({a, b, owner});
        forCells({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                 [&](std::int64_t key) { lineCells_[key].push_back(index); });
    }
    void addBox(const Box& box) {
        const std::size_t index = boxes_.size();
        boxes_.push_back(box);
        forCells(box, [&](std::int64_t key) { boxCells_[key].push_back(index); });
    }

    int crowding(const Box& chip, std::size_t owner, const ObstacleGrid& nodes, std::vector<std::size_t>& near) const {
        int total = 0;
        nodes.query(chip, near);
        for (std::size_t i : near)
            if (boxesOverlap(chip, nodes.boxes()[i])) total += kNodeWeight;
        seen_.clear();
        forCells(chip, [&](std::int64_t key) {
            if (const auto found = boxCells_.find(key); found != boxCells_.end())
                for (std::size_t i : found->second)
                    if (seen_.insert(static_cast<std::int64_t>(i)).second && boxesOverlap(chip, boxes_[i]))
                        total += kLabelWeight;
        });
        seen_.clear();
        forCells(chip, [&](std::int64_t key) {
            if (const auto found = lineCells_.find(key); found != lineCells_.end())
                for (std::size_t i : found->second) {
                    const Line& line = lines_[i];
                    if (line.owner == owner || !seen_.insert(static_cast<std::int64_t>(i)).second) continue;
                    if (segmentMeetsBox(line.a, line.b, chip, true)) total += 1;
                }
        });
        return total;
    }

private:
    template <typename Visit>
    static void forCells(const Box& box, Visit visit) {
        if (!std::isfinite(box.left + box.top + box.right + box.bottom)) return;
        const auto c0 = static_cast<std::int64_t>(std::floor(box.left / kCell));
        const auto c1 = static_cast<std::int64_t>(std::floor(box.right / kCell));
        const auto r0 = static_cast<std::int64_t>(std::floor(box.top / kCell));
        const auto r1 = static_cast<std::int64_t>(std::floor(box.bottom / kCell));
        // A line across the whole canvas is bucketed coarsely rather than cell by cell.
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > 4096) {
            visit(std::int64_t{1} << 62);
            return;
        }
        for (std::int64_t r = r0; r <= r1; ++r)
            for (std::int64_t c = c0; c <= c1; ++c) visit(r * 1'000'003 + c);
    }

    std::vector<Line> lines_;
    std::vector<Box> boxes_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> lineCells_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> boxCells_;
    mutable std::unordered_set<std::int64_t> seen_;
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

Box chipAt(Point centre, Size size) {
    return {centre.x - size.width / 2, centre.y - size.height / 2, centre.x + size.width / 2,
            centre.y + size.height / 2};
}

}  // namespace

std::vector<std::optional<Point>> placeLabels(const std::vector<LabelRequest>& requests, const ObstacleGrid& nodes) {
    std::vector<std::optional<Point>> centres(requests.size());
    Buckets buckets;
    for (std::size_t c = 0; c < requests.size(); ++c) {
        const auto& points = *requests[c].route;
        for (std::size_t i = 1; i < points.size(); ++i) buckets.addLine(points[i - 1], points[i], c);
    }
    for (std::size_t c = 0; c < requests.size(); ++c) {
        if (!requests[c].size || requests[c].movable) continue;
        centres[c] = requests[c].preferred;
        buckets.addBox(chipAt(requests[c].preferred, *requests[c].size));
    }
    std::vector<std::size_t> near;
    std::vector<Point> places;
    for (std::size_t c = 0; c < requests.size(); ++c) {
        const LabelRequest& request = requests[c];
        if (!request.size || !request.movable) continue;
        const auto& points = *request.route;
        const double length = polylineLength(points);
        places.assign({request.preferred});
        for (int k = 1; k <= kSteps; ++k)
            for (int side : {-1, 1}) places.push_back(pointAt(points, length * (0.5 + side * k * kStepShare)));
        // And the middle of every segment.
        for (std::size_t i = 1; i < points.size(); ++i)
            places.push_back({(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2});
        Point best = request.preferred;
        int bestCrowding = -1;
        for (const Point place : places) {
            const int crowding = buckets.crowding(chipAt(place, *request.size), c, nodes, near);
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
