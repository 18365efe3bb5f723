#include "operations/layout/Layering.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace quillory::layered {

namespace {

// Layering by the network simplex method (Gansner, Koutsofios, North and Vo):
// ranks that minimise the total weighted edge length, edges of length at
// least 1. Starts from the longest-path layering, builds a feasible spanning
// tree of tight edges, then exchanges tree edges with negative cut values.
// The exchange count is bounded; the layering is valid after every exchange.
class NetworkSimplex {
public:
    NetworkSimplex(int nodeCount, const std::vector<LayoutEdge>& edges) : n_(static_cast<std::size_t>(nodeCount)) {
        // Parallel edges become one edge of higher weight.
        std::map<std::pair<int, int>, int> weightOf;
        for (const auto& edge : edges) ++weightOf[{edge.source, edge.target}];
        for (const auto& [ends, weight] : weightOf) {
            tail_.push_back(ends.first);
            head_.push_back(ends.second);
            weight_.push_back(weight);
        }
        const std::size_t m = tail_.size();
        out_.resize(n_);
        in_.resize(n_);
        for (std::size_t e = 0; e < m; ++e) {
            out_[at(tail_[e])].push_back(static_cast<int>(e));
            in_[at(head_[e])].push_back(static_cast<int>(e));
        }
        rank_.assign(n_, 0);
        inTree_.assign(m, false);
        treeIndex_.assign(m, -1);
        cut_.assign(m, 0);
        treeAdjacent_.resize(n_);
        parent_.assign(n_, -1);
        low_.assign(n_, 0);
        lim_.assign(n_, 0);
        nodeAtLim_.assign(n_, 0);
    }

    std::vector<int> run() {
        if (n_ == 0) return {};
        longestPath();
        feasibleTree();
        initialiseCutValues();
        const std::size_t limit = 10 * n_ + 1000;
        for (std::size_t iteration = 0; iteration < limit; ++iteration) {
            const int leaving = leaveEdge();
            if (leaving < 0) break;
            const int entering = enterEdge(leaving);
            if (entering < 0) break;
            update(leaving, entering);
        }
        normalise();
        return rank_;
    }

private:
    static std::size_t at(int i) { return static_cast<std::size_t>(i); }
    int slack(int e) const { return rank_[at(head_[at(e)])] - rank_[at(tail_[at(e)])] - 1; }
    int other(int e, int v) const { return tail_[at(e)] == v ? head_[at(e)] : tail_[at(e)]; }
    bool inSubtree(int v, int u) const { return low_[at(v)] <= lim_[at(u)] && lim_[at(u)] <= lim_[at(v)]; }

    void longestPath() {
        std::vector<int> pending(n_, 0);
        std::vector<int> ready;
        for (std::size_t v = 0; v < n_; ++v) {
            pending[v] = static_cast<int>(in_[v].size());
            if (pending[v] == 0) ready.push_back(static_cast<int>(v));
        }
        for (std::size_t next = 0; next < ready.size(); ++next) {
            const int v = ready[next];
            for (int e : out_[at(v)]) {
                const int w = head_[at(e)];
                rank_[at(w)] = std::max(rank_[at(w)], rank_[at(v)] + 1);
                if (--pending[at(w)] == 0) ready.push_back(w);
            }
        }
    }

    void addTreeEdge(int e) {
        inTree_[at(e)] = true;
        treeIndex_[at(e)] = static_cast<int>(treeEdges_.size());
        treeEdges_.push_back(e);
        treeAdjacent_[at(tail_[at(e)])].push_back(e);
        treeAdjacent_[at(head_[at(e)])].push_back(e);
    }

    void removeFromAdjacency(int v, int e) {
        auto& list = treeAdjacent_[at(v)];
        const auto it = std::find(list.begin(), list.end(), e);
        *it = list.back();
        list.pop_back();
    }

