/*
 * Gives groups room of their own in a layered drawing, in two steps. The first contracts each
 * group to one unit, ranks the units into tiers and stacks the layers of the tiers; the second
 * runs once the nodes have coordinates and pushes the units of a tier apart across the layers. The
 * tiers found by the first step are handed to the second, and both number the units through the
 * same helper, so they agree on which nodes belong together.
 */
#include "operations/layout/GroupTiers.h"

#include <algorithm>
#include <limits>
#include <map>

#include "operations/layout/CycleBreaking.h"
#include "operations/layout/Layering.h"

namespace quillory::layered {

namespace {

// A group frame reaches this far round its members, further on the side
// that carries its label; other nodes keep this much more room to it.
constexpr double kFramePadding = 28;
constexpr double kFrameLabelPadding = 48;
constexpr double kFrameClearance = 20;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Units: a group's index, or the group count plus the node's index for a node in none.
std::vector<int> unitsOf(const LayoutGraph& graph, int& unitCount) {
    const int n = static_cast<int>(graph.nodeSizes.size());
    int groups = 0;
    for (int g : graph.groupOf) groups = std::max(groups, g + 1);
    std::vector<int> unit(at(n));
    for (int v = 0; v < n; ++v) {
        const int g = graph.groupOf.empty() ? -1 : graph.groupOf[at(v)];
        // Adding the group count keeps lone nodes clear of group indices. With groupOf {1, -1, 1}
        // the raw units are 1, 3, 1, which the dense numbering turns into 0, 1, 0 with a unit
        // count of 2.
        unit[at(v)] = g >= 0 ? g : groups + v;
    }
    // Numbered densely, in order of first appearance.
    std::map<int, int> dense;
    // A unit seen before keeps its number, as emplace leaves an existing entry alone. Without
    // gaps, the numbers can serve as node indices for the ranking and as positions in the shift
    // table.
    for (int& u : unit) u = dense.emplace(u, static_cast<int>(dense.size())).first->second;
    unitCount = static_cast<int>(dense.size());
    return unit;
}

}  // namespace

std::vector<int> tieredLayers(const LayoutGraph& graph, const std::vector<LayoutEdge>& acyclic,
                              std::vector<int>& tierOf) {
    const int n = static_cast<int>(graph.nodeSizes.size());
    int unitCount = 0;
    const std::vector<int> unit = unitsOf(graph, unitCount);
    std::vector<LayoutEdge> between;
    for (const auto& edge : acyclic) {
        const int a = unit[at(edge.source)];
        const int b = unit[at(edge.target)];
        if (a != b) between.push_back({a, b});
    }
    // Contracting nodes can close cycles that the node edges do not have: a1 to b1 and b2 to a2
    // become a to b and b to a. They must be broken again before the units are ranked.
    const auto reversed = findReversedEdges(unitCount, between);
    std::vector<LayoutEdge> forward;
    for (std::size_t e = 0; e < between.size(); ++e)
        forward.push_back(reversed[e] ? LayoutEdge{between[e].target, between[e].source} : between[e]);
    const std::vector<int> rank = assignLayers(unitCount, forward);
    int tiers = 0;
    for (int r : rank) tiers = std::max(tiers, r + 1);

    tierOf.assign(at(n), 0);
    for (int v = 0; v < n; ++v) tierOf[at(v)] = rank[at(unit[at(v)])];
    // Each tier layered by the edges within it, on its own.
    std::vector<int> local(at(n), 0);
    std::vector<int> depth(at(tiers), 1);
    for (int t = 0; t < tiers; ++t) {
        std::vector<int> index(at(n), -1);
        int count = 0;
        for (int v = 0; v < n; ++v)
            if (tierOf[at(v)] == t) index[at(v)] = count++;
        // These are a subset of the acyclic edges, so they need no cycle breaking of their own.
        std::vector<LayoutEdge> inside;
        for (const auto& edge : acyclic)
            if (index[at(edge.source)] >= 0 && index[at(edge.target)] >= 0)
                inside.push_back({index[at(edge.source)], index[at(edge.target)]});
        const std::vector<int> layers = assignLayers(count, inside);
        for (int v = 0; v < n; ++v)
            if (index[at(v)] >= 0) {
                local[at(v)] = layers[at(index[at(v)])];
                depth[at(t)] = std::max(depth[at(t)], local[at(v)] + 1);
            }
    }
    // Running sum of the tier depths: depths 2, 1, 3 give offsets 0, 2, 3, 6, so a node at local
    // layer 1 of tier 2 lands in layer 4.
    std::vector<int> offset(at(tiers) + 1, 0);
    for (int t = 0; t < tiers; ++t) offset[at(t) + 1] = offset[at(t)] + depth[at(t)];
    std::vector<int> layerOf(at(n));
    for (int v = 0; v < n; ++v) layerOf[at(v)] = offset[at(tierOf[at(v)])] + local[at(v)];
    return layerOf;
}

void separateGroups(const LayoutGraph& graph, const std::vector<int>& tierOf, const LayoutSettings& settings,
                    std::vector<Point>& corners) {
    const int n = static_cast<int>(graph.nodeSizes.size());
    int unitCount = 0;
    const std::vector<int> unit = unitsOf(graph, unitCount);
    const bool right = settings.direction == LayoutDirection::Right;
    // Across the layers: y for a drawing to the right, x for one downwards.
    const auto low = [&](int v) { return right ? corners[at(v)].y : corners[at(v)].x; };
    const auto size = [&](int v) { return right ? graph.nodeSizes[at(v)].height : graph.nodeSizes[at(v)].width; };
    // The label sits above the frame: on the low side across for a drawing to the right.
    const double lowPadding = right ? kFrameLabelPadding : kFramePadding;
    const double highPadding = kFramePadding;
    struct Band {
        int unit;
        bool group;
        // The infinities let the first member set both bounds.
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        double sum = 0;
        int count = 0;
    };
    // All members of a unit share its tier, so each unit has exactly one band and its shift is
    // written once.
    std::map<int, std::map<int, Band>> tiers;
    for (int v = 0; v < n; ++v) {
        Band& band = tiers[tierOf[at(v)]][unit[at(v)]];
        band.unit = unit[at(v)];
        band.group = !graph.groupOf.empty() && graph.groupOf[at(v)] >= 0;
        band.low = std::min(band.low, low(v));
        band.high = std::max(band.high, low(v) + size(v));
        band.sum += low(v) + size(v) / 2;
        ++band.count;
    }
    std::vector<double> shift(at(unitCount), 0);
    for (auto& [tier, bands] : tiers) {
        std::vector<Band> order;
        for (auto& [u, band] : bands) order.push_back(band);
        // Ordered by the mean of the members' middles, not the middle of the band. On a tie the
        // lower unit number goes first, because the map yields units in that order and the sort is
        // stable.
        std::stable_sort(order.begin(), order.end(),
                         [](const Band& a, const Band& b) { return a.sum / a.count < b.sum / b.count; });
        // Nothing lies before the first band, so it stays where it is.
        double reached = -std::numeric_limits<double>::infinity();
        bool previousGroup = false;
        for (const Band& band : order) {
            double gap = settings.nodeSpacing;
            // In a drawing to the right, two groups need 28 + 48 + 20 = 96 between their members,
            // and a lone node followed by a group needs 0 + 48 + 20 = 68. A larger node spacing
            // wins.
            if (previousGroup || band.group)
                gap =
                    std::max(gap, (previousGroup ? highPadding : 0) + (band.group ? lowPadding : 0) + kFrameClearance);
            // Bands move only towards higher coordinates, and only as far as needed. If the last
            // band ends at 100 and the gap is 96, a band starting at 120 moves by 76 to 196, while
            // one at 250 stays.
            const double start = std::max(band.low, reached + gap);
            shift[at(band.unit)] = start - band.low;
            reached = band.high + shift[at(band.unit)];
            previousGroup = band.group;
        }
    }
    for (int v = 0; v < n; ++v) {
        // One shift for the whole unit keeps its members' positions relative to each other.
        const double by = shift[at(unit[at(v)])];
        if (right)
            corners[at(v)].y += by;
        else
            corners[at(v)].x += by;
    }
}

}  // namespace quillory::layered
