#include "routing/LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace quillory::routing {

namespace {

constexpr double kCell = 64;
// Places tried on each side of the preferred one, as shares of the route's length.
constexpr int kSteps = 5;
constexpr double kStepShare = 0.08;
// Weights of what a crowded place covers: nodes first, then labels, then lines.
constexpr int kNodeWeight = 100;
// Places tried at most per label; on a crowded drawing none may be free.
constexpr std::size_t kMostTries = 16;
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
        lineSeen_.push_back(0);
        // The cells along the line, walked in steps of half a cell.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!std::isfinite(length)) return;
        const auto steps = static_cast<std::int64_t>(length / (kCell / 2)) + 1;
        for (std::int64_t k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(steps);
            const Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            // A step may cut a cell's corner: the box round it covers that.
            forCells({p.x - kCell / 2, p.y - kCell / 2, p.x + kCell / 2, p.y + kCell / 2}, [&](std::int64_t key) {
                auto& list = lineCells_[key];
                if (list.empty() || list.back() != index) list.push_back(index);
            });
        }
    }
    void addBox(const Box& box) {
        const std::size_t index = boxes_.size();
        boxes_.push_back(box);
        boxSeen_.push_back(0);
        forCells(box, [&](std::int64_t key) { boxCells_[key].push_back(index); });
    }

    int crowding(const Box& chip, std::size_t owner, const ObstacleGrid& nodes, std::vector<std::size_t>& near) const {
        int total = 0;
        nodes.query(chip, near);
        for (std::size_t i : near)
            if (boxesOverlap(chip, nodes.boxes()[i])) total += kNodeWeight;
        ++stamp_;
        forCells(chip, [&](std::int64_t key) {
            if (const auto found = boxCells_.find(key); found != boxCells_.end())
                for (std::size_t i : found->second)
                    if (boxSeen_[i] != stamp_ && boxesOverlap(chip, boxes_[i])) {
                        boxSeen_[i] = stamp_;
                        total += kLabelWeight;
                    }
        });
        forCells(chip, [&](std::int64_t key) {
            if (const auto found = lineCells_.find(key); found != lineCells_.end())
                for (std::size_t i : found->second) {
                    const Line& line = lines_[i];
                    if (line.owner == owner || lineSeen_[i] == stamp_) continue;
                    lineSeen_[i] = stamp_;
                    if (std::max(line.a.x, line.b.x) <= chip.left || std::min(line.a.x, line.b.x) >= chip.right ||
                        std::max(line.a.y, line.b.y) <= chip.top || std::min(line.a.y, line.b.y) >= chip.bottom)
                        continue;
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
        for (std::int64_t r = r0; r <= r1; ++r)
            for (std::int64_t c = c0; c <= c1; ++c) visit(r * 1'000'003 + c);
    }

    std::vector<Line> lines_;
    std::vector<Box> boxes_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> lineCells_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> boxCells_;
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
