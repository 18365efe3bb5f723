#include "operations/layout/DrawingRefinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quillory::layered {

namespace {

// Segment pairs a refinement may test, roughly 10 ms per million.
constexpr std::size_t kWorkBudget = 600'000;
constexpr int kRounds = 6;
// On drawings with more connectors than this, exchanges only ever bring
// nodes into document order: among that many lines a crossing more or less
// is hard to see, while the order is what a reader follows.
constexpr std::size_t kReorderLimit = 100;
constexpr int kExchangePasses = 8;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The drawing in layer terms: `main` along the direction, `cross` within the
// layer, both at node centres.
class Drawing {
    struct Segment {
        double ax, ay, bx, by;  // main and cross of both ends
        double low, high;       // extent across
    };

public:
    Drawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
            const std::vector<Point>& corners, double nodeSpacing = 0)
        : direction_(direction), spacing_(nodeSpacing) {
        const std::size_t n = graph.nodeSizes.size();
        main_.resize(n);
        cross_.resize(n);
        crossSize_.resize(n);
        incident_.resize(n);
        for (std::size_t v = 0; v < n; ++v) {
            const Size& size = graph.nodeSizes[v];
            const bool right = direction == LayoutDirection::Right;
            main_[v] = right ? corners[v].x + size.width / 2 : corners[v].y + size.height / 2;
            cross_[v] = right ? corners[v].y + size.height / 2 : corners[v].x + size.width / 2;
            crossSize_[v] = right ? size.height : size.width;
        }
        for (const auto& edge : graph.edges) {
            if (edge.source == edge.target) continue;
            const int e = static_cast<int>(ends_.size());
            ends_.emplace_back(edge.source, edge.target);
            incident_[at(edge.source)].push_back(e);
            incident_[at(edge.target)].push_back(e);
        }
        int layerCount = 0;
        for (int l : layerOf) layerCount = std::max(layerCount, l + 1);
        rows_.resize(at(layerCount));
        for (std::size_t v = 0; v < n; ++v) rows_[at(layerOf[v])].push_back(static_cast<int>(v));
        slot_.resize(n);
        for (auto& row : rows_) {
            std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return cross_[at(a)] < cross_[at(b)]; });
            for (std::size_t i = 0; i < row.size(); ++i) slot_[at(row[i])] = i;
        }
        layer_ = layerOf;
        reorder_ = ends_.size() <= kReorderLimit;
        for (const auto& [a, b] : ends_)
            segments_.push_back({main_[at(a)], cross_[at(a)], main_[at(b)], cross_[at(b)],
                                 std::min(cross_[at(a)], cross_[at(b)]), std::max(cross_[at(a)], cross_[at(b)])});
        mark_.assign(ends_.size(), 0);
        lowest_ = std::numeric_limits<double>::infinity();
        highest_ = -lowest_;
        for (std::size_t v = 0; v < n; ++v) {
            lowest_ = std::min(lowest_, cross_[v] - crossSize_[v] / 2);
            highest_ = std::max(highest_, cross_[v] + crossSize_[v] / 2);
        }
    }

    DrawingScore score() const { return {crossings(), inversions()}; }

    void refine() {
        if (score() == DrawingScore{}) return;
        findRivals();
        count_.assign(ends_.size(), 0);
        for (std::size_t e = 0; e < ends_.size(); ++e)
            for (std::size_t k = rivalStart_[e]; k < rivalStart_[e + 1]; ++k)
                if (crosses(static_cast<int>(e), rivals_[k])) ++count_[e];
        for (int round = 0; round < kRounds && work_ < kWorkBudget; ++round) {
            // Exchanges until none helps, slides, and exchanges again only
            // where a slide made room; pairs of exchanges last.
            for (bool first = true; work_ < kWorkBudget; first = false) {
                bool exchanged = false;
                for (int pass = 0; pass < kExchangePasses && work_ < kWorkBudget; ++pass) {
                    if (!exchangePass()) break;
                    exchanged = true;
                }
                if ((!first && !exchanged) || !slidePass()) break;
            }
            if (!pairedPass()) break;
        }
    }

    void write(std::vector<Point>& corners) const {
        for (std::size_t v = 0; v < corners.size(); ++v) {
            const double low = cross_[v] - crossSize_[v] / 2;
            if (direction_ == LayoutDirection::Right)
                corners[v].y = low;
            else
                corners[v].x = low;
        }
    }

