#pragma once

// Small builders for documents in layout tests, and the measure of a drawing
// people notice first.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// Proper crossings between connectors drawn as straight lines from node
// centre to node centre: touching at a shared end or running along each other
// does not count, self-loops cross nothing.
inline std::int64_t straightCrossings(const Document& document) {
    struct Segment {
        Point a, b;
    };
    std::map<std::string, Point> centre;
    for (const auto& node : document.nodes)
        centre[node->id] = {node->position.x + node->size.width / 2, node->position.y + node->size.height / 2};
    std::vector<Segment> segments;
    for (const auto& edge : document.edges) {
        if (!edge->sourceNodeId || !edge->targetNodeId || *edge->sourceNodeId == *edge->targetNodeId) continue;
        segments.push_back({centre.at(*edge->sourceNodeId), centre.at(*edge->targetNodeId)});
    }
    const auto side = [](Point a, Point b, Point c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0;
    };
    std::int64_t crossings = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const auto& p = segments[i];
            const auto& q = segments[j];
            if (side(p.a, p.b, q.a) * side(p.a, p.b, q.b) < 0 && side(q.a, q.b, p.a) * side(q.a, q.b, p.b) < 0)
                ++crossings;
        }
    }
    return crossings;
}

}  // namespace quillory::testing
