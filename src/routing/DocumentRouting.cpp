/*
 * Turns a stored document into the router's input. Nodes are copied in document order and indexed
 * by id first, because the edges name their ends by id. Each edge that can be drawn then becomes a
 * connector, with its position in the document recorded beside it, so a route can be traced back
 * to its edge.
 */
#include "routing/DocumentRouting.h"

#include <string_view>
#include <unordered_map>

namespace quillory::routing {

// Drops at most one suffix and then compares exactly: "left-source" gives Left, "Left" gives
// nothing.
std::optional<Side> readStoredSide(const std::string& stored) {
    std::string_view side = stored;
    for (const std::string_view suffix : {std::string_view("-source"), std::string_view("-target")})
        if (side.size() >= suffix.size() && side.substr(side.size() - suffix.size()) == suffix) {
            side.remove_suffix(suffix.size());
            break;
        }
    if (side == "top") return Side::Top;
    if (side == "right") return Side::Right;
    if (side == "bottom") return Side::Bottom;
    if (side == "left") return Side::Left;
    return std::nullopt;
}

DocumentRouting routingInput(const Document& document,
                             const std::function<std::optional<Size>(const DiagramEdge&)>& labelSize) {
    DocumentRouting result;
    std::unordered_map<std::string_view, std::size_t> nodeIndex;
    for (const NodePtr& node : document.nodes) {
        // A repeated id keeps its first index, yet the later node still adds a box, so indices
        // match those of document.nodes.
        nodeIndex.emplace(node->id, result.input.nodes.size());
        result.input.nodes.push_back({node->position, node->size});
    }
    for (std::size_t e = 0; e < document.edges.size(); ++e) {
        const DiagramEdge& edge = *document.edges[e];
        RouteConnector connector;
        bool drawable = true;
        // An id wins over a point: when the id names no node, the edge is dropped even if a point
        // is stored.
        const auto readEnd = [&](const std::optional<std::string>& nodeId, const std::optional<Point>& point,
                                 const std::optional<std::string>& handle, RouteEnd& end) {
            const auto found = nodeId ? nodeIndex.find(*nodeId) : nodeIndex.end();
            if (found != nodeIndex.end()) {
                end.node = found->second;
                if (handle) {
                    end.storedSide = readStoredSide(*handle);
                    if (!end.storedSide) drawable = false;
                }
            } else if (point && !nodeId) {
                end.point = *point;
            } else {
                drawable = false;
            }
        };
        readEnd(edge.sourceNodeId, edge.sourcePoint, edge.sourceHandle, connector.source);
        readEnd(edge.targetNodeId, edge.targetPoint, edge.targetHandle, connector.target);
        // Skipping before both pushes keeps the two lists in step: if edge 1 of 0, 1, 2 cannot be
        // drawn, edgeIndex is {0, 2}.
        if (!drawable) continue;
        connector.lineType = edge.lineType;
        if (edge.controlPoints) connector.controlPoints = *edge.controlPoints;
        if (labelSize && edge.label && !edge.label->empty()) connector.labelSize = labelSize(edge);
        result.input.connectors.push_back(std::move(connector));
        result.edgeIndex.push_back(e);
    }
    return result;
}

}  // namespace quillory::routing
