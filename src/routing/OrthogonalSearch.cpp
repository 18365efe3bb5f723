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
// The estimate of what is still to come counts this much more than the way
// so far: routes come out a little longer at times, and are found many
// times faster among the many equally good ones of a drawing in rows.
constexpr double kGreed = 1.3;
// States whose costs a thread keeps for its next search (about 40 MB).
constexpr std::size_t kKeptStates = std::size_t{1} << 20;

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

// The grid's lines along one axis: the `extra` lines, every border, and
// the channel middles (halfway between the far border of one box and the
// near border of the next, where no border lies between them), sorted and
// without repeats. Borders and middles come out of one pass over the
// sorted borders already in order, so only the few extra lines are sorted
// besides.
void buildLines(std::vector<double>& lines, std::vector<std::pair<double, int>>& borders,
                std::vector<double>& scratch) {
    std::sort(borders.begin(), borders.end());
    std::sort(lines.begin(), lines.end());
    scratch.clear();
    for (std::size_t i = 0; i < borders.size(); ++i) {
        scratch.push_back(borders[i].first);
        // +1 marks a far border, -1 a near one.
        if (i + 1 < borders.size() && borders[i].second == 1 && borders[i + 1].second == -1 &&
            borders[i + 1].first - borders[i].first > 1)
            scratch.push_back((borders[i].first + borders[i + 1].first) / 2);
    }
    const std::size_t extras = lines.size();
    lines.insert(lines.end(), scratch.begin(), scratch.end());
    std::inplace_merge(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(extras), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

// Lower bound of the bends between moving `d` at `from` and arriving at
// `to` moving `arrive`.
int leastBends(int d, Point from, int arrive, Point to) {
    const double rx = to.x - from.x;
    const double ry = to.y - from.y;
    const auto ahead = [&](int dir) { return rx * kDx[dir] + ry * kDy[dir]; };
    const auto lateral = [&](int dir) { return std::abs(rx * kDy[dir]) + std::abs(ry * kDx[dir]); };
    if (d == arrive) {
        if (ahead(d) > 1e-9) return lateral(d) < 1e-9 ? 0 : 2;
        return 4;
    }
    if (d == opposite(arrive)) return 2;
    // Perpendicular: one bend when the corner lies ahead in both directions.
    return ahead(d) > -1e-9 && ahead(arrive) > 1e-9 ? 1 : 3;
}

// Costs and parents of the states a search reached, cleared by a stamp so
// that a search pays only for what it visits.
class StateTable {
public:
    struct Slot {
        unsigned stamp = 0;
        double cost = kInfinity;
        std::int64_t parent = -1;
    };

    void clear(std::size_t states) {
        if (slots_.size() < states) slots_.resize(states);
        if (++stamp_ == 0) {
            for (Slot& slot : slots_) slot.stamp = 0;
            stamp_ = 1;
        }
    }

    Slot& at(std::uint64_t key) {
        Slot& slot = slots_[key];
        if (slot.stamp != stamp_) slot = {stamp_, kInfinity, -1};
        return slot;
    }

    std::size_t size() const { return slots_.size(); }

    void release() {
        slots_ = {};
        stamp_ = 0;
    }

private:
    std::vector<Slot> slots_;
    unsigned stamp_ = 0;
};

// What a search reckons per state and per step, kept from one search to the
// next on a thread: a search clears it by its stamps, so it pays only for
// the states it visits, not for the size of its region's grid.
struct StepCost {
    unsigned stamp = 0;  // the search that reckoned it
    double cost = 0;
};

struct SearchScratch {
    StateTable table;
    std::vector<StepCost> stepCosts;  // per vertex and direction
    unsigned stepStamp = 0;

    // A search over a whole large drawing may have grown it to many times
    // what the searches near their ends need: that much is not kept.
    void trim() {
        if (table.size() <= kKeptStates) return;
        table.release();
        stepCosts = {};
        stepStamp = 0;
    }
};

class GridSearch {
public:
    GridSearch(const ObstacleGrid& obstacles, const ObstacleGrid& inflated, const SearchRequest& request,
               const SearchSettings& settings, SearchScratch& scratch)
        : obstacles_(obstacles),
          inflated_(inflated),
          request_(request),
          settings_(settings),
          table_(scratch.table),
          stepCosts_(scratch.stepCosts),
          stepStamp_(scratch.stepStamp) {}

    SearchResult run(const Box& region) {
        build(region);
        return search();
    }

    // Whether the last search, finding nothing, reached no line on its
    // region's border: its starts are shut in by boxes inside the region,
    // and a larger region, whose grid only adds lines, finds nothing either.
    bool shutIn() const { return !reachedBorder_; }

private:
    void build(const Box& region) {
        obstacles_.query(region.inflated(settings_.margin), near_);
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
        xBorders_.clear();
        yBorders_.clear();
        for (std::size_t i : near_) {
            const Box box = obstacles_.boxes()[i].inflated(settings_.margin);
            for (const auto& [value, kind, borders, low, high] :
                 {std::tuple{box.left, -1, &xBorders_, region.left, region.right},
                  std::tuple{box.right, 1, &xBorders_, region.left, region.right},
                  std::tuple{box.top, -1, &yBorders_, region.top, region.bottom},
                  std::tuple{box.bottom, 1, &yBorders_, region.top, region.bottom}}) {
                if (value <= low || value >= high) continue;
                borders->emplace_back(value, kind);
            }
        }
        buildLines(xs_, xBorders_, scratch_);
        buildLines(ys_, yBorders_, scratch_);
        nx_ = xs_.size();
        ny_ = ys_.size();
        // Where a line runs along a box side at the margin: there it would
        // cross the stubs of the connectors on that side.
        alongSideX_.assign(nx_, {});
        alongSideY_.assign(ny_, {});
        if (settings_.sideCost <= 0) return;
        for (std::size_t i : near_) {
            const Box& own = obstacles_.boxes()[i];
            const Box box = own.inflated(settings_.margin);
            for (const double x : {box.left, box.right}) {
                const std::size_t at = index(xs_, x);
                if (at < nx_ && xs_[at] == x) alongSideX_[at].emplace_back(own.top, own.bottom);
            }
            for (const double y : {box.top, box.bottom}) {
                const std::size_t at = index(ys_, y);
                if (at < ny_ && ys_[at] == y) alongSideY_[at].emplace_back(own.left, own.right);
            }
        }
    }

    // What the step from vertex v (line (i, j)) one line on in direction d
    // costs, with (ti, tj) set to where it leads: its length, and what it
    // pays for running along sides and along, beside and across earlier
    // routes; negative where the step is not open. A state reached from
    // several directions takes the same step, so each is reckoned once per
    // search.
    double stepCost(std::size_t v, int d, std::size_t i, std::size_t j, std::size_t& ti, std::size_t& tj) {
        if (!neighbour(i, j, d, ti, tj)) return -1;
        StepCost& known = stepCosts_[v * 4 + static_cast<std::size_t>(d)];
        if (known.stamp == stepStamp_) return known.cost;
        // All box borders in the region are lines, so the step's middle tells
        // whether it stays out of every box grown by the margin.
        if (inflated_.insideAny({(xs_[i] + xs_[ti]) / 2, (ys_[j] + ys_[tj]) / 2})) {
            known = {stepStamp_, -1};
            return -1;
        }
        double step = std::abs(xs_[ti] - xs_[i]) + std::abs(ys_[tj] - ys_[j]);
        step += settings_.sideCost * alongSides(i, j, ti, tj);
        if (settings_.usage) {
            const Point from{xs_[i], ys_[j]};
            const Point to{xs_[ti], ys_[tj]};
            const auto [source, target] = std::pair{request_.sourceNode, request_.targetNode};
            const int crowd =
                settings_.usage->countNear(from, to, settings_.channelReach, source, target) - settings_.channelTracks;
            step += step * (settings_.sharedCost * settings_.usage->count(from, to, source, target) +
                            settings_.channelCost * std::max(0, crowd)) +
                    settings_.crossingCost * settings_.usage->crossings(from, to);
        }
        known = {stepStamp_, step};
        return step;
    }

    // How much of the step from line (i, j) to (ti, tj) runs along a box side.
    double alongSides(std::size_t i, std::size_t j, std::size_t ti, std::size_t tj) const {
        const bool vertical = i == ti;
        const auto& sides = vertical ? alongSideX_[i] : alongSideY_[j];
        if (sides.empty()) return 0;
        const double low = vertical ? std::min(ys_[j], ys_[tj]) : std::min(xs_[i], xs_[ti]);
        const double high = vertical ? std::max(ys_[j], ys_[tj]) : std::max(xs_[i], xs_[ti]);
        double length = 0;
        for (const auto& [from, to] : sides) length += std::max(0.0, std::min(high, to) - std::max(low, from));
        return length;
    }

    std::size_t index(const std::vector<double>& lines, double value) const {
        return static_cast<std::size_t>(std::lower_bound(lines.begin(), lines.end(), value) - lines.begin());
    }

    bool stubClear(const SearchEnd& end, std::size_t own) const {
        return !obstacles_.segmentBlocked(end.point, stubEnd(end), own, own, true);
    }

    // The line one on from (i, j) in direction d, if the grid goes on there.
    bool neighbour(std::size_t i, std::size_t j, int d, std::size_t& ti, std::size_t& tj) const {
        ti = i;
        tj = j;
        switch (d) {
            case 0:
                if (i + 1 >= nx_) return false;
                ti = i + 1;
                break;
            case 1:
                if (j + 1 >= ny_) return false;
                tj = j + 1;
                break;
            case 2:
                if (i == 0) return false;
                ti = i - 1;
                break;
            default:
                if (j == 0) return false;
                tj = j - 1;
                break;
        }
        return true;
    }

    void noteBorder(std::size_t i, std::size_t j) {
        if (i == 0 || j == 0 || i + 1 == nx_ || j + 1 == ny_) reachedBorder_ = true;
    }

    SearchResult search() {
        SearchResult result;
        reachedBorder_ = false;
        table_.clear(nx_ * ny_ * 4);
        if (stepCosts_.size() < nx_ * ny_ * 4) stepCosts_.resize(nx_ * ny_ * 4);
        if (++stepStamp_ == 0) {
            for (auto& known : stepCosts_) known.stamp = 0;
            stepStamp_ = 1;
        }
        struct Entry {
            double f;
            double g;
            std::int64_t state;  // -1 for a finished route
            bool operator<(const Entry& other) const { return f > other.f || (f == other.f && g < other.g); }
        };
        std::priority_queue<Entry> open;
        struct Goal {
            std::size_t vertex;
            Point at;
            int arrive;
            double extra;  // the stub and the penalty
            std::size_t index;
        };
        std::vector<Goal> goals;
        for (int pass = 0; pass < 2 && goals.empty(); ++pass)
            for (std::size_t g = 0; g < request_.goals.size(); ++g) {
                const SearchEnd& goal = request_.goals[g];
                if (pass == 0 && !stubClear(goal, request_.targetNode)) continue;
                const Point q = stubEnd(goal);
                goals.push_back({index(ys_, q.y) * nx_ + index(xs_, q.x), q, opposite(directionOf(outward(goal.side))),
                                 kStubLength + goal.penalty, g});
            }
        // Length and bends still to come to the nearest goal, which no route can beat.
        const auto heuristic = [&](std::size_t i, std::size_t j, int d) {
            double best = kInfinity;
            const Point p{xs_[i], ys_[j]};
            for (const Goal& goal : goals)
                best = std::min(best, std::abs(p.x - goal.at.x) + std::abs(p.y - goal.at.y) + goal.extra +
                                          settings_.bendCost * leastBends(d, p, goal.arrive, goal.at));
            return best;
        };
        bool anyStart = false;
        for (int pass = 0; pass < 2 && !anyStart; ++pass) {
            for (std::size_t s = 0; s < request_.starts.size(); ++s) {
                const SearchEnd& start = request_.starts[s];
                if (pass == 0 && !stubClear(start, request_.sourceNode)) continue;
                const Point q = stubEnd(start);
                const std::size_t i = index(xs_, q.x);
                const std::size_t j = index(ys_, q.y);
                const int d = directionOf(outward(start.side));
                const std::uint64_t state = (j * nx_ + i) * 4 + static_cast<std::uint64_t>(d);
                const double g = kStubLength + start.penalty;
                auto& slot = table_.at(state);
                if (g < slot.cost) {
                    slot.cost = g;
                    slot.parent = -1 - static_cast<std::int64_t>(s);
                    noteBorder(i, j);
                    open.push({g + kGreed * heuristic(i, j, d), g, static_cast<std::int64_t>(state)});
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
            const auto state = static_cast<std::uint64_t>(top.state);
            if (top.g > table_.at(state).cost) continue;
            const std::size_t v = state / 4;
            const int d = static_cast<int>(state % 4);
            const std::size_t i = v % nx_;
            const std::size_t j = v / nx_;
            for (const Goal& goal : goals) {
                if (goal.vertex != v || d == opposite(goal.arrive)) continue;
                const double done = top.g + (d == goal.arrive ? 0 : settings_.bendCost) + goal.extra;
                if (done < bestDone) {
                    bestDone = done;
                    bestState = static_cast<std::int64_t>(state);
                    bestGoal = goal.index;
                    open.push({done, done, -1});
                }
            }
            for (int nd = 0; nd < 4; ++nd) {
                std::size_t ti = 0;
                std::size_t tj = 0;
                if (nd == opposite(d)) continue;
                const double step = stepCost(v, nd, i, j, ti, tj);
                if (step < 0) continue;
                const double g = top.g + step + (nd == d ? 0 : settings_.bendCost);
                const std::uint64_t next = (tj * nx_ + ti) * 4 + static_cast<std::uint64_t>(nd);
                auto& slot = table_.at(next);
                if (g < slot.cost) {
                    slot.cost = g;
                    slot.parent = static_cast<std::int64_t>(state);
                    noteBorder(ti, tj);
                    const double f = g + kGreed * heuristic(ti, tj, nd);
                    if (f < bestDone) open.push({f, g, static_cast<std::int64_t>(next)});
                }
            }
        }
        if (bestState < 0) return result;
        std::vector<Point> reversed{request_.goals[bestGoal].point};
        std::int64_t state = bestState;
        while (state >= 0) {
            const auto v = static_cast<std::size_t>(state) / 4;
            reversed.push_back({xs_[v % nx_], ys_[v / nx_]});
            const std::int64_t up = table_.at(static_cast<std::uint64_t>(state)).parent;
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
    const ObstacleGrid& inflated_;
    const SearchRequest& request_;
    const SearchSettings& settings_;
    std::vector<std::size_t> near_;
    std::vector<std::pair<double, int>> xBorders_, yBorders_;
    std::vector<double> xs_, ys_;
    std::vector<std::vector<std::pair<double, double>>> alongSideX_, alongSideY_;  // per line
    StateTable& table_;
    std::vector<StepCost>& stepCosts_;
    unsigned& stepStamp_;
    std::vector<double> scratch_;
    std::size_t nx_ = 0, ny_ = 0;
    bool reachedBorder_ = false;
};

}  // namespace

std::int64_t LineUsage::key(double line) { return static_cast<std::int64_t>(std::floor(line * 2 + 0.5)); }

void LineUsage::add(Point a, Point b, std::size_t sourceNode, std::size_t targetNode, bool portRun) {
    const bool vertical = a.x == b.x;
    if (!vertical && a.y != b.y) return;
    const double low = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double high = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    if (high - low < 1e-9) return;
    runs_[vertical ? 1 : 0][key(vertical ? a.x : a.y)].push_back({low, high, sourceNode, targetNode, portRun});
}

int LineUsage::count(Point a, Point b, std::size_t sourceNode, std::size_t targetNode) const {
    const bool vertical = a.x == b.x;
    const double low = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double high = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    const auto& runs = runs_[vertical ? 1 : 0];
    const auto found = runs.find(key(vertical ? a.x : a.y));
    return found == runs.end() ? 0 : countUses(found->second, low, high, sourceNode, targetNode);
}

int LineUsage::countNear(Point a, Point b, double reach, std::size_t sourceNode, std::size_t targetNode) const {
    const bool vertical = a.x == b.x;
    const double line = vertical ? a.x : a.y;
    const double low = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double high = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    const auto& runs = runs_[vertical ? 1 : 0];
    int total = 0;
    const std::int64_t last = key(line + reach);
    for (auto it = runs.lower_bound(key(line - reach)); it != runs.end() && it->first <= last; ++it)
        total += countUses(it->second, low, high, sourceNode, targetNode);
    return total;
}

int LineUsage::countUses(const std::vector<Use>& uses, double low, double high, std::size_t sourceNode,
                         std::size_t targetNode) {
    const auto shares = [&](std::size_t node) { return node != kNoNode && (node == sourceNode || node == targetNode); };
    int total = 0;
    for (const Use& use : uses)
        if (!use.portRun && use.low < high && use.high > low && !shares(use.sourceNode) && !shares(use.targetNode))
            ++total;
    return total;
}

int LineUsage::crossings(Point a, Point b) const {
    const bool vertical = a.x == b.x;
    const double at = vertical ? a.x : a.y;
    const double low = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double high = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    // Runs across the step lie on lines of the other kind strictly between its ends.
    const auto& runs = runs_[vertical ? 0 : 1];
    const std::int64_t last = key(high);
    int total = 0;
    for (auto it = runs.upper_bound(key(low)); it != runs.end() && it->first < last; ++it)
        for (const Use& use : it->second)
            if (use.low < at - 1e-9 && use.high > at + 1e-9) ++total;
    return total;
}

SearchResult searchRoute(const ObstacleGrid& obstacles, const ObstacleGrid& inflated, const SearchRequest& request,
                         const SearchSettings& settings) {
    if (request.starts.empty() || request.goals.empty()) return {};
    Box ends{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (const auto* list : {&request.starts, &request.goals})
        for (const SearchEnd& end : *list) {
            const Point q = stubEnd(end);
            ends = {std::min(ends.left, q.x), std::min(ends.top, q.y), std::max(ends.right, q.x),
                    std::max(ends.bottom, q.y)};
        }
    if (!std::isfinite(ends.left + ends.top + ends.right + ends.bottom)) return {};
    thread_local SearchScratch scratch;
    struct Trim {
        SearchScratch& scratch;
        ~Trim() { scratch.trim(); }
    } trim{scratch};
    GridSearch search(obstacles, inflated, request, settings, scratch);
    double reach = settings.firstReach;
    // Each wider region, and the whole drawing, is taken from the caller's allowance.
    const auto allowed = [&settings] {
        if (!settings.wholeDrawingSearches) return true;
        if (*settings.wholeDrawingSearches == 0) return false;
        --*settings.wholeDrawingSearches;
        return true;
    };
    for (int widening = 0; widening <= kWidenings; ++widening, reach *= kWidening) {
        if (widening > 0 && !allowed()) return {};
        SearchResult result = search.run(ends.inflated(reach));
        if (result.found || search.shutIn()) return result;
        if (widening == 0) {
            // The goals may be what is shut in: the way back from them, in
            // the first region, tells as soon (a route read backwards is a
            // route from the goals to the starts).
            const SearchRequest back{request.goals, request.starts, request.targetNode, request.sourceNode};
            GridSearch backwards(obstacles, inflated, back, settings, scratch);
            if (!backwards.run(ends.inflated(reach)).found && backwards.shutIn()) return result;
        }
    }
    // Everywhere: around all the boxes, while the caller allows it.
    if (!allowed()) return {};
    Box all = ends;
    for (const Box& box : obstacles.boxes())
        if (std::isfinite(box.left + box.top + box.right + box.bottom))
            all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
                   std::max(all.bottom, box.bottom)};
    return search.run(all.inflated(settings.margin + settings.firstReach));
}

}  // namespace quillory::routing
