/*
 * Supplies benchmarks with connector geometry without painting a canvas. One function makes up a
 * document on a grid together with its geometry; the other takes a finished document and routes it
 * from its canvas scene. Both place the two ends on node sides, route between them and sample the
 * path, but only the first resamples to a fixed number of points. Both pair connector entries with
 * document edges by index, so the two lists must keep the same order. Only the edges of the
 * geometry are filled in here.
 */
#pragma once

// A large laid-out document and the geometry the canvas would draw for it:
// nodes on a grid, connectors routed as step paths between their chosen
// sides, every connector sampled with the full 401 points and labelled.

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/HandleSide.h"
#include "document/Document.h"
#include "export/PathSampling.h"
#include "export/RenderedGeometry.h"

namespace quillory::bench {

// Points at `intervals` equal steps along a polyline.
inline std::vector<Point> resample(const std::vector<Point>& line, std::size_t intervals) {
    // Running length of the line up to each point. For (0,0), (30,0), (30,10) it holds 0, 30, 40;
    // with 4 intervals the targets are 0, 10, 20, 30, 40, and target 20 falls two thirds along the
    // first segment, at (20,0). The line needs at least two points and the interval count must not
    // be zero.
    std::vector<double> at(line.size(), 0);
    for (std::size_t i = 1; i < line.size(); ++i) {
        at[i] = at[i - 1] + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    }
    std::vector<Point> points;
    std::size_t segment = 1;
    // Both ends are included, so the result has one point more than there are intervals.
    for (std::size_t k = 0; k <= intervals; ++k) {
        const double target = at.back() * static_cast<double>(k) / static_cast<double>(intervals);
        while (segment + 1 < line.size() && at[segment] < target) ++segment;
        const double length = at[segment] - at[segment - 1];
        // Repeated points make a segment of length zero; its start is used then, which avoids
        // dividing by zero.
        const double f = length > 0 ? (target - at[segment - 1]) / length : 0;
        points.push_back({line[segment - 1].x + (line[segment].x - line[segment - 1].x) * f,
                          line[segment - 1].y + (line[segment].y - line[segment - 1].y) * f});
    }
    return points;
}

// `localShare` of the connectors join nodes at most two grid steps apart;
// the rest join random nodes anywhere. Connectors are drawn with `lineType`.
inline std::pair<Document, RenderedGeometry> largeLayout(int nodeCount, int edgeCount, double localShare,
                                                         LineType lineType = LineType::SmoothStep) {
    constexpr int kColumns = 40;
    constexpr double kStepX = 280;
    constexpr double kStepY = 170;
    Document document;
    document.id = "diagram_bench";
    document.title = "Bench";
    for (int i = 0; i < nodeCount; ++i) {
        DiagramNode node;
        node.id = "node_" + std::to_string(i);
        // Fills row by row: node 85 is in column 5 of row 2, at (1400, 340).
        node.position = {(i % kColumns) * kStepX, (i / kColumns) * kStepY};
        document.nodes.push_back(std::make_shared<const DiagramNode>(node));
    }
    // The fixed seed makes each run of the same build measure the same layout.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> anyNode(0, nodeCount - 1);
    std::uniform_int_distribution<int> near(-2, 2);
    std::bernoulli_distribution local(localShare);
    for (int i = 0; i < edgeCount; ++i) {
        const int source = anyNode(random);
        int target = anyNode(random);
        if (local(random)) {
            // One offset moves along the row and the other by whole rows: from node 85, offsets 2
            // and -1 give 85 + 2 - 40 = 47. The sum is an index, so from node 39 an offset of 1
            // leads to node 40, the first of the next row.
            target = std::clamp(source + near(random) + kColumns * near(random), 0, nodeCount - 1);
        }
        // Avoids a connector from a node to itself; the remainder takes the last node back to node
        // 0.
        if (target == source) target = (source + 1) % nodeCount;
        DiagramEdge edge;
        edge.id = "edge_" + std::to_string(i);
        edge.sourceNodeId = "node_" + std::to_string(source);
        edge.targetNodeId = "node_" + std::to_string(target);
        edge.label = "flow";
        edge.lineType = lineType;
        document.edges.push_back(std::make_shared<const DiagramEdge>(edge));
    }

    RenderedGeometry geometry;
    const auto connectors = buildConnectorEntries(document);
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        const auto& entry = connectors[i];
        const DiagramEdge& edge = *document.edges[i];
        auto end = [&](const std::string& nodeId, const std::optional<std::string>& handle) {
            // Skips the five characters of "node_"; the number left is the node's index, because
            // the ids were made in that order above.
            const int index = std::stoi(nodeId.substr(5));
            const DiagramNode& node = *document.nodes[static_cast<std::size_t>(index)];
            const HandleSide side = handle ? parseHandleSide(*handle).value_or(HandleSide::Top) : HandleSide::Top;
            return ConnectorEnd{attachmentPoint(node.position, node.size, side), side};
        };
        const RoutedPath route = connectorRoute(end(*edge.sourceNodeId, entry.sourceHandle),
                                                end(*edge.targetNodeId, entry.targetHandle), edge.lineType, {});
        RenderedEdge drawn;
        drawn.id = edge.id;
        drawn.points = resample(samplePath(route.path), 400);
        // A fixed 40 by 20 box centred on the label point, so no text has to be measured.
        drawn.labelBounds = Box{route.labelPoint.x - 20, route.labelPoint.y - 10, 40, 20};
        geometry.edges.push_back(std::move(drawn));
    }
    return {std::move(document), std::move(geometry)};
}

