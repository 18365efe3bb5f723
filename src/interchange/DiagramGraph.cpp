/*
 * Turns a position-free graph into a validated, laid-out document, and a document back into such a
 * graph. On the way in, factories check each node and edge, then a JSON round trip through
 * validateDocument checks the whole, and only then does layoutDocument place the boxes, with
 * mirror flipping the result for Up and Left. Refusals by the document model leave as
 * DiagramSyntaxError. On the way out, positions survive only as the flow direction estimated from
 * the edges.
 */
#include "interchange/DiagramGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unordered_map>

#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "operations/layout/Layout.h"

namespace quillory {

namespace {

std::string located(SourceLocation where, const std::string& message) {
    return "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) + ": " + message;
}

// Runs a record factory; a refusal becomes a syntax error at `where`.
template <typename Make>
auto atSource(SourceLocation where, Make make) {
    // Only DiagramValidationError is translated; any other exception passes through unchanged.
    try {
        return make();
    } catch (const DiagramValidationError& error) {
        throw DiagramSyntaxError(where, error.message());
    }
}

// Mirrors the laid-out boxes across the middle of their bounds, along x or y.
void mirror(Document& document, bool horizontally) {
    // Needs at least one node: with an empty list the bounds stay at plus and minus infinity.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const NodePtr& node : document.nodes) {
        const double start = horizontally ? node->position.x : node->position.y;
        const double extent = horizontally ? node->size.width : node->size.height;
        low = std::min(low, start);
        high = std::max(high, start + extent);
    }
    for (NodePtr& node : document.nodes) {
        // Nodes are shared as const records, so each is copied and the pointer replaced; other
        // holders of the old node see no change.
        auto moved = std::make_shared<DiagramNode>(*node);
        if (horizontally) {
            // The box's far edge takes the place of its near edge. With boxes at x 0, width 100,
            // and x 150, width 50, low is 0 and high is 200, so they move to 100 and 0.
            moved->position.x = low + high - node->position.x - node->size.width;
        } else {
            moved->position.y = low + high - node->position.y - node->size.height;
        }
        node = std::move(moved);
    }
}

}  // namespace

// The base class gets the located text for what(), while reason_ keeps the bare message for
// callers that show the location their own way.
DiagramSyntaxError::DiagramSyntaxError(SourceLocation where, const std::string& message)
    : std::runtime_error(located(where, message)), where_(where), reason_(message) {}

// The match is exact and case-sensitive: "down" gives nothing.
std::optional<FlowDirection> parseFlowDirection(std::string_view text) {
    if (text == "DOWN") return FlowDirection::Down;
    if (text == "UP") return FlowDirection::Up;
    if (text == "RIGHT") return FlowDirection::Right;
    if (text == "LEFT") return FlowDirection::Left;
    return std::nullopt;
}

std::string_view toString(FlowDirection direction) {
    switch (direction) {
        case FlowDirection::Down: return "DOWN";
        case FlowDirection::Up: return "UP";
        case FlowDirection::Right: return "RIGHT";
        case FlowDirection::Left: return "LEFT";
    }
    // Reached only by a value outside the enum.
    return "DOWN";
}

Document importedDocument(const DiagramGraph& graph, const NewDocumentFields& fields,
                          std::optional<FlowDirection> direction, std::optional<std::string> timestamp) {
    Document document = newDocument(fields, std::move(timestamp));
    document.nodes.reserve(graph.nodes.size());
    for (const GraphNode& node : graph.nodes) {
        NewNodeFields made;
        made.id = node.id;
        made.label = node.label;
        made.type = node.type;
        made.style = node.style;
        document.nodes.push_back(
            std::make_shared<const DiagramNode>(atSource(node.where, [&] { return newNode(made); })));
    }
    document.edges.reserve(graph.edges.size());
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const GraphEdge& edge = graph.edges[i];
        NewEdgeFields made;
        made.id = std::to_string(i + 1).insert(0, 1, 'e');
        made.sourceNodeId = edge.source;
        made.targetNodeId = edge.target;
        made.label = edge.label;
        made.direction = edge.direction;
        made.style = edge.style;
        document.edges.push_back(
            std::make_shared<const DiagramEdge>(atSource(edge.where, [&] { return newEdge(made); })));
    }
    for (const GraphGroup& group : graph.groups) {
        // Groups pass through no factory here, so their fields are first checked by
        // validateDocument below.
        DiagramGroup made{group.id, group.label, group.nodeIds, group.style};
        document.groups.push_back(std::make_shared<const DiagramGroup>(std::move(made)));
    }
    // What the factories cannot see: ids used twice, edges to nodes that
    // are not there.
    try {
        document = validateDocument(toJson(document));
    } catch (const DiagramValidationError& error) {
        throw DiagramSyntaxError(SourceLocation{}, error.message());
    }
    // Must come before the layout steps: mirror has no bounds to work with when there are no
    // nodes.
    if (document.nodes.empty()) return document;

    const FlowDirection flow = direction.value_or(graph.direction);
    LayoutOptions options;
    options.direction =
        flow == FlowDirection::Right || flow == FlowDirection::Left ? LayoutDirection::Right : LayoutDirection::Down;
    document = layoutDocument(document, options);
    if (flow == FlowDirection::Left) mirror(document, true);
    if (flow == FlowDirection::Up) mirror(document, false);
    return document;
}

ExportedGraph graphOfDocument(const Document& document) {
    ExportedGraph out;
    DiagramGraph& graph = out.graph;
    std::unordered_map<std::string, const DiagramNode*> nodes;
    for (const NodePtr& node : document.nodes) {
        graph.nodes.push_back(GraphNode{node->id, node->label, node->type, node->style, {}});
        // Raw pointers are enough, since the document keeps its nodes alive for the whole call.
        nodes.emplace(node->id, node.get());
    }
    // The direction is the sign of the larger of the summed moves along
    // each axis from source centre to target centre.
    double alongX = 0;
    double alongY = 0;
    for (const EdgePtr& edge : document.edges) {
        // An edge with either end free is reported by id and has no say in the direction.
        if (!edge->sourceNodeId || !edge->targetNodeId) {
            out.omittedEdgeIds.push_back(edge->id);
            continue;
        }
        graph.edges.push_back(
            GraphEdge{*edge->sourceNodeId, *edge->targetNodeId, edge->label, edge->direction, edge->style, {}});
        // at() throws std::out_of_range if an edge names a node the document lacks, so the
        // document must be consistent.
        const DiagramNode* source = nodes.at(*edge->sourceNodeId);
        const DiagramNode* target = nodes.at(*edge->targetNodeId);
        alongX += (target->position.x + target->size.width / 2) - (source->position.x + source->size.width / 2);
        alongY += (target->position.y + target->size.height / 2) - (source->position.y + source->size.height / 2);
    }
    // Strictly greater, so a tie goes to the vertical axis and a document without edges, 0 against
    // 0, gives Down. Moves of (200, 0) and (-50, 100) sum to 150 against 100, so the flow is
    // Right.
    if (std::abs(alongX) > std::abs(alongY)) {
        graph.direction = alongX > 0 ? FlowDirection::Right : FlowDirection::Left;
    } else {
        graph.direction = alongY >= 0 ? FlowDirection::Down : FlowDirection::Up;
    }
    for (const GroupPtr& group : document.groups) {
        graph.groups.push_back(GraphGroup{group->id, group->label, group->nodeIds, group->style, {}});
    }
    return out;
}

}  // namespace quillory
