#pragma once

// The drawings the routing benchmark measures: generated forests,
// flowcharts with loop-backs, state machines and tiered service diagrams
// with groups, laid out automatically in either direction, with label
// chips of the size the canvas gives short labels.

#include <chrono>
#include <string>
#include <vector>

#include "bench/operations/layout/SampleGraphs.h"
#include "operations/layout/Layout.h"
#include "routing/DocumentRouting.h"

namespace quillory::bench {

// A 12-unit label: about 6.6 units a character, 7 of padding each side, 4 above and below.
inline Size labelChip(const std::string& text) { return {6.6 * static_cast<double>(text.size()) + 14, 23}; }

// Tiers of services from clients to stores, each tier a group; calls go
// mostly to the next tier, sometimes one further, a few within a tier.
inline std::pair<SampleGraph, std::vector<std::vector<std::string>>> tieredGraph(int nodeCount, std::uint32_t seed) {
    PythonRandom random(seed);
    const int tiers = nodeCount < 40 ? 4 : nodeCount < 300 ? 5 : 6;
    std::vector<std::vector<std::string>> members(static_cast<std::size_t>(tiers));
    std::vector<std::string> ids;
    std::vector<int> tierOf;
    for (int i = 0; i < nodeCount; ++i) {
        // The client and store tiers hold fewer nodes than the inner ones.
        const double roll = random.uniform();
        const int tier = roll < 0.12 ? 0 : roll > 0.9 ? tiers - 1 : 1 + random.below(tiers - 2);
        ids.push_back(detail::numberedId("svc", static_cast<std::size_t>(i)));
        members[static_cast<std::size_t>(tier)].push_back(ids.back());
        tierOf.push_back(tier);
    }
    detail::Pairs pairs;
    for (int i = 0; i < nodeCount; ++i) {
        const int tier = tierOf[static_cast<std::size_t>(i)];
        const int calls = random.between(1, 3);
        for (int k = 0; k < calls; ++k) {
            const double roll = random.uniform();
            int to = tier + 1;
            if (roll < 0.15) to = tier + 2;
            if (roll > 0.92) to = tier;
            if (to >= tiers) continue;
            const auto& pool = members[static_cast<std::size_t>(to)];
            if (pool.empty()) continue;
            const std::string& target = pool[static_cast<std::size_t>(random.below(static_cast<int>(pool.size())))];
            if (target == ids[static_cast<std::size_t>(i)]) continue;
            pairs.emplace_back(ids[static_cast<std::size_t>(i)], target);
        }
    }
    SampleGraph graph{"tiers" + std::to_string(nodeCount) + "_s" + std::to_string(seed),
                      "tiered services with groups, seed " + std::to_string(seed), detail::sized(random, ids),
                      detail::edgesFrom(pairs)};
    return {graph, members};
}

struct RoutingCase {
    std::string name;
    LayoutDirection direction = LayoutDirection::Right;
    Document document;
};

// Laid out, with labels on some connectors.
inline RoutingCase layoutCase(const std::string& family, int size, LayoutDirection direction) {
    SampleGraph graph;
    std::vector<std::vector<std::string>> groups;
    const auto seed = static_cast<std::uint32_t>(size * 7 + 3);
    if (family == "forest") graph = forestGraph(size, seed);
    if (family == "flowchart") graph = flowchartGraph(size, seed);
    if (family == "states") graph = stateMachineGraph(size, seed);
    if (family == "tiers") std::tie(graph, groups) = tieredGraph(size, seed);
    Document document = toDocument(graph);
    for (std::size_t e = 0; e < document.edges.size(); ++e) {
        auto edge = std::make_shared<DiagramEdge>(*document.edges[e]);
        if (family == "states") edge->label = "event " + std::to_string(e);
        if (family == "flowchart" && e % 3 == 0) edge->label = e % 2 == 0 ? "yes" : "no";
        if (family == "tiers" && e % 4 == 0) edge->label = "calls";
        document.edges[e] = std::move(edge);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) continue;
        auto group = std::make_shared<DiagramGroup>();
        group->id = "tier" + std::to_string(g);
        group->label = "Tier " + std::to_string(g);
        group->nodeIds = groups[g];
        document.groups.push_back(std::move(group));
    }
    LayoutOptions options;
    options.direction = direction;
    RoutingCase result{family + std::to_string(size), direction, layoutDocument(document, options)};
    return result;
}

inline routing::DocumentRouting routingOf(const Document& document) {
    return routing::routingInput(document, [](const DiagramEdge& edge) { return labelChip(*edge.label); });
}

inline const std::vector<std::string>& families() {
    static const std::vector<std::string> names{"forest", "flowchart", "states", "tiers"};
    return names;
}

inline const std::vector<int>& sizes() {
    static const std::vector<int> values{15, 30, 60, 120, 200, 1000};
    return values;
}

}  // namespace quillory::bench