    // Grows a spanning tree of tight edges over each connected part; where it
    // gets stuck, shifts the tree so that the least slack edge leaving it
    // becomes tight.
    void feasibleTree() {
        std::vector<bool> inTreeNode(n_, false);
        std::vector<int> members;
        for (std::size_t start = 0; start < n_; ++start) {
            if (inTreeNode[start]) continue;
            members.clear();
            members.push_back(static_cast<int>(start));
            inTreeNode[start] = true;
            std::size_t grown = 0;  // members before this index have been expanded
            while (true) {
                while (grown < members.size()) {
                    const int v = members[grown++];
                    auto visit = [&](int e) {
                        const int w = other(e, v);
                        if (inTreeNode[at(w)] || slack(e) != 0) return;
                        inTreeNode[at(w)] = true;
                        members.push_back(w);
                        addTreeEdge(e);
                    };
                    for (int e : out_[at(v)]) visit(e);
                    for (int e : in_[at(v)]) visit(e);
                }
                int best = -1;
                int bestSlack = std::numeric_limits<int>::max();
                for (int v : members) {
                    for (int e : out_[at(v)])
                        if (!inTreeNode[at(head_[at(e)])] && slack(e) < bestSlack) best = e, bestSlack = slack(e);
                    for (int e : in_[at(v)])
                        if (!inTreeNode[at(tail_[at(e)])] && slack(e) < bestSlack) best = e, bestSlack = slack(e);
                }
                if (best < 0) break;
                const int shift = inTreeNode[at(tail_[at(best)])] ? bestSlack : -bestSlack;
                for (int v : members) rank_[at(v)] += shift;
                // Members are all expanded again: edges that just became tight are found.
                grown = 0;
            }
            roots_.push_back(static_cast<int>(start));
        }
    }

    // Postorder numbers (lim), the smallest number in each subtree (low) and
    // the tree edge to the parent, for the subtree of `root` numbered from `low`.
    void numberSubtree(int root, int rootParent, int low) {
        struct Frame {
            int node;
            std::size_t next;
        };
        std::vector<Frame> stack{{root, 0}};
        parent_[at(root)] = rootParent;
        std::vector<int> lowOf{low};
        int counter = low;
        while (!stack.empty()) {
            auto& frame = stack.back();
            const auto& adjacent = treeAdjacent_[at(frame.node)];
            if (frame.next < adjacent.size()) {
                const int e = adjacent[frame.next++];
                if (e == parent_[at(frame.node)]) continue;
                const int child = other(e, frame.node);
                parent_[at(child)] = e;
                stack.push_back({child, 0});
                lowOf.push_back(counter);
                continue;
            }
            const int v = frame.node;
            low_[at(v)] = lowOf.back();
            lim_[at(v)] = counter;
            nodeAtLim_[at(counter)] = v;
            ++counter;
            stack.pop_back();
            lowOf.pop_back();
        }
    }

    // Contribution of edge e at node v to the cut value of v's parent edge.
    int cutContribution(int e, int v, int direction) const {
        const int w = other(e, v);
        bool outside = !inSubtree(v, w);
        int value = outside ? weight_[at(e)] : (inTree_[at(e)] ? cut_[at(e)] : 0) - weight_[at(e)];
        int sign = direction > 0 ? (head_[at(e)] == v ? 1 : -1) : (tail_[at(e)] == v ? 1 : -1);
        if (outside) sign = -sign;
        return sign < 0 ? -value : value;
    }

    void computeCutValue(int v) {
        const int f = parent_[at(v)];
        const int direction = tail_[at(f)] == v ? 1 : -1;
        int sum = 0;
        for (int e : out_[at(v)]) sum += cutContribution(e, v, direction);
        for (int e : in_[at(v)]) sum += cutContribution(e, v, direction);
        cut_[at(f)] = sum;
    }

    void initialiseCutValues() {
        int low = 0;
        for (int root : roots_) {
            numberSubtree(root, -1, low);
            low = lim_[at(root)] + 1;
        }
        // Postorder: children before parents.
        for (std::size_t l = 0; l < n_; ++l) {
            const int v = nodeAtLim_[l];
            if (parent_[at(v)] >= 0) computeCutValue(v);
        }
    }

    // A tree edge with negative cut value: the most negative among the next
    // few found, searching on from where the last search stopped.
    int leaveEdge() {
        constexpr int kSearchSize = 30;
        int found = -1;
        int count = 0;
        const std::size_t size = treeEdges_.size();
        for (std::size_t step = 0; step < size; ++step) {
            const int e = treeEdges_[(searchStart_ + step) % size];
            if (cut_[at(e)] >= 0) continue;
            if (found < 0 || cut_[at(e)] < cut_[at(found)]) found = e;
            if (++count >= kSearchSize) {
                searchStart_ = (searchStart_ + step) % size;
                return found;
            }
        }
        return found;
    }

