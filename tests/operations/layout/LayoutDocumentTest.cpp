#include "operations/layout/Layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillory {
namespace {

NodePtr makeNode(const std::string& id, Point position = {}, Size size = {180, 90}) {
    auto node = std::make_shared<DiagramNode>();
    node->id = id;
    node->position = position;
    node->size = size;
    return node;
}

EdgePtr makeEdge(const std::string& id, std::optional<std::string> source, std::optional<std::string> target) {
    auto edge = std::make_shared<DiagramEdge>();
    edge->id = id;
    edge->sourceNodeId = std::move(source);
    edge->targetNodeId = std::move(target);
    return edge;
}

const DiagramNode& nodeById(const Document& document, const std::string& id) {
    for (const auto& node : document.nodes)
        if (node->id == id) return *node;
    throw std::runtime_error("no node " + id);
}

Document chainDocument() {
    Document document;
    document.nodes = {makeNode("a", {500, 700}), makeNode("b", {10, 20}), makeNode("c", {300, 40})};
    document.edges = {makeEdge("e1", "a", "b"), makeEdge("e2", "b", "c")};
    return document;
}

TEST(LayoutDocument, ChainRightPutsNodesInColumnsFromTheOrigin) {
    const Document laidOut = layoutDocument(chainDocument(), LayoutOptions{});
    const auto& a = nodeById(laidOut, "a");
    const auto& b = nodeById(laidOut, "b");
    const auto& c = nodeById(laidOut, "c");
    EXPECT_EQ(a.position, (Point{10, 20}));
    EXPECT_GE(b.position.x - (a.position.x + a.size.width), 100);
    EXPECT_GE(c.position.x - (b.position.x + b.size.width), 100);
    EXPECT_EQ(a.position.y, b.position.y);
    EXPECT_EQ(b.position.y, c.position.y);
}

}  // namespace
}  // namespace quillory
