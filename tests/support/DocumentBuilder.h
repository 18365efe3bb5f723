/*
 * These functions turn a few arguments into values of the document model and leave the fields they
 * do not set at the model's defaults. Nodes, edges and groups are built first as plain values, and
 * makeDocument then copies each one into its own shared, immutable object, so changing a value
 * afterwards does not reach the document. Ids and references are not checked, so a test can build
 * dangling edges or repeated ids.
 */
#pragma once

// Small builders for test documents: nodes, edges and groups with only the
// fields a test cares about.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace quillory::testing {

inline DiagramNode makeNode(std::string id, double x, double y, double width = 180, double height = 90,
                            NodeType type = NodeType::Rectangle) {
    DiagramNode node;
    node.id = std::move(id);
    node.type = type;
    node.position = {x, y};
    node.size = {width, height};
    return node;
}

// Passing nullopt for an end leaves it unattached; the end points keep their defaults in either
// case.
inline DiagramEdge makeEdge(std::string id, std::optional<std::string> source, std::optional<std::string> target) {
    DiagramEdge edge;
    edge.id = std::move(id);
    edge.sourceNodeId = std::move(source);
    edge.targetNodeId = std::move(target);
    return edge;
}

inline DiagramEdge makeFreeEdge(std::string id, Point source, Point target) {
    DiagramEdge edge;
    edge.id = std::move(id);
    edge.sourcePoint = source;
    edge.targetPoint = target;
    return edge;
}

inline DiagramGroup makeGroup(std::string id, std::vector<std::string> members) {
    DiagramGroup group;
    group.id = std::move(id);
    // Reads group.id because the parameter was moved from on the line above; "g1" gives "Group
    // g1".
    group.label = "Group " + group.id;
    group.nodeIds = std::move(members);
    return group;
}

inline Document makeDocument(const std::vector<DiagramNode>& nodes, const std::vector<DiagramEdge>& edges = {},
                             const std::vector<DiagramGroup>& groups = {}) {
    Document document;
    document.id = "diagram_test";
    document.title = "Test";
    document.createdAt = "2024-05-01T09:30:00.000Z";
    document.updatedAt = document.createdAt;
    for (const auto& node : nodes) document.nodes.push_back(std::make_shared<const DiagramNode>(node));
    for (const auto& edge : edges) document.edges.push_back(std::make_shared<const DiagramEdge>(edge));
    for (const auto& group : groups) document.groups.push_back(std::make_shared<const DiagramGroup>(group));
    return document;
}

}  // namespace quillory::testing
