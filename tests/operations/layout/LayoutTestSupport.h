#pragma once

// Small builders for documents in layout tests.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "document/Document.h"

namespace quillory::testing {

inline NodePtr makeNode(const std::string& id, Point position = {}, Size size = {180, 90}) {
    auto node = std::make_shared<DiagramNode>();
    node->id = id;
    node->position = position;
    node->size = size;
    return node;
}

inline EdgePtr makeEdge(const std::string& id, std::optional<std::string> source, std::optional<std::string> target) {
    auto edge = std::make_shared<DiagramEdge>();
    edge->id = id;
    edge->sourceNodeId = std::move(source);
    edge->targetNodeId = std::move(target);
    return edge;
}

inline const NodePtr& nodeById(const Document& document, const std::string& id) {
    for (const auto& node : document.nodes)
        if (node->id == id) return node;
    throw std::runtime_error("no node " + id);
}

}  // namespace quillory::testing