// The geometry the canvas would draw for `document`: every connector on the
// scene's route between its ends as drawn, sampled as an export samples it.
inline RenderedGeometry routedGeometry(const Document& document) {
    // The pointers are borrowed from the document's nodes and serve only during this call. Ids are
    // looked up here because a given document need not number its nodes.
    std::unordered_map<std::string, const DiagramNode*> nodes;
    for (const auto& node : document.nodes) nodes.emplace(node->id, node.get());
    RenderedGeometry geometry;
    const auto connectors = buildCanvasScene(document).connectors;
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        const auto& entry = connectors[i];
        const DiagramEdge& edge = *document.edges[i];
        auto end = [&](const std::optional<std::string>& nodeId, const std::optional<Point>& point,
                       const std::optional<std::string>& handle) -> std::optional<ConnectorEnd> {
            // An end without a node uses its own free point; with neither, or with a node id that
            // is not found, there is no end to route from.
            if (!nodeId) return point ? std::optional(ConnectorEnd{*point, kFreeEndSide}) : std::nullopt;
            const auto found = nodes.find(*nodeId);
            if (found == nodes.end()) return std::nullopt;
            const HandleSide side = handle ? parseHandleSide(*handle).value_or(HandleSide::Top) : HandleSide::Top;
            return ConnectorEnd{attachmentPoint(found->second->position, found->second->size, side), side};
        };
        const auto source = end(edge.sourceNodeId, edge.sourcePoint, entry.sourceHandle);
        const auto target = end(edge.targetNodeId, edge.targetPoint, entry.targetHandle);
        // A skipped connector leaves no entry, so the resulting edges can be fewer than the
        // document's and should be matched by id, not by index.
        if (!source || !target) continue;
        const RoutedPath route =
            connectorRoute(*source, *target, edge.lineType, entry.data.controlPoints, entry.data.placed);
        RenderedEdge drawn;
        drawn.id = edge.id;
        drawn.points = samplePath(route.path);
        // Without label text the bounds stay unset.
        if (edge.label && !edge.label->empty()) {
            drawn.labelBounds = Box{route.labelPoint.x - 25, route.labelPoint.y - 10, 50, 20};
        }
        geometry.edges.push_back(std::move(drawn));
    }
    return geometry;
}

}  // namespace quillory::bench
