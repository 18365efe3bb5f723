#include "operations/layout/CrossingReduction.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace quillory::layered {

namespace {

// Sweeps stop after this many rounds without a better order, or at the cap.
constexpr int kPatience = 2;
constexpr std::size_t kMaxRounds = 24;
// Node visits plus segment visits the sweeps may spend, about 10 ms per million.
constexpr std::size_t kWorkBudget = 1'000'000;
// Graphs (nodes plus segments) above this size get a single start.
constexpr std::size_t kSecondStartLimit = 100'000;
// Passes of adjacent exchanges per layer and visit.
constexpr int kExchangePasses = 8;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Crossings between the segments from `upper` down to the next layer:
// inversions of the lower ends taken in upper order, counted with a Fenwick
// tree (Barth, Jünger and Mutzel).
std::int64_t countBetween(const LayeredGraph& graph, const std::vector<int>& upper, std::size_t lowerSize,
                          const std::vector<int>& position, std::vector<int>& tree, std::vector<int>& ends) {
    tree.assign(lowerSize + 1, 0);
    std::int64_t crossings = 0;
    std::int64_t seen = 0;
    for (int v : upper) {
        ends.clear();
        for (int w : graph.lower(v)) ends.push_back(position[at(w)]);
        std::sort(ends.begin(), ends.end());
        for (int t : ends) {
            std::int64_t atMost = 0;
            for (int i = t + 1; i > 0; i -= i & -i) atMost += tree[at(i)];
            crossings += seen - atMost;
        }
        for (int t : ends) {
            for (auto i = static_cast<std::size_t>(t) + 1; i <= lowerSize; i += i & (~i + 1)) ++tree[i];
            ++seen;
        }
    }
    return crossings;
}

class Sweeper {
public:
    explicit Sweeper(LayeredGraph& graph)
        : graph_(graph), position_(graph.nodes.size(), 0), weight_(graph.nodes.size(), 0) {
        for (auto& layer : graph_.layers) renumber(layer);
    }

    void run() {
        // A forest is drawn without crossings from its depth-first start,
        // which the sweeps can only improve in order.
        if (const auto start = forestStart(graph_)) {
            sweep(*start);
            return;
        }
        // Starts that differ in where long edges go among tied real nodes,
        // then the depth-first one; the best result stays.
        const auto initial = graph_.layers;
        sweep(CrossingStart::RealNodesFirst);
        Score best = score();
        // Very large graphs get one start: their sweeps are already capped.
        if (graph_.nodes.size() + graph_.upperList.size() > kSecondStartLimit) return;
        for (const auto start : {CrossingStart::DummiesFirst, CrossingStart::DepthFirst}) {
            if (best == Score{0, 0}) return;
            auto bestLayers = std::move(graph_.layers);
            graph_.layers = initial;
            for (auto& layer : graph_.layers) renumber(layer);
            sweep(start);
            const Score now = score();
            if (now < best) {
                best = now;
            } else {
                graph_.layers = std::move(bestLayers);
                for (auto& layer : graph_.layers) renumber(layer);
            }
        }
    }

    void sweep(CrossingStart start) {
        dummiesFirst_ = start == CrossingStart::DummiesFirst;
        keepRealOrder_ = start == CrossingStart::DocumentOrder;
        if (start == CrossingStart::DepthFirst) orderDepthFirst(true, false);
        if (start == CrossingStart::DepthFirstUp) orderDepthFirst(false, false);
        if (start == CrossingStart::DepthFirstUpAndDown) orderDepthFirst(false, true);
        // Sweeps over very large graphs are capped by the work they do.
        const std::size_t size = graph_.nodes.size() + graph_.upperList.size();
        const int rounds =
            static_cast<int>(std::clamp<std::size_t>(kWorkBudget / std::max<std::size_t>(size, 1), 2, kMaxRounds));
        Score best = score();
        auto bestLayers = graph_.layers;
        int idle = 0;
        auto keepIfBetter = [&] {
            const Score now = score();
            if (now < best) {
                best = now;
                bestLayers = graph_.layers;
                return true;
            }
            return false;
        };
        for (int round = 0; round < rounds && idle < kPatience; ++round) {
            for (std::size_t l = 1; l < graph_.layers.size(); ++l) sortLayer(l, true);
            bool improved = keepIfBetter();
            for (std::size_t l = graph_.layers.size() - 1; l-- > 0;) sortLayer(l, false);
            improved |= keepIfBetter();
            idle = improved ? 0 : idle + 1;
        }
        graph_.layers = std::move(bestLayers);
        for (auto& layer : graph_.layers) renumber(layer);
        // Settle: exchanges until no pair can lose a crossing or, at no
        // cost, come back into document order.
        for (int pass = 0; pass < kExchangePasses; ++pass) {
            bool changed = false;
            for (std::size_t l = 0; l < graph_.layers.size(); ++l) {
                changed |= exchange(l, true);
                changed |= restoreAcrossDummies(l);
            }
            if (!changed) break;
        }
    }

