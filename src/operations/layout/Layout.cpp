/*
 * Repositions chosen nodes of a document by translating them into an index-based graph, running
 * the layered pipeline on it and writing the resulting corners back into a copy. The list of
 * selected indices ties the steps together: entry k in that list is node k in the graph's sizes,
 * edges and groups, and corner k in the result. The input document is only read, and changed
 * records are replaced rather than edited, since the copy shares them with it through pointers.
 */
#include "operations/layout/Layout.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "operations/layout/LayeredLayout.h"

namespace quillory {

namespace {

constexpr double kDefaultNodeSpacing = 60;
constexpr double kDefaultLayerSpacing = 100;

// Indices of the selected nodes, in document order.
std::vector<std::size_t> selectNodes(const Document& document, const LayoutOptions& options) {
    std::vector<std::size_t> selected;
    if (!options.nodeIds) {
        selected.resize(document.nodes.size());
        for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = i;
        return selected;
    }
    std::unordered_set<std::string_view> present;
    for (const auto& node : document.nodes) present.insert(node->id);
    std::unordered_set<std::string_view> wanted;
    std::string missing;
    // Missing IDs are gathered before throwing, so one error names them all in request order.
    // Requesting a, x, x where only a exists reports x once, because the second insert finds it
    // already there.
    for (const auto& id : *options.nodeIds) {
        const bool firstMention = wanted.insert(id).second;
        if (firstMention && !present.contains(id)) {
            if (!missing.empty()) missing += ", ";
            missing += id;
        }
    }
    if (!missing.empty()) throw LayoutError("Layout node IDs not found: " + missing);
    // Walking the document rather than the request gives document order, whatever order the IDs
    // came in.
    for (std::size_t i = 0; i < document.nodes.size(); ++i)
        if (wanted.contains(document.nodes[i]->id)) selected.push_back(i);
    return selected;
}

}  // namespace

Document layoutDocument(const Document& document, const LayoutOptions& options) {
    const auto selected = selectNodes(document, options);
    Document result = document;
    // Has to come before the origin is read below, as front() on an empty vector is undefined.
    if (selected.empty()) return result;

    layered::LayoutGraph graph;
    std::unordered_map<std::string_view, int> layoutIndex;
    // Becomes the smallest x and the smallest y of the selection, taken separately: nodes at (300,
    // 80) and (120, 200) give (120, 80). A corner of (0, 100) then lands at (120, 180), which
    // keeps the drawing where the nodes were.
    Point origin = document.nodes[selected.front()]->position;
    for (std::size_t i : selected) {
        const auto& node = *document.nodes[i];
        // Should a document ever repeat an ID, edges attach to its first node.
        layoutIndex.emplace(node.id, static_cast<int>(graph.nodeSizes.size()));
        graph.nodeSizes.push_back(node.size);
        origin.x = std::min(origin.x, node.position.x);
        origin.y = std::min(origin.y, node.position.y);
    }
    for (const auto& edge : document.edges) {
        if (!edge->sourceNodeId || !edge->targetNodeId) continue;
        const auto source = layoutIndex.find(*edge->sourceNodeId);
        const auto target = layoutIndex.find(*edge->targetNodeId);
        // An edge with an end outside the selection has no graph index and takes no part in the
        // layout.
        if (source == layoutIndex.end() || target == layoutIndex.end()) continue;
        graph.edges.push_back({source->second, target->second});
    }

    // A node in several groups follows the first that lists it.
    std::unordered_map<std::string_view, int> groupOfNode;
    for (std::size_t g = 0; g < document.groups.size(); ++g)
        for (const auto& id : document.groups[g]->nodeIds) groupOfNode.emplace(id, static_cast<int>(g));
    std::vector<int> groupOf;
    bool grouped = false;
    for (std::size_t i : selected) {
        const auto found = groupOfNode.find(document.nodes[i]->id);
        groupOf.push_back(found == groupOfNode.end() ? -1 : found->second);
        grouped = grouped || found != groupOfNode.end();
    }
    if (grouped) graph.groupOf = std::move(groupOf);

    const layered::LayoutSettings settings{options.direction, options.nodeSpacing.value_or(kDefaultNodeSpacing),
                                           options.layerSpacing.value_or(kDefaultLayerSpacing)};
    const auto corners = layered::layoutGraph(graph, settings);
    for (std::size_t k = 0; k < selected.size(); ++k) {
        auto& pointer = result.nodes[selected[k]];
        const Point position{origin.x + corners[k].x, origin.y + corners[k].y};
        // Nodes that stay put keep their record, so revisions keep sharing it.
        if (position == pointer->position) continue;
        auto moved = std::make_shared<DiagramNode>(*pointer);
        moved->position = position;
        pointer = std::move(moved);
    }
    // Bends kept at their old canvas places would drag a connector between
    // two moved nodes round where they used to be: the connector is routed
    // afresh instead.
    for (auto& pointer : result.edges) {
        const DiagramEdge& edge = *pointer;
        if (!edge.controlPoints || edge.controlPoints->empty() || !edge.sourceNodeId || !edge.targetNodeId) continue;
        // A connector with only one end among the laid-out nodes keeps its bends.
        if (!layoutIndex.contains(*edge.sourceNodeId) || !layoutIndex.contains(*edge.targetNodeId)) continue;
        auto cleared = std::make_shared<DiagramEdge>(edge);
        cleared->controlPoints.reset();
        pointer = std::move(cleared);
    }
    return result;
}

}  // namespace quillory
