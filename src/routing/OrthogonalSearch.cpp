#include "routing/OrthogonalSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace quillory::routing {

namespace {

// Moves along the grid: right, down, left, up.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, 1, 0, -1};
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Searches grow their region this many times before they look everywhere.
constexpr int kWidenings = 2;
constexpr double kWidening = 4;

int directionOf(Point v) {
    if (v.x > 0) return 0;
    if (v.y > 0) return 1;
    if (v.x < 0) return 2;
    return 3;
}
int opposite(int d) { return (d + 2) % 4; }

Point stubEnd(const SearchEnd& end) {
    const Point o = outward(end.side);
    return {end.point.x + kStubLength * o.x, end.point.y + kStubLength * o.y};
}

// The grid's lines, sorted and without repeats.
void uniqueSorted(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Channel middles: halfway between the far border of one box and the near
// border of the next, where no border lies between them.
void addChannelMiddles(std::vector<double>& lines, std::vector<std::pair<double, int>>& borders) {
    std::sort(borders.begin(), borders.end());
    for (std::size_t i = 0; i + 1 < borders.size(); ++i) {
        // +1 marks a far border, -1 a near one.
        if (borders[i].second == 1 && borders[i + 1].second == -1 && borders[i + 1].first - borders[i].first > 1)
            lines.push_back((borders[i].first + borders[i + 1].first) / 2);
    }
}

class GridSearch {
public:
    GridSearch(const ObstacleGrid& obstacles, const SearchRequest& request, const SearchSettings& settings)
        : obstacles_(obstacles), request_(request), settings_(settings) {}

    SearchResult run(const Box& region) {
        build(region);
        return search();
    }

private:
    std::size_t at(std::size_t i, std::size_t j) const { return j * nx_ + i; }

    void build(const Box& region) {
        obstacles_.query(region, near_);
        xs_.clear();
        ys_.clear();
        xs_.insert(xs_.end(), {region.left, region.right});
        ys_.insert(ys_.end(), {region.top, region.bottom});
        for (const auto* ends : {&request_.starts, &request_.goals})
            for (const SearchEnd& end : *ends) {
                const Point q = stubEnd(end);
                xs_.push_back(q.x);
                ys_.push_back(q.y);
            }
        boxes_.clear();
        std::vector<std::pair<double, int>> xBorders;
        std::vector<std::pair<double, int>> yBorders;
        for (std::size_t i : near_) {
            const Box box = obstacles_.boxes()[i].inflated(settings_.margin);
            boxes_.push_back(box);
            for (const auto& [value, kind, lines, borders, low, high] :
                 {std::tuple{box.left, -1, &xs_, &xBorders, region.left, region.right},
                  std::tuple{box.right, 1, &xs_, &xBorders, region.left, region.right},
                  std::tuple{box.top, -1, &ys_, &yBorders, region.top, region.bottom},
                  std::tuple{box.bottom, 1, &ys_, &yBorders, region.top, region.bottom}}) {
                if (value <= low || value >= high) continue;
                lines->push_back(value);
                borders->emplace_back(value, kind);
            }
        }
        addChannelMiddles(xs_, xBorders);
        addChannelMiddles(ys_, yBorders);
        uniqueSorted(xs_);
        uniqueSorted(ys_);
        nx_ = xs_.size();
        ny_ = ys_.size();
        blockedH_.assign(nx_ * ny_, 0);  // edge from (i, j) to (i + 1, j)
        blockedV_.assign(nx_ * ny_, 0);  // edge from (i, j) to (i, j + 1)
        for (const Box& box : boxes_) {
            const std::size_t i0 = std::lower_bound(xs_.begin(), xs_.end(), box.left) - xs_.begin();
            const std::size_t i1 = std::upper_bound(xs_.begin(), xs_.end(), box.right) - xs_.begin();
            const std::size_t j0 = std::lower_bound(ys_.begin(), ys_.end(), box.top) - ys_.begin();
            const std::size_t j1 = std::upper_bound(ys_.begin(), ys_.end(), box.bottom) - ys_.begin();
            // Lines strictly inside the box, and edges between lines within its extent.
            const std::size_t iFirst = (i0 < nx_ && xs_[i0] == box.left) ? i0 : (i0 > 0 ? i0 - 1 : 0);
            const std::size_t jFirst = (j0 < ny_ && ys_[j0] == box.top) ? j0 : (j0 > 0 ? j0 - 1 : 0);
            for (std::size_t j = j0; j < j1; ++j) {
                if (!(ys_[j] > box.top && ys_[j] < box.bottom)) continue;
                for (std::size_t i = iFirst; i + 1 < nx_ && xs_[i] < box.right; ++i) blockedH_[at(i, j)] = 1;
            }
            for (std::size_t i = i0; i < i1; ++i) {
                if (!(xs_[i] > box.left && xs_[i] < box.right)) continue;
                for (std::size_t j = jFirst; j + 1 < ny_ && ys_[j] < box.bottom; ++j) blockedV_[at(i, j)] = 1;
            }
        }
    }

    std::size_t index(const std::vector<double>& lines, double value) const {
        return std::lower_bound(lines.begin(), lines.end(), value) - lines.begin();
    }

    bool stubClear(const SearchEnd& end, std::size_t own) const {
        return !obstacles_.segmentBlocked(end.point, stubEnd(end), own, own, true);
    }

    bool open(std::size_t i, std::size_t j, int d) const {
        switch (d) {
            case 0: return i + 1 < nx_ && !blockedH_[at(i, j)];
            case 1: return j + 1 < ny_ && !blockedV_[at(i, j)];
            case 2: return i > 0 && !blockedH_[at(i - 1, j)];
            default: return j > 0 && !blockedV_[at(i, j - 1)];
        }
    }

    SearchResult search() {
        SearchResult result;
        const std::size_t vertices = nx_ * ny_;
        const std::size_t states = vertices * 4;
        cost_.assign(states, kInfinity);
        parent_.assign(states, -1);
        struct Entry {
            double f;
            double g;
            std::int64_t state;  // -1 - goal index for a finished route
            bool operator<(const Entry& other) const { return f > other.f || (f == other.f && g < other.g); }
        };
        std::priority_queue<Entry> open;
        std::vector<Point> goalPoints;
        for (const SearchEnd& goal : request_.goals) goalPoints.push_back(stubEnd(goal));
        // Length still to go to the nearest goal, which no route can beat.
        const auto heuristic = [&](std::size_t i, std::size_t j) {
            double best = kInfinity;
            for (std::size_t g = 0; g < goalPoints.size(); ++g)
                best = std::min(best, std::abs(xs_[i] - goalPoints[g].x) + std::abs(ys_[j] - goalPoints[g].y) +
                                          request_.goals[g].penalty);
            return best + kStubLength;
        };
        std::vector<std::size_t> goalsUsable;
        for (std::size_t g = 0; g < request_.goals.size(); ++g)
            if (stubClear(request_.goals[g], request_.targetNode)) goalsUsable.push_back(g);
        if (goalsUsable.empty())
            for (std::size_t g = 0; g < request_.goals.size(); ++g) goalsUsable.push_back(g);
        goalLists_.assign(vertices, {});
        // Several goals may share a stub end.
        for (std::size_t g : goalsUsable) {
            const Point q = goalPoints[g];
            goalLists_[at(index(xs_, q.x), index(ys_, q.y))].push_back(g);
        }
        bool anyStart = false;
        for (int pass = 0; pass < 2 && !anyStart; ++pass) {
            for (std::size_t s = 0; s < request_.starts.size(); ++s) {
                const SearchEnd& start = request_.starts[s];
                if (pass == 0 && !stubClear(start, request_.sourceNode)) continue;
                const Point q = stubEnd(start);
                const std::size_t i = index(xs_, q.x);
                const std::size_t j = index(ys_, q.y);
                const std::size_t state = at(i, j) * 4 + static_cast<std::size_t>(directionOf(outward(start.side)));
                const double g = kStubLength + start.penalty;
                if (g < cost_[state]) {
                    cost_[state] = g;
                    parent_[state] = -1 - static_cast<std::int64_t>(s);
                    open.push({g + heuristic(i, j), g, static_cast<std::int64_t>(state)});
                    anyStart = true;
                }
            }
        }
        double bestDone = kInfinity;
        std::int64_t bestState = -1;
        std::size_t bestGoal = 0;
        while (!open.empty()) {
            const Entry top = open.top();
            open.pop();
            if (top.state < 0) break;  // the cheapest finished route
            const auto state = static_cast<std::size_t>(top.state);
            if (top.g > cost_[state]) continue;
            const std::size_t v = state / 4;
            const int d = static_cast<int>(state % 4);
            const std::size_t i = v % nx_;
            const std::size_t j = v / nx_;
            for (std::size_t g : goalLists_[v]) {
                const int arrive = opposite(directionOf(outward(request_.goals[g].side)));
                if (d == opposite(arrive)) continue;
                const double done =
                    top.g + (d == arrive ? 0 : settings_.bendCost) + kStubLength + request_.goals[g].penalty;
                if (done < bestDone) {
                    bestDone = done;
                    bestState = static_cast<std::int64_t>(state);
                    bestGoal = g;
                    open.push({done, done, -1});
                }
            }
            for (int nd = 0; nd < 4; ++nd) {
                if (nd == opposite(d) || !this->open(i, j, nd)) continue;
                const std::size_t ti = kDx[nd] > 0 ? i + 1 : kDx[nd] < 0 ? i - 1 : i;
                const std::size_t tj = kDy[nd] > 0 ? j + 1 : kDy[nd] < 0 ? j - 1 : j;
                const double step = std::abs(xs_[ti] - xs_[i]) + std::abs(ys_[tj] - ys_[j]);
                const double g = top.g + step + (nd == d ? 0 : settings_.bendCost);
                const std::size_t next = at(ti, tj) * 4 + static_cast<std::size_t>(nd);
                if (g < cost_[next]) {
                    cost_[next] = g;
                    parent_[next] = static_cast<std::int64_t>(state);
                    open.push({g + heuristic(ti, tj), g, static_cast<std::int64_t>(next)});
                }
            }
        }
        if (bestState < 0) return result;
        std::vector<Point> reversed{request_.goals[bestGoal].point};
        std::int64_t state = bestState;
        while (state >= 0) {
            const auto v = static_cast<std::size_t>(state) / 4;
            reversed.push_back({xs_[v % nx_], ys_[v / nx_]});
            const std::int64_t up = parent_[static_cast<std::size_t>(state)];
            if (up < 0) {
                result.start = static_cast<std::size_t>(-1 - up);
                break;
            }
            state = up;
        }
        reversed.push_back(request_.starts[result.start].point);
        result.points.assign(reversed.rbegin(), reversed.rend());
        result.points = simplifyPolyline(std::move(result.points));
        result.found = true;
        result.goal = bestGoal;
        result.cost = bestDone;
        return result;
    }

    const ObstacleGrid& obstacles_;
    const SearchRequest& request_;
    const SearchSettings& settings_;
    std::vector<std::size_t> near_;
    std::vector<Box> boxes_;
    std::vector<double> xs_, ys_;
    std::size_t nx_ = 0, ny_ = 0;
    std::vector<std::uint8_t> blockedH_, blockedV_;
    std::vector<double> cost_;
    std::vector<std::int64_t> parent_;
    std::vector<std::vector<std::size_t>> goalLists_;
};

}  // namespace

SearchResult searchRoute(const ObstacleGrid& obstacles, const SearchRequest& request, const SearchSettings& settings) {
    if (request.starts.empty() || request.goals.empty()) return {};
    Box ends{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (const auto* list : {&request.starts, &request.goals})
        for (const SearchEnd& end : *list) {
            const Point q = stubEnd(end);
            ends = {std::min(ends.left, q.x), std::min(ends.top, q.y), std::max(ends.right, q.x),
                    std::max(ends.bottom, q.y)};
        }
    if (!std::isfinite(ends.left + ends.top + ends.right + ends.bottom)) return {};
    GridSearch search(obstacles, request, settings);
    double reach = settings.firstReach;
    for (int widening = 0; widening <= kWidenings; ++widening, reach *= kWidening) {
        SearchResult result = search.run(ends.inflated(reach));
        if (result.found) return result;
    }
    // Everywhere: around all the boxes.
    Box all = ends;
    for (const Box& box : obstacles.boxes())
        if (std::isfinite(box.left + box.top + box.right + box.bottom))
            all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
                   std::max(all.bottom, box.bottom)};
    return search.run(all.inflated(settings.margin + settings.firstReach));
}

}  // namespace quillory::routing