    // Crossings first, then real nodes out of document order within layers.
    using Score = std::pair<std::int64_t, std::int64_t>;
    Score score() { return {count(), inversions()}; }

    std::int64_t inversions() const { return countOrderInversions(graph_); }

    std::int64_t count() {
        std::int64_t total = 0;
        for (std::size_t l = 0; l + 1 < graph_.layers.size(); ++l)
            total += countBetween(graph_, graph_.layers[l], graph_.layers[l + 1].size(), position_, tree_, ends_);
        return total;
    }

private:
    // Refills every layer in the order a depth-first walk first meets its
    // nodes: walks start at the nodes with no neighbour in the layer before
    // (`down`) or after, in document order, and follow edges in document
    // order that way, and with `bothWays` then back the other way too.
    // Walking down a forest, every subtree takes one unbroken stretch of
    // each layer, in the order of its parent's children, so no edges cross.
    void orderDepthFirst(bool down, bool bothWays) {
        std::vector<bool> seen(graph_.nodes.size(), false);
        for (auto& layer : graph_.layers) layer.clear();
        std::vector<std::pair<int, std::size_t>> stack;  // node, how many of its neighbours were tried
        auto visit = [&](int v) {
            seen[at(v)] = true;
            graph_.layers[at(graph_.nodes[at(v)].layer)].push_back(v);
            stack.emplace_back(v, 0);
        };
        auto walkFrom = [&](int root) {
            visit(root);
            while (!stack.empty()) {
                auto& [v, next] = stack.back();
                const auto first = down ? graph_.lower(v) : graph_.upper(v);
                const auto second = down ? graph_.upper(v) : graph_.lower(v);
                const std::size_t total = first.size() + (bothWays ? second.size() : 0);
                if (next == total) {
                    stack.pop_back();
                    continue;
                }
                const int w = next < first.size() ? first[next] : second[next - first.size()];
                ++next;
                if (!seen[at(w)]) visit(w);
            }
        };
        // Real nodes come first in the node list, in document order.
        for (std::size_t v = 0; v < graph_.nodes.size(); ++v)
            if (!seen[v] && (down ? graph_.upper(static_cast<int>(v)) : graph_.lower(static_cast<int>(v))).empty())
                walkFrom(static_cast<int>(v));
        for (std::size_t v = 0; v < graph_.nodes.size(); ++v)
            if (!seen[v]) walkFrom(static_cast<int>(v));
        for (auto& layer : graph_.layers) renumber(layer);
    }

    void renumber(const std::vector<int>& layer) {
        for (std::size_t i = 0; i < layer.size(); ++i) position_[at(layer[i])] = static_cast<int>(i);
    }

    // Document order: real nodes by index, then dummies by the edge they carry.
    bool documentBefore(int a, int b) const {
        const auto& na = graph_.nodes[at(a)];
        const auto& nb = graph_.nodes[at(b)];
        if (na.isDummy() != nb.isDummy()) return na.isDummy() == dummiesFirst_;
        return na.isDummy() ? na.edge < nb.edge : na.original < nb.original;
    }

    // Sorts layer l by the barycentre of its neighbours in the layer above
    // (`fromAbove`) or below, as fractions of that layer's width; nodes
    // without such neighbours keep their place. Ties keep document order.
    void sortLayer(std::size_t l, bool fromAbove) {
        auto& layer = graph_.layers[l];
        const std::size_t fixedSize = graph_.layers[fromAbove ? l - 1 : l + 1].size();
        const double fixedScale = 1.0 / static_cast<double>(fixedSize);
        const double ownScale = 1.0 / static_cast<double>(layer.size());
        for (int v : layer) {
            const auto neighbours = fromAbove ? graph_.upper(v) : graph_.lower(v);
            if (neighbours.empty()) {
                weight_[at(v)] = (position_[at(v)] + 0.5) * ownScale;
                continue;
            }
            double sum = 0;
            for (int w : neighbours) sum += position_[at(w)] + 0.5;
            weight_[at(v)] = sum / static_cast<double>(neighbours.size()) * fixedScale;
        }
        std::sort(layer.begin(), layer.end(), [&](int a, int b) {
            if (weight_[at(a)] != weight_[at(b)]) return weight_[at(a)] < weight_[at(b)];
            return documentBefore(a, b);
        });
        if (keepRealOrder_) {
            // Real nodes go back into document order in the places real nodes took.
            std::vector<int>& real = scratch_;
            real.clear();
            for (int v : layer)
                if (!graph_.nodes[at(v)].isDummy()) real.push_back(v);
            std::sort(real.begin(), real.end());
            std::size_t next = 0;
            for (int& v : layer)
                if (!graph_.nodes[at(v)].isDummy()) v = real[next++];
        }
        renumber(layer);
        exchange(l, false);
    }

