#include "operations/layout/CoordinateAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quillory::layered {

namespace {

// Pull on a node without neighbours on the side in question: just enough to
// keep it where it is unless its neighbours in the layer need the room.
constexpr double kIdleWeight = 1e-3;
// Dummies pull harder so that long edges run straight.
constexpr double kDummyWeight = 8;
// Lanes of edges passing between nodes, as in an orthogonal drawing.
constexpr double kEdgeLane = 10;
// A routed connector runs this far straight out of its node before it
// turns (its handle and its stub), and keeps this far from its neighbours
// in a shared channel.
constexpr double kPortRun = 25;
constexpr double kTrackSpacing = 8;
constexpr std::size_t kSweeps = 10;
// Node visits the sweeps may spend on very large graphs.
constexpr std::size_t kWorkBudget = 1'000'000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Minimises the weighted squared distance of each x[i] from desired[i] under
// x[i + 1] - x[i] >= gap[i]: a weighted isotonic regression (pool adjacent
// violators) on x[i] minus the sum of the gaps before i. Linear time.
class LayerSolver {
public:
    void solve(const std::vector<double>& desired, const std::vector<double>& weight, const std::vector<double>& gap,
               std::vector<double>& x) {
        const std::size_t n = desired.size();
        offset_.assign(n, 0);
        for (std::size_t i = 1; i < n; ++i) offset_[i] = offset_[i - 1] + gap[i - 1];
        blocks_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            blocks_.push_back({weight[i], weight[i] * (desired[i] - offset_[i]), 1});
            while (blocks_.size() >= 2 && blocks_[blocks_.size() - 2].mean() > blocks_.back().mean()) {
                const Block top = blocks_.back();
                blocks_.pop_back();
                blocks_.back().weight += top.weight;
                blocks_.back().weightedSum += top.weightedSum;
                blocks_.back().count += top.count;
            }
        }
        x.resize(n);
        std::size_t i = 0;
        for (const auto& block : blocks_) {
            const double mean = block.mean();
            for (std::size_t k = 0; k < block.count; ++k, ++i) x[i] = mean + offset_[i];
        }
    }

private:
    struct Block {
        double weight;
        double weightedSum;
        std::size_t count;
        double mean() const { return weightedSum / weight; }
    };
    std::vector<double> offset_;
    std::vector<Block> blocks_;
};

double laneGap(const LayeredNode& a, const LayeredNode& b, double nodeSpacing) {
    if (!a.isDummy() && !b.isDummy()) return nodeSpacing;
    if (a.isDummy() && b.isDummy()) return std::min(kEdgeLane, nodeSpacing / 2);
    return nodeSpacing / 2;
}

// Number of tracks the gap below `layer` needs: every edge that changes lane
// there runs across the gap on a track of its own (connectors that share a
// node side leave it from ports of their own), so edges whose spans overlap
// need distinct tracks.
int trackCount(const LayeredGraph& graph, const std::vector<double>& cross, int layer) {
    std::vector<std::pair<double, int>> events;  // (position, -1 close / +1 open)
    for (int v : graph.layers[at(layer)]) {
        const double from = cross[at(v)];
        for (int w : graph.lower(v)) {
            const double to = cross[at(w)];
            if (std::abs(to - from) < 0.5) continue;
            events.emplace_back(std::min(from, to), 1);
            events.emplace_back(std::max(from, to), -1);
        }
    }
    // Closings sort before openings at the same place: touching spans share a track.
    std::sort(events.begin(), events.end());
    int open = 0;
    int most = 0;
    for (const auto& [position, change] : events) {
        open += change;
        most = std::max(most, open);
    }
    return most;
}

}  // namespace

