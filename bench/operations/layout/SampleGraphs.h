#pragma once

// Seeded graphs for measuring and testing the layered layout: the fixed
// reference set (chains, an architecture diagram, a tree, random DAGs and
// digraphs) and the kinds people draw most often (forests such as org
// charts, flowcharts, state machines). Everything comes from one random
// source, a Mersenne Twister seeded and drawn from exactly as in Python's
// `random` module, so every graph is the same on every machine and the
// reference set matches the files a Python script with the same seeds wrote.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/Document.h"

namespace quillory::bench {

// MT19937 with Python's seeding from an integer and its ways of drawing.
class PythonRandom {
public:
    explicit PythonRandom(std::uint32_t seed) {
        // init_by_array with the one 32-bit word of the seed.
        seedState(19650218U);
        std::size_t i = 1;
        for (std::size_t k = kSize; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525U)) + seed;
            if (++i >= kSize) state_[0] = state_[kSize - 1], i = 1;
        }
        for (std::size_t k = kSize - 1; k > 0; --k) {
            state_[i] =
                (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941U)) - static_cast<std::uint32_t>(i);
            if (++i >= kSize) state_[0] = state_[kSize - 1], i = 1;
        }
        state_[0] = 0x80000000U;
    }

    std::uint32_t next32() {
        if (index_ >= kSize) twist();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680U;
        y ^= (y << 15) & 0xefc60000U;
        y ^= y >> 18;
        return y;
    }

    // random.random(): 53 random bits in [0, 1).
    double uniform() {
        const std::uint32_t a = next32() >> 5;
        const std::uint32_t b = next32() >> 6;
        return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
    }

    // random.randrange(n) for 0 < n < 2^32: rejection on the bit length of n.
    int below(int n) {
        const auto limit = static_cast<std::uint32_t>(n);
        int bits = 0;
        while (bits < 32 && (limit >> bits) != 0) ++bits;
        std::uint32_t r = next32() >> (32 - bits);
        while (r >= limit) r = next32() >> (32 - bits);
        return static_cast<int>(r);
    }

    // random.randint(low, high), both ends included.
    int between(int low, int high) { return low + below(high - low + 1); }

    // random.shuffle.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i-- > 1;)
            std::swap(items[i], items[static_cast<std::size_t>(below(static_cast<int>(i) + 1))]);
    }

private:
    static constexpr std::size_t kSize = 624;

    void seedState(std::uint32_t s) {
        state_[0] = s;
        for (std::size_t i = 1; i < kSize; ++i)
            state_[i] = 1812433253U * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        index_ = kSize;
    }

    void twist() {
        for (std::size_t i = 0; i < kSize; ++i) {
            const std::uint32_t y = (state_[i] & 0x80000000U) | (state_[(i + 1) % kSize] & 0x7fffffffU);
            state_[i] = state_[(i + 397) % kSize] ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
        }
        index_ = 0;
    }

    std::array<std::uint32_t, kSize> state_{};
    std::size_t index_ = kSize;
};

struct SampleNode {
    std::string id;
    double width = 180;
    double height = 90;
};

struct SampleEdge {
    std::string id;
    std::string source;
    std::string target;
};

// Node and edge lists in document order.
struct SampleGraph {
    std::string name;
    std::string note;
    std::vector<SampleNode> nodes;
    std::vector<SampleEdge> edges;
};