    // Sorted positions of the neighbours of every node of a layer, on one
    // side; valid while only that layer changes.
    struct EndTable {
        std::vector<int> start;  // by index in the layer at the time of filling
        std::vector<int> ends;
        std::span<const int> of(std::size_t slot) const {
            return {ends.data() + start[slot], static_cast<std::size_t>(start[slot + 1] - start[slot])};
        }
    };

    void fillEnds(const std::vector<int>& layer, bool upper, EndTable& table) {
        table.start.assign(1, 0);
        table.ends.clear();
        for (int v : layer) {
            const auto neighbours = upper ? graph_.upper(v) : graph_.lower(v);
            const auto first = table.ends.size();
            for (int w : neighbours) table.ends.push_back(position_[at(w)]);
            if (neighbours.size() > 1)
                std::sort(table.ends.begin() + static_cast<std::ptrdiff_t>(first), table.ends.end());
            table.start.push_back(static_cast<int>(table.ends.size()));
        }
    }

    // Crossings among the segments of u and v towards one neighbouring layer,
    // from their sorted neighbour positions: with u before v (first) and with
    // v before u (second).
    static std::pair<std::int64_t, std::int64_t> pairCrossings(std::span<const int> endsU, std::span<const int> endsV) {
        if (endsU.empty() || endsV.empty()) return {0, 0};
        std::int64_t uFirst = 0;
        std::int64_t vFirst = 0;
        // For each end of u: ends of v strictly left of it cross when u is first,
        // strictly right of it cross when v is first.
        std::size_t left = 0;
        std::size_t notRight = 0;
        for (int a : endsU) {
            while (left < endsV.size() && endsV[left] < a) ++left;
            while (notRight < endsV.size() && endsV[notRight] <= a) ++notRight;
            uFirst += static_cast<std::int64_t>(left);
            vFirst += static_cast<std::int64_t>(endsV.size() - notRight);
        }
        return {uFirst, vFirst};
    }

    // Adjacent exchanges in layer l that remove crossings with the layers on
    // both sides; with `restoreOrder`, also those that bring two real nodes
    // back into document order at no cost. Returns whether anything moved.
    bool exchange(std::size_t l, bool restoreOrder) {
        auto& layer = graph_.layers[l];
        fillEnds(layer, true, upperEnds_);
        fillEnds(layer, false, lowerEnds_);
        // slot[i]: the row of the node now at index i in the tables.
        slot_.resize(layer.size());
        std::iota(slot_.begin(), slot_.end(), std::size_t{0});
        bool changed = false;
        for (int pass = 0; pass < kExchangePasses; ++pass) {
            bool improved = false;
            for (std::size_t i = 0; i + 1 < layer.size(); ++i) {
                const int u = layer[i];
                const int v = layer[i + 1];
                if (keepRealOrder_ && !graph_.nodes[at(u)].isDummy() && !graph_.nodes[at(v)].isDummy()) continue;
                const auto upper = pairCrossings(upperEnds_.of(slot_[i]), upperEnds_.of(slot_[i + 1]));
                const auto lower = pairCrossings(lowerEnds_.of(slot_[i]), lowerEnds_.of(slot_[i + 1]));
                const std::int64_t now = upper.first + lower.first;
                const std::int64_t swapped = upper.second + lower.second;
                bool reorder = false;
                if (restoreOrder && swapped == now) {
                    const auto& nu = graph_.nodes[at(u)];
                    const auto& nv = graph_.nodes[at(v)];
                    reorder = !nu.isDummy() && !nv.isDummy() && nv.original < nu.original;
                }
                if (swapped < now || reorder) {
                    std::swap(layer[i], layer[i + 1]);
                    std::swap(slot_[i], slot_[i + 1]);
                    position_[at(u)] = static_cast<int>(i + 1);
                    position_[at(v)] = static_cast<int>(i);
                    improved = true;
                }
            }
            if (!improved) break;
            changed = true;
        }
        return changed;
    }

    // Crossings between the segments of the nodes in slots a and b of the
    // end tables (both sides): with a before b (first) and with b before a.
    std::pair<std::int64_t, std::int64_t> crossingsOfPair(std::size_t a, std::size_t b) const {
        const auto upper = pairCrossings(upperEnds_.of(a), upperEnds_.of(b));
        const auto lower = pairCrossings(lowerEnds_.of(a), lowerEnds_.of(b));
        return {upper.first + lower.first, upper.second + lower.second};
    }