Placement assignCoordinates(const LayeredGraph& graph, double nodeSpacing, double layerSpacing) {
    Placement placement;
    const std::size_t layerCount = graph.layers.size();
    auto& cross = placement.cross;
    cross.assign(graph.nodes.size(), 0);

    std::vector<std::vector<double>> gaps(layerCount);
    for (std::size_t l = 0; l < layerCount; ++l) {
        const auto& layer = graph.layers[l];
        auto& gap = gaps[l];
        for (std::size_t i = 0; i + 1 < layer.size(); ++i) {
            const auto& a = graph.nodes[at(layer[i])];
            const auto& b = graph.nodes[at(layer[i + 1])];
            gap.push_back((a.crossSize + b.crossSize) / 2 + laneGap(a, b, nodeSpacing));
        }
        double position = 0;
        for (std::size_t i = 0; i < layer.size(); ++i) {
            cross[at(layer[i])] = position;
            if (i < gap.size()) position += gap[i];
        }
        // Each layer centred on the same line, so the sweeps start balanced.
        const double shift = -position / 2;
        for (int v : layer) cross[at(v)] += shift;
    }

    std::vector<double> desired;
    std::vector<double> weight;
    std::vector<double> x;
    LayerSolver solver;
    auto placeLayer = [&](std::size_t l, bool useUpper, bool useLower) {
        const auto& layer = graph.layers[l];
        desired.assign(layer.size(), 0);
        weight.assign(layer.size(), 0);
        for (std::size_t i = 0; i < layer.size(); ++i) {
            const int v = layer[i];
            const auto& node = graph.nodes[at(v)];
            double sum = 0;
            std::size_t count = 0;
            if (useUpper) {
                for (int w : graph.upper(v)) sum += cross[at(w)];
                count += graph.upper(v).size();
            }
            if (useLower) {
                for (int w : graph.lower(v)) sum += cross[at(w)];
                count += graph.lower(v).size();
            }
            if (count == 0) {
                desired[i] = cross[at(v)];
                weight[i] = kIdleWeight;
            } else {
                desired[i] = sum / static_cast<double>(count);
                weight[i] = static_cast<double>(count) * (node.isDummy() ? kDummyWeight : 1);
            }
        }
        solver.solve(desired, weight, gaps[l], x);
        for (std::size_t i = 0; i < layer.size(); ++i) cross[at(layer[i])] = x[i];
    };
    const std::size_t sweeps =
        std::clamp<std::size_t>(kWorkBudget / std::max<std::size_t>(graph.nodes.size(), 1), 3, kSweeps);
    for (std::size_t sweep = 0; sweep < sweeps && layerCount > 1; ++sweep) {
        for (std::size_t l = 1; l < layerCount; ++l) placeLayer(l, true, false);
        for (std::size_t l = layerCount - 1; l-- > 0;) placeLayer(l, false, true);
    }
    for (std::size_t l = 0; l < layerCount && layerCount > 1; ++l) placeLayer(l, true, true);

    // Boxes start at 0 across the layers.
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t v = 0; v < graph.nodes.size(); ++v)
        if (!graph.nodes[v].isDummy()) lowest = std::min(lowest, cross[v] - graph.nodes[v].crossSize / 2);
    if (std::isfinite(lowest))
        for (double& c : cross) c -= lowest;

    placement.layerSize.assign(layerCount, 0);
    placement.layerStart.assign(layerCount, 0);
    for (std::size_t l = 0; l < layerCount; ++l)
        for (int v : graph.layers[l])
            placement.layerSize[l] = std::max(placement.layerSize[l], graph.nodes[at(v)].mainSize);
    for (std::size_t l = 1; l < layerCount; ++l) {
        const int tracks = trackCount(graph, cross, static_cast<int>(l - 1));
        const double routingRoom = tracks > 0 ? 2 * kPortRun + (tracks - 1) * kTrackSpacing : 0;
        placement.layerStart[l] =
            placement.layerStart[l - 1] + placement.layerSize[l - 1] + std::max(layerSpacing, routingRoom);
    }
    return placement;
}

}  // namespace quillory::layered