namespace detail {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// About `oddShare` of the nodes get one of a few other common sizes.
inline std::vector<SampleNode> sized(PythonRandom& random, const std::vector<std::string>& ids,
                                     double oddShare = 0.15) {
    static constexpr std::array<std::pair<double, double>, 5> kOddSizes{
        {{120, 60}, {240, 90}, {180, 140}, {300, 120}, {100, 100}}};
    std::vector<SampleNode> nodes;
    for (const auto& id : ids) {
        SampleNode node{id};
        if (random.uniform() < oddShare) {
            const auto& [w, h] = kOddSizes[static_cast<std::size_t>(random.below(kOddSizes.size()))];
            node.width = w;
            node.height = h;
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Prefix and number; appended rather than added, which g++ 12 warns about
// falsely (-Wrestrict) once inlined.
inline std::string numberedId(std::string_view prefix, std::size_t number) {
    std::string id(prefix);
    id += std::to_string(number);
    return id;
}

inline std::vector<SampleEdge> edgesFrom(const Pairs& pairs) {
    std::vector<SampleEdge> edges;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        edges.push_back({numberedId("e", i), pairs[i].first, pairs[i].second});
    return edges;
}

inline std::vector<std::string> numbered(std::string_view prefix, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back(numberedId(prefix, static_cast<std::size_t>(i)));
    return ids;
}

inline SampleGraph chain3() {
    SampleGraph g{"chain3", "3-node chain", {{"a"}, {"b"}, {"c"}}, {}};
    g.edges = edgesFrom({{"a", "b"}, {"b", "c"}});
    return g;
}

inline SampleGraph arch30() {
    const std::vector<std::vector<std::string>> tiers{
        {"web", "ios", "android", "partner", "admin"},
        {"cdn", "gateway", "lb"},
        {"auth", "users", "orders", "catalog", "payments", "search", "notify", "inventory", "shipping", "analytics"},
        {"kafka", "redis", "jobq", "blob", "index"},
        {"mailer", "reporter", "etl"},
        {"users_db", "orders_db", "catalog_db", "warehouse"},
    };
    SampleGraph g{"arch30", "30-node client/service/db DAG with fan-in and fan-out", {}, {}};
    for (const auto& tier : tiers) {
        for (const auto& id : tier) {
            SampleNode node{id};
            if (id == "gateway") node.width = 240, node.height = 90;
            if (id == "kafka") node.width = 300, node.height = 120;
            if (id == "lb" || id == "redis") node.width = 120, node.height = 60;
            if (id.ends_with("_db") || id == "warehouse") node.width = 140, node.height = 100;
            g.nodes.push_back(node);
        }
    }
    Pairs pairs;
    for (const char* client : {"web", "ios", "android", "partner", "admin"}) pairs.emplace_back(client, "gateway");
    pairs.insert(pairs.end(), {{"web", "cdn"}, {"ios", "cdn"}, {"cdn", "blob"}, {"gateway", "lb"}});
    for (const char* service : {"auth", "users", "orders", "catalog", "payments", "search", "inventory", "shipping"})
        pairs.emplace_back("lb", service);
    pairs.insert(pairs.end(), {{"admin", "analytics"}, {"gateway", "auth"}});
    pairs.insert(pairs.end(), {{"auth", "redis"},
                               {"auth", "users_db"},
                               {"users", "users_db"},
                               {"users", "redis"},
                               {"orders", "orders_db"},
                               {"orders", "kafka"},
                               {"orders", "payments"},
                               {"orders", "inventory"},
                               {"catalog", "catalog_db"},
                               {"catalog", "index"},
                               {"catalog", "blob"},
                               {"payments", "kafka"},
                               {"payments", "orders_db"},
                               {"search", "index"},
                               {"search", "redis"},
                               {"notify", "jobq"},
                               {"inventory", "catalog_db"},
                               {"inventory", "kafka"},
                               {"shipping", "kafka"},
                               {"shipping", "orders_db"},
                               {"analytics", "warehouse"},
                               {"kafka", "notify"},
                               {"kafka", "etl"},
                               {"kafka", "analytics"},
                               {"jobq", "mailer"},
                               {"jobq", "reporter"},
                               {"etl", "warehouse"},
                               {"reporter", "warehouse"},
                               {"etl", "index"},
                               {"mailer", "blob"}});
    g.edges = edgesFrom(pairs);
    return g;
}

inline SampleGraph tree127() {
    PythonRandom random(127);
    const auto ids = numbered("t", 127);
    Pairs pairs;
    for (int i = 0; i < 127; ++i)
        for (int child : {2 * i + 1, 2 * i + 2})
            if (child < 127) pairs.emplace_back(ids[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(child)]);
    return {"tree127", "complete binary tree, depth 6, BFS order", sized(random, ids), edgesFrom(pairs)};
}

// m distinct pairs drawn uniformly; for a DAG each pair runs from the earlier
// node to the later, so the node list is a topological order.
inline SampleGraph randomPairs(const std::string& name, int n, int m, std::uint32_t seed, bool acyclic) {
    PythonRandom random(seed);
    const auto ids = numbered("n", n);
    std::set<std::pair<int, int>> seen;
    Pairs pairs;
    while (static_cast<int>(pairs.size()) < m) {
        int i = random.below(n);
        int j = random.below(n);
        if (i == j) continue;
        if (acyclic) std::tie(i, j) = std::pair{std::min(i, j), std::max(i, j)};
        if (!seen.insert({i, j}).second) continue;
        pairs.emplace_back(ids[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(j)]);
    }
    const std::string note = acyclic ? "uniform random DAG, seed " + std::to_string(seed)
                                     : "uniform random digraph with cycles, seed " + std::to_string(seed);
    return {name, note, sized(random, ids), edgesFrom(pairs)};
}

inline SampleGraph loopsParallel() {
    SampleGraph g{"loops_parallel", "self-loops, parallel edges, 2-cycle, feedback edge", {}, {}};
    for (const auto& id : numbered("s", 10)) g.nodes.push_back({id});
    g.nodes[5].height = 140;
    g.edges =
        edgesFrom({{"s0", "s1"}, {"s0", "s1"}, {"s0", "s1"}, {"s1", "s1"}, {"s1", "s2"}, {"s2", "s3"}, {"s3", "s3"},
                   {"s3", "s4"}, {"s4", "s0"}, {"s2", "s5"}, {"s2", "s5"}, {"s5", "s6"}, {"s6", "s5"}, {"s6", "s7"},
                   {"s7", "s7"}, {"s7", "s8"}, {"s2", "s8"}, {"s2", "s8"}, {"s8", "s9"}, {"s9", "s9"}, {"s0", "s9"}});
    return g;
}

inline SampleGraph components() {
    PythonRandom random(5);
    std::vector<std::string> ids;
    Pairs pairs;
    auto add = [&](std::string_view prefix, int count) {
        auto added = numbered(prefix, count);
        ids.insert(ids.end(), added.begin(), added.end());
        return added;
    };
    const auto c = add("chain", 5);
    for (std::size_t i = 0; i < 4; ++i) pairs.emplace_back(c[i], c[i + 1]);
    const auto t = add("tree", 7);
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t child : {2 * i + 1, 2 * i + 2})
            if (child < 7) pairs.emplace_back(t[i], t[child]);
    const auto d = add("dia", 4);
    pairs.insert(pairs.end(), {{d[0], d[1]}, {d[0], d[2]}, {d[1], d[3]}, {d[2], d[3]}});
    const auto r = add("ring", 3);
    pairs.insert(pairs.end(), {{r[0], r[1]}, {r[1], r[2]}, {r[2], r[0]}});
    const auto p = add("pair", 2);
    pairs.emplace_back(p[0], p[1]);
    add("solo", 4);
    return {"components", "6 components incl. 4 isolated nodes", sized(random, ids, 0.3), edgesFrom(pairs)};
}

}  // namespace detail

// The fixed reference set, in the order of the reference table's graph list.
inline std::vector<SampleGraph> referenceGraphs() {
    return {
        detail::chain3(),
        detail::arch30(),
        detail::tree127(),
        detail::loopsParallel(),
        detail::components(),
        detail::randomPairs("dag100_200", 100, 200, 100, true),
        detail::randomPairs("dag300_900", 300, 900, 300, true),
        detail::randomPairs("dag1000_2000", 1000, 2000, 1000, true),
        detail::randomPairs("cyc200_400", 200, 400, 200, false),
        detail::randomPairs("cyc1000_5000", 1000, 5000, 5000, false),
    };
}

inline SampleGraph referenceGraph(std::string_view name) {
    for (auto& graph : referenceGraphs())
        if (graph.name == name) return graph;
    throw std::invalid_argument("no reference graph " + std::string(name));
}

// A forest like an org chart or a file tree: every node has at most one
// parent; about one node in `rootEvery` starts a new tree. Parents are taken
// now from anywhere earlier (wide trees), now from the last few nodes (deep
// ones). Nodes and edges are listed in a random order, as when a chart is
// assembled from several sources.
inline SampleGraph forestGraph(int nodeCount, std::uint32_t seed, int rootEvery = 40) {
    PythonRandom random(seed);
    auto ids = detail::numbered("p", nodeCount);
    detail::Pairs pairs;
    for (int i = 1; i < nodeCount; ++i) {
        if (random.below(rootEvery) == 0) continue;
        const int parent = random.uniform() < 0.5 ? random.below(i) : std::max(0, i - 1 - random.below(8));
        pairs.emplace_back(ids[static_cast<std::size_t>(parent)], ids[static_cast<std::size_t>(i)]);
    }
    auto nodes = detail::sized(random, ids);
    random.shuffle(nodes);
    random.shuffle(pairs);
    return {"forest" + std::to_string(nodeCount) + "_s" + std::to_string(seed),
            "forest in random order, seed " + std::to_string(seed), std::move(nodes), detail::edgesFrom(pairs)};
}

// A flowchart as people draw one: a main chain of steps in document order;
// decisions whose other branch skips a few steps ahead, sometimes through a
// short side path of its own; and loop-backs to an earlier step.
inline SampleGraph flowchartGraph(int steps, std::uint32_t seed) {
    PythonRandom random(seed);
    std::vector<std::string> ids = detail::numbered("s", steps);
    detail::Pairs pairs;
    std::size_t sidePaths = 0;
    for (int i = 0; i + 1 < steps; ++i) {
        const auto& from = ids[static_cast<std::size_t>(i)];
        pairs.emplace_back(from, ids[static_cast<std::size_t>(i + 1)]);
        const double roll = random.uniform();
        if (roll < 0.15 && i + 3 < steps) {
            const int to = std::min(steps - 1, i + random.between(2, 6));
            pairs.emplace_back(from, ids[static_cast<std::size_t>(to)]);
        } else if (roll < 0.25 && i + 3 < steps) {
            // A side path of one to three steps that rejoins further on.
            const int length = random.between(1, 3);
            const int to = std::min(steps - 1, i + random.between(2, 5));
            std::string previous = from;
            for (int k = 0; k < length; ++k) {
                const std::string side = detail::numberedId("b", sidePaths++);
                ids.push_back(side);
                pairs.emplace_back(previous, side);
                previous = side;
            }
            pairs.emplace_back(previous, ids[static_cast<std::size_t>(to)]);
        } else if (roll < 0.35 && i > 1) {
            const int to = std::max(0, i - random.between(1, 8));
            pairs.emplace_back(from, ids[static_cast<std::size_t>(to)]);
        }
    }
    return {"flow" + std::to_string(steps) + "_s" + std::to_string(seed),
            "flowchart with skips, side paths and loop-backs, seed " + std::to_string(seed), detail::sized(random, ids),
            detail::edgesFrom(pairs)};
}

// A state machine: states in document order, each with two to four
// transitions, mostly to nearby states and otherwise to any state, so the
// graph is dense and full of cycles.
inline SampleGraph stateMachineGraph(int states, std::uint32_t seed) {
    PythonRandom random(seed);
    const auto ids = detail::numbered("q", states);
    std::set<std::pair<int, int>> seen;
    detail::Pairs pairs;
    for (int i = 0; i < states; ++i) {
        const int transitions = random.between(2, 4);
        for (int k = 0; k < transitions; ++k) {
            const int to =
                random.uniform() < 0.6 ? std::clamp(i + random.between(-3, 3), 0, states - 1) : random.below(states);
            if (to == i || !seen.insert({i, to}).second) continue;
            pairs.emplace_back(ids[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(to)]);
        }
    }
    return {"states" + std::to_string(states) + "_s" + std::to_string(seed),
            "state machine, mostly local transitions, seed " + std::to_string(seed), detail::sized(random, ids),
            detail::edgesFrom(pairs)};
}

inline Document toDocument(const SampleGraph& graph) {
    Document document;
    for (const auto& n : graph.nodes) {
        auto node = std::make_shared<DiagramNode>();
        node->id = n.id;
        node->size = {n.width, n.height};
        document.nodes.push_back(std::move(node));
    }
    for (const auto& e : graph.edges) {
        auto edge = std::make_shared<DiagramEdge>();
        edge->id = e.id;
        edge->sourceNodeId = e.source;
        edge->targetNodeId = e.target;
        document.edges.push_back(std::move(edge));
    }
    return document;
}

// {"name", "note", "nodes": [{"id", "width", "height"}], "edges": [{"id",
// "source", "target"}]}, the form the scorer reads.
inline nlohmann::ordered_json toJson(const SampleGraph& graph) {
    nlohmann::ordered_json json;
    json["name"] = graph.name;
    json["note"] = graph.note;
    auto& nodes = json["nodes"] = nlohmann::ordered_json::array();
    for (const auto& n : graph.nodes) {
        nlohmann::ordered_json node;
        node["id"] = n.id;
        // Whole sizes are written as integers, as the reference files have them.
        auto number = [](double v) {
            return v == static_cast<double>(static_cast<long long>(v))
                       ? nlohmann::ordered_json(static_cast<long long>(v))
                       : nlohmann::ordered_json(v);
        };
        node["width"] = number(n.width);
        node["height"] = number(n.height);
        nodes.push_back(std::move(node));
    }
    auto& edges = json["edges"] = nlohmann::ordered_json::array();
    for (const auto& e : graph.edges) edges.push_back({{"id", e.id}, {"source", e.source}, {"target", e.target}});
    return json;
}

}  // namespace quillory::bench
