#include "operations/layout/CycleBreaking.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

namespace quillory::layered {

namespace {

// Classes in the order the greedy sequence takes nodes.
enum NodeClass { Sink = 0, Source = 1, Inner = 2 };

}  // namespace

std::vector<bool> findReversedEdges(int nodeCount, const std::vector<LayoutEdge>& edges) {
    const auto n = static_cast<std::size_t>(nodeCount);
    std::vector<int> inDegree(n, 0);
    std::vector<int> outDegree(n, 0);
    std::vector<std::vector<int>> outgoing(n);
    std::vector<std::vector<int>> incoming(n);
    for (const auto& edge : edges) {
        if (edge.source == edge.target) continue;
        ++outDegree[static_cast<std::size_t>(edge.source)];
        ++inDegree[static_cast<std::size_t>(edge.target)];
        outgoing[static_cast<std::size_t>(edge.source)].push_back(edge.target);
        incoming[static_cast<std::size_t>(edge.target)].push_back(edge.source);
    }

    // Key (class, -(out - in), document index): the smallest key goes next.
    using Key = std::tuple<int, int, int>;
    auto keyOf = [&](int v) {
        const auto i = static_cast<std::size_t>(v);
        const int nodeClass = outDegree[i] == 0 ? Sink : inDegree[i] == 0 ? Source : Inner;
        // Delta stays 0 for sinks and sources, so document index alone orders them.
        const int delta = nodeClass == Inner ? outDegree[i] - inDegree[i] : 0;
        return Key{nodeClass, -delta, v};
    };
    std::set<Key> queue;
    for (int v = 0; v < nodeCount; ++v) queue.insert(keyOf(v));

    std::vector<bool> removed(n, false);
    std::vector<int> rank(n, 0);
    int front = 0;
    int back = nodeCount - 1;
    while (!queue.empty()) {
        const Key key = *queue.begin();
        queue.erase(queue.begin());
        const int v = std::get<2>(key);
        const auto vi = static_cast<std::size_t>(v);
        removed[vi] = true;
        // One rank per node, so front and back together use 0 to nodeCount - 1 once each.
        rank[vi] = std::get<0>(key) == Sink ? back-- : front++;
        auto update = [&](int w, bool wasSource) {
            const auto wi = static_cast<std::size_t>(w);
            if (removed[wi]) return;
            // Erase before the degrees change: keyOf rebuilds the stored key from them, and a
            // later call would miss the old entry.
            queue.erase(keyOf(w));
            if (wasSource)
                --inDegree[wi];
            else
                --outDegree[wi];
            queue.insert(keyOf(w));
        };
        for (int w : outgoing[vi]) update(w, true);
        for (int w : incoming[vi]) update(w, false);
    }

    std::vector<bool> reversed(edges.size(), false);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto& edge = edges[e];
        if (edge.source == edge.target) continue;
        // For 0->1, 1->2, 2->0, node 0 takes rank 0, node 2 becomes a sink with rank 2, node 1
        // gets rank 1, so only 2->0 is reversed.
        reversed[e] = rank[static_cast<std::size_t>(edge.source)] > rank[static_cast<std::size_t>(edge.target)];
    }
    return reversed;
}

std::vector<bool> findLoopBacks(int nodeCount, const std::vector<LayoutEdge>& edges) {
    const auto n = static_cast<std::size_t>(nodeCount);
    std::vector<int> inDegree(n, 0);
    std::vector<std::vector<std::size_t>> outgoing(n);  // edge indices, in document order
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto& edge = edges[e];
        if (edge.source == edge.target) continue;
        outgoing[static_cast<std::size_t>(edge.source)].push_back(e);
        ++inDegree[static_cast<std::size_t>(edge.target)];
    }

    enum class Visit { New, OnPath, Done };
    std::vector<Visit> state(n, Visit::New);
    std::vector<bool> reversed(edges.size(), false);
    // (node, next outgoing edge to follow): an explicit stack, so that long
    // chains do not exhaust the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> path;
    auto walkFrom = [&](std::size_t root) {
        if (state[root] != Visit::New) return;
        state[root] = Visit::OnPath;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            auto& [v, next] = path.back();
            if (next == outgoing[v].size()) {
                state[v] = Visit::Done;
                path.pop_back();
                continue;
            }
            const std::size_t e = outgoing[v][next++];
            const auto w = static_cast<std::size_t>(edges[e].target);
            if (state[w] == Visit::OnPath) {
                reversed[e] = true;
            } else if (state[w] == Visit::New) {
                state[w] = Visit::OnPath;
                path.emplace_back(w, 0);
            }
        }
    };
    // Sources first, so that a flow is walked from where it starts. What
    // only cycles reach is walked from the node with the most edges out
    // over edges in, which most likely starts its cycles (the first in
    // document order on a tie), as often as is needed.
    for (std::size_t v = 0; v < n; ++v)
        if (inDegree[v] == 0) walkFrom(v);
    std::vector<std::size_t> rest(n);
    std::iota(rest.begin(), rest.end(), std::size_t{0});
    std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
        return static_cast<int>(outgoing[a].size()) - inDegree[a] > static_cast<int>(outgoing[b].size()) - inDegree[b];
    });
    for (const std::size_t v : rest) walkFrom(v);
    return reversed;
}

}  // namespace quillory::layered