    // The non-tree edge of least slack that reconnects the two parts left
    // when `leaving` is removed, running in the same direction as it.
    int enterEdge(int leaving) const {
        const int tail = tail_[at(leaving)];
        const int head = head_[at(leaving)];
        const bool tailBelow = lim_[at(tail)] < lim_[at(head)];
        const int below = tailBelow ? tail : head;
        const int low = low_[at(below)];
        const int lim = lim_[at(below)];
        int best = -1;
        int bestSlack = std::numeric_limits<int>::max();
        for (int l = low; l <= lim; ++l) {
            const int v = nodeAtLim_[at(l)];
            // The part below holds the leaving edge's tail: look for edges into it.
            const auto& candidates = tailBelow ? in_[at(v)] : out_[at(v)];
            for (int e : candidates) {
                if (inTree_[at(e)]) continue;
                const int w = other(e, v);
                if (lim_[at(w)] >= low && lim_[at(w)] <= lim) continue;
                if (slack(e) < bestSlack) best = e, bestSlack = slack(e);
            }
        }
        return best;
    }

    int treeUpdate(int v, int w, int cutValue, bool direction) {
        while (!inSubtree(v, w)) {
            const int e = parent_[at(v)];
            const bool d = v == tail_[at(e)] ? direction : !direction;
            cut_[at(e)] += d ? cutValue : -cutValue;
            v = lim_[at(tail_[at(e)])] > lim_[at(head_[at(e)])] ? tail_[at(e)] : head_[at(e)];
        }
        return v;
    }

    void update(int leaving, int entering) {
        const int delta = slack(entering);
        if (delta > 0) {
            const int tail = tail_[at(leaving)];
            const int head = head_[at(leaving)];
            const int below = lim_[at(tail)] < lim_[at(head)] ? tail : head;
            const int shift = below == tail ? -delta : delta;
            for (int l = low_[at(below)]; l <= lim_[at(below)]; ++l) rank_[at(nodeAtLim_[at(l)])] += shift;
        }
        const int cutValue = cut_[at(leaving)];
        const int lca = treeUpdate(tail_[at(entering)], head_[at(entering)], cutValue, true);
        treeUpdate(head_[at(entering)], tail_[at(entering)], cutValue, false);
        cut_[at(entering)] = -cutValue;
        cut_[at(leaving)] = 0;
        // Exchange the two edges in the tree.
        inTree_[at(leaving)] = false;
        removeFromAdjacency(tail_[at(leaving)], leaving);
        removeFromAdjacency(head_[at(leaving)], leaving);
        const int index = treeIndex_[at(leaving)];
        treeIndex_[at(leaving)] = -1;
        treeEdges_[at(index)] = entering;
        treeIndex_[at(entering)] = index;
        inTree_[at(entering)] = true;
        treeAdjacent_[at(tail_[at(entering)])].push_back(entering);
        treeAdjacent_[at(head_[at(entering)])].push_back(entering);
        numberSubtree(lca, parent_[at(lca)], low_[at(lca)]);
    }

    // Each connected part starts at layer 0.
    void normalise() {
        for (int root : roots_) {
            int lowest = std::numeric_limits<int>::max();
            for (int l = low_[at(root)]; l <= lim_[at(root)]; ++l)
                lowest = std::min(lowest, rank_[at(nodeAtLim_[at(l)])]);
            for (int l = low_[at(root)]; l <= lim_[at(root)]; ++l) rank_[at(nodeAtLim_[at(l)])] -= lowest;
        }
    }

    std::size_t n_;
    std::vector<int> tail_, head_, weight_;
    std::vector<std::vector<int>> out_, in_;
    std::vector<int> rank_;
    std::vector<bool> inTree_;
    std::vector<int> treeIndex_;
    std::vector<int> treeEdges_;
    std::vector<int> cut_;
    std::vector<std::vector<int>> treeAdjacent_;
    std::vector<int> parent_, low_, lim_, nodeAtLim_;
    std::vector<int> roots_;
    std::size_t searchStart_ = 0;
};

}  // namespace

std::vector<int> assignLayers(int nodeCount, const std::vector<LayoutEdge>& edges) {
    return NetworkSimplex(nodeCount, edges).run();
}

}  // namespace quillory::layered