    // Two real nodes out of document order with only dummies between them:
    // moves one past the dummies and the other when that adds no crossing.
    bool restoreAcrossDummies(std::size_t l) {
        auto& layer = graph_.layers[l];
        bool changed = false;
        // slot_[k]: the table row of the node now at index k.
        fillEnds(layer, true, upperEnds_);
        fillEnds(layer, false, lowerEnds_);
        slot_.resize(layer.size());
        std::iota(slot_.begin(), slot_.end(), std::size_t{0});
        std::size_t previousReal = layer.size();
        for (std::size_t j = 0; j < layer.size(); ++j) {
            const int v = layer[j];
            if (graph_.nodes[at(v)].isDummy()) continue;
            const std::size_t i = previousReal;
            previousReal = j;
            if (i == layer.size() || j == i + 1) continue;
            const int u = layer[i];
            if (graph_.nodes[at(u)].original < graph_.nodes[at(v)].original) continue;
            // v moves up to i, passing everything from i to j - 1.
            std::int64_t cost = 0;
            for (std::size_t k = i; k < j; ++k) {
                const auto c = crossingsOfPair(slot_[k], slot_[j]);
                cost += c.second - c.first;
            }
            const auto first = static_cast<std::ptrdiff_t>(i);
            const auto last = static_cast<std::ptrdiff_t>(j + 1);
            if (cost <= 0) {
                std::rotate(layer.begin() + first, layer.begin() + last - 1, layer.begin() + last);
                std::rotate(slot_.begin() + first, slot_.begin() + last - 1, slot_.begin() + last);
            } else {
                // Or u moves down to j, passing everything from i + 1 to j.
                cost = 0;
                for (std::size_t k = i + 1; k <= j; ++k) {
                    const auto c = crossingsOfPair(slot_[i], slot_[k]);
                    cost += c.second - c.first;
                }
                if (cost > 0) continue;
                std::rotate(layer.begin() + first, layer.begin() + first + 1, layer.begin() + last);
                std::rotate(slot_.begin() + first, slot_.begin() + first + 1, slot_.begin() + last);
            }
            for (std::size_t k = i; k <= j; ++k) position_[at(layer[k])] = static_cast<int>(k);
            changed = true;
            // The real node now at j is the later of the two.
            previousReal = j;
        }
        return changed;
    }

    LayeredGraph& graph_;
    std::vector<int> position_;
    std::vector<double> weight_;
    std::vector<int> tree_, ends_;
    bool dummiesFirst_ = false;
    bool keepRealOrder_ = false;
    std::vector<int> scratch_;
    EndTable upperEnds_, lowerEnds_;
    std::vector<std::size_t> slot_;
};

}  // namespace

std::int64_t countCrossings(const LayeredGraph& graph) {
    std::vector<int> position(graph.nodes.size(), 0);
    for (const auto& layer : graph.layers)
        for (std::size_t i = 0; i < layer.size(); ++i) position[at(layer[i])] = static_cast<int>(i);
    std::vector<int> tree;
    std::vector<int> ends;
    std::int64_t total = 0;
    for (std::size_t l = 0; l + 1 < graph.layers.size(); ++l)
        total += countBetween(graph, graph.layers[l], graph.layers[l + 1].size(), position, tree, ends);
    return total;
}

std::int64_t countOrderInversions(const LayeredGraph& graph) {
    std::int64_t total = 0;
    for (const auto& layer : graph.layers) {
        int previous = -1;
        for (int v : layer) {
            const int original = graph.nodes[at(v)].original;
            if (original < 0) continue;
            if (original < previous) ++total;
            previous = original;
        }
    }
    return total;
}

std::optional<CrossingStart> forestStart(const LayeredGraph& graph) {
    // At most one neighbour in the layer before (after) for every node: a
    // forest whose edges all point down (up).
    bool down = true;
    bool up = true;
    for (std::size_t v = 0; v < graph.nodes.size() && (down || up); ++v) {
        down = down && graph.upperStart[v + 1] - graph.upperStart[v] <= 1;
        up = up && graph.lowerStart[v + 1] - graph.lowerStart[v] <= 1;
    }
    if (down) return CrossingStart::DepthFirst;
    if (up) return CrossingStart::DepthFirstUp;
    return std::nullopt;
}

void reduceCrossings(LayeredGraph& graph) {
    if (graph.layers.size() < 2) return;
    Sweeper(graph).run();
}

void reduceCrossings(LayeredGraph& graph, CrossingStart start) {
    if (graph.layers.size() < 2) return;
    Sweeper(graph).sweep(start);
}

}  // namespace quillory::layered