private:
    void findRivals() {
        // Segments can only cross where their spans along the direction
        // overlap, that is in a gap between layers that both pass (or where
        // a segment within one layer lies inside the other's span), and
        // never where they share an end.
        const auto overlap = [](std::pair<int, int> p, std::pair<int, int> q) {
            if (p.first == p.second) return q.first <= p.first && p.first <= q.second;
            if (q.first == q.second) return p.first <= q.first && q.first <= p.second;
            return std::max(p.first, q.first) < std::min(p.second, q.second);
        };
        const std::size_t m = ends_.size();
        std::vector<std::pair<int, int>> span(m);
        for (std::size_t e = 0; e < m; ++e)
            span[e] = std::minmax(layer_[at(ends_[e].first)], layer_[at(ends_[e].second)]);
        rivalStart_.assign(m + 1, 0);
        for (std::size_t e = 0; e < m; ++e) {
            for (std::size_t f = 0; f < m; ++f) {
                if (f == e || !overlap(span[e], span[f])) continue;
                const auto [a, b] = ends_[e];
                const auto [c, d] = ends_[f];
                if (a == c || a == d || b == c || b == d) continue;
                rivals_.push_back(static_cast<int>(f));
            }
            rivalStart_[e + 1] = rivals_.size();
        }
    }

    // Proper crossing of two segments; shared ends and collinear overlaps
    // do not count.
    bool crosses(int e, int f) const { return properlyCross(segments_[at(e)], segments_[at(f)]); }

    static bool properlyCross(const Segment& p, const Segment& q) {
        if (q.high <= p.low || q.low >= p.high) return false;
        const double ax = p.ax, ay = p.ay, bx = p.bx, by = p.by;
        const double cx = q.ax, cy = q.ay, dx = q.bx, dy = q.by;
        if (std::max(cx, dx) <= std::min(ax, bx) || std::min(cx, dx) >= std::max(ax, bx)) return false;
        const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
            const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
            return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0;
        };
        if (side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) >= 0) return false;
        return side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
    }

    std::int64_t crossings() const {
        std::vector<int> order(ends_.size());
        std::vector<double> low(ends_.size());
        std::vector<double> high(ends_.size());
        for (std::size_t e = 0; e < ends_.size(); ++e) {
            order[e] = static_cast<int>(e);
            low[e] = std::min(segments_[e].ax, segments_[e].bx);
            high[e] = std::max(segments_[e].ax, segments_[e].bx);
        }
        std::sort(order.begin(), order.end(), [&](int p, int q) { return low[at(p)] < low[at(q)]; });
        std::int64_t total = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::size_t j = i + 1; j < order.size() && low[at(order[j])] < high[at(order[i])]; ++j)
                if (crosses(order[i], order[j])) ++total;
        return total;
    }

    std::int64_t inversions() const {
        std::int64_t total = 0;
        for (const auto& row : rows_)
            for (std::size_t i = 0; i + 1 < row.size(); ++i)
                if (row[i + 1] < row[i]) ++total;
        return total;
    }

    // Makes the segments of `nodes` the affected set for what follows.
    void collect(std::initializer_list<int> nodes) {
        ++stamp_;
        affected_.clear();
        for (int v : nodes)
            for (int e : incident_[at(v)])
                if (mark_[at(e)] != stamp_) {
                    mark_[at(e)] = stamp_;
                    affected_.push_back(e);
                }
    }

    // Crossings that involve at least one affected segment, from the kept
    // counts: pairs of affected segments were counted from both sides.
    std::int64_t keptCrossings() const {
        std::int64_t total = 0;
        for (int e : affected_) total += count_[at(e)];
        for (std::size_t i = 0; i < affected_.size(); ++i)
            for (std::size_t j = i + 1; j < affected_.size(); ++j)
                if (crosses(affected_[i], affected_[j])) --total;
        return total;
    }

    // The same, counted on the drawing as it is now.
    std::int64_t scanCrossings() {
        std::int64_t total = 0;
        for (int e : affected_) {
            const std::size_t first = rivalStart_[at(e)];
            const std::size_t last = rivalStart_[at(e) + 1];
            work_ += last - first;
            const Segment p = segments_[at(e)];
            for (std::size_t k = first; k < last; ++k) {
                const int f = rivals_[k];
                const Segment& q = segments_[at(f)];
                if (q.high <= p.low || q.low >= p.high) continue;
                if (mark_[at(f)] == stamp_ && f < e) continue;
                if (properlyCross(p, q)) ++total;
            }
        }
        return total;
    }

    // Before the affected nodes move: their crossings leave the counts of
    // the other segments.
    void forget() {
        for (int e : affected_)
            for (std::size_t k = rivalStart_[at(e)]; k < rivalStart_[at(e) + 1]; ++k) {
                const int f = rivals_[k];
                if (mark_[at(f)] != stamp_ && crosses(e, f)) --count_[at(f)];
            }
    }

    // After they moved: their crossings are counted afresh.
    void remember() {
        for (int e : affected_) count_[at(e)] = 0;
        for (int e : affected_)
            for (std::size_t k = rivalStart_[at(e)]; k < rivalStart_[at(e) + 1]; ++k) {
                const int f = rivals_[k];
                if (!crosses(e, f)) continue;
                ++count_[at(e)];
                if (mark_[at(f)] != stamp_) ++count_[at(f)];
            }
    }

    void setCross(int v, double value) {
        cross_[at(v)] = value;
        for (int e : incident_[at(v)]) {
            Segment& segment = segments_[at(e)];
            if (ends_[at(e)].first == v)
                segment.ay = value;
            else
                segment.by = value;
            segment.low = std::min(segment.ay, segment.by);
            segment.high = std::max(segment.ay, segment.by);
        }
    }

    // Exchanges the nodes at slots i and i + 1 of layer l; the pair keeps
    // the extent it covers, so the gaps to the rest of the layer stay.
    void exchange(std::size_t l, std::size_t i) {
        auto& row = rows_[l];
        const int u = row[i];
        const int v = row[i + 1];
        const double low = cross_[at(u)] - crossSize_[at(u)] / 2;
        const double high = cross_[at(v)] + crossSize_[at(v)] / 2;
        setCross(v, low + crossSize_[at(v)] / 2);
        setCross(u, high - crossSize_[at(u)] / 2);
        std::swap(row[i], row[i + 1]);
        slot_[at(u)] = i + 1;
        slot_[at(v)] = i;
    }

    // Change in inversions if the nodes at slots i and i + 1 of layer l trade places.
    int orderChange(std::size_t l, std::size_t i) const { return rows_[l][i + 1] < rows_[l][i] ? -1 : 1; }

    bool exchangePass() {
        bool changed = false;
        for (std::size_t l = 0; l < rows_.size(); ++l) {
            for (std::size_t i = 0; i + 1 < rows_[l].size() && work_ < kWorkBudget; ++i) {
                const int u = rows_[l][i];
                const int v = rows_[l][i + 1];
                collect({u, v});
                const std::int64_t before = keptCrossings();
                const int order = orderChange(l, i);
                if (before == 0 && order > 0) continue;
                exchange(l, i);
                const std::int64_t after = scanCrossings();
                exchange(l, i);
                if ((after < before && (order < 0 || reorder_)) || (after == before && order < 0)) {
                    forget();
                    exchange(l, i);
                    remember();
                    changed = true;
                }
            }
        }
        return changed;
    }

    // Moves single nodes across within the room their layer leaves them, to
    // where one of their lines runs straight, when that removes crossings.
    bool slidePass() {
        bool changed = false;
        std::vector<double> targets;
        for (auto& row : rows_) {
            for (std::size_t i = 0; i < row.size() && work_ < kWorkBudget; ++i) {
                const int u = row[i];
                const double half = crossSize_[at(u)] / 2;
                // The outermost nodes may leave the drawing's extent by one spacing.
                const double low = i == 0 ? lowest_ - spacing_ + half
                                          : cross_[at(row[i - 1])] + crossSize_[at(row[i - 1])] / 2 + spacing_ + half;
                const double high = i + 1 == row.size()
                                        ? highest_ + spacing_ - half
                                        : cross_[at(row[i + 1])] - crossSize_[at(row[i + 1])] / 2 - spacing_ - half;
                if (high - low < 1e-6) continue;
                targets.assign({low, high});
                collect({u});
                std::int64_t best = keptCrossings();
                if (best == 0) continue;
                const double from = cross_[at(u)];
                // Just past the ends of the lines the node's lines cross, as
                // places to try.
                for (int e : incident_[at(u)]) {
                    const auto [a, b] = ends_[at(e)];
                    const int w = a == u ? b : a;
                    targets.push_back(std::clamp(cross_[at(w)], low, high));
                    for (std::size_t k = rivalStart_[at(e)]; k < rivalStart_[at(e) + 1]; ++k) {
                        const int f = rivals_[k];
                        if (!crosses(e, f)) continue;
                        for (const int p : {ends_[at(f)].first, ends_[at(f)].second}) {
                            // Only ends strictly between u and w along the direction.
                            const double whole = main_[at(u)] - main_[at(w)];
                            const double part = main_[at(p)] - main_[at(w)];
                            if (!(part * whole > 0 && std::abs(part) < std::abs(whole))) continue;
                            const double through = cross_[at(w)] + (cross_[at(p)] - cross_[at(w)]) * (whole / part);
                            if (!std::isfinite(through)) continue;
                            targets.push_back(std::clamp(through + (through > from ? 1 : -1), low, high));
                        }
                    }
                    work_ += rivalStart_[at(e) + 1] - rivalStart_[at(e)];
                }
                std::sort(targets.begin(), targets.end());
                targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
                double bestAt = from;
                for (double t : targets) {
                    if (std::abs(t - from) < 1e-6) continue;
                    setCross(u, t);
                    const std::int64_t now = scanCrossings();
                    if (now < best) {
                        best = now;
                        bestAt = t;
                    }
                }
                setCross(u, from);
                if (bestAt == from) continue;
                forget();
                setCross(u, bestAt);
                remember();
                changed = true;
            }
        }
        return changed;
    }

    // Exchanges in two neighbouring layers at once, for pairs joined by an edge.
    bool pairedPass() {
        bool changed = false;
        std::vector<std::size_t> partners;
        for (std::size_t l = 0; l + 1 < rows_.size(); ++l) {
            for (std::size_t i = 0; i + 1 < rows_[l].size() && work_ < kWorkBudget; ++i) {
                // Only for pairs out of document order: single exchanges already
                // took every gain in crossings they could.
                if (orderChange(l, i) > 0) continue;
                partners.clear();
                for (std::size_t k = i; k <= i + 1; ++k)
                    for (int e : incident_[at(rows_[l][k])]) {
                        const auto [s, t] = ends_[at(e)];
                        const int w = s == rows_[l][k] ? t : s;
                        if (at(layer_[at(w)]) != l + 1) continue;
                        const std::size_t j = slot_[at(w)];
                        if (j > 0) partners.push_back(j - 1);
                        if (j + 1 < rows_[l + 1].size()) partners.push_back(j);
                    }
                std::sort(partners.begin(), partners.end());
                partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
                for (std::size_t j : partners) {
                    const int u = rows_[l][i];
                    const int v = rows_[l][i + 1];
                    const int x = rows_[l + 1][j];
                    const int y = rows_[l + 1][j + 1];
                    collect({u, v, x, y});
                    const std::int64_t before = keptCrossings();
                    const int order = orderChange(l, i) + orderChange(l + 1, j);
                    exchange(l, i);
                    exchange(l + 1, j);
                    const std::int64_t after = scanCrossings();
                    exchange(l + 1, j);
                    exchange(l, i);
                    if ((after < before && (order < 0 || reorder_)) || (after == before && order < 0)) {
                        forget();
                        exchange(l, i);
                        exchange(l + 1, j);
                        remember();
                        changed = true;
                        break;
                    }
                }
            }
        }
        return changed;
    }

    LayoutDirection direction_;
    double spacing_;
    double lowest_, highest_;  // extent of the drawing across the layers
    std::vector<double> main_, cross_, crossSize_;
    std::vector<std::pair<int, int>> ends_;  // of each segment: the two nodes
    std::vector<Segment> segments_;
    std::vector<std::vector<int>> incident_;
    std::vector<std::vector<int>> rows_;  // each layer, by position across
    std::vector<std::size_t> slot_;       // index of each node in its row
    std::vector<int> layer_;
    bool reorder_ = true;  // whether exchanges may leave document order to remove crossings
    std::vector<unsigned> mark_;
    unsigned stamp_ = 0;
    std::vector<std::size_t> rivalStart_;  // segments each segment might cross
    std::vector<int> rivals_;
    std::vector<std::int64_t> count_;  // crossings of each segment, kept up to date
    std::vector<int> affected_;
    std::size_t work_ = 0;
};

}  // namespace

DrawingScore scoreDrawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
                          const std::vector<Point>& corners) {
    return Drawing(graph, layerOf, direction, corners).score();
}

void refineDrawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
                   double nodeSpacing, std::vector<Point>& corners) {
    Drawing drawing(graph, layerOf, direction, corners, nodeSpacing);
    drawing.refine();
    drawing.write(corners);
}

}  // namespace quillory::layered
