/*
 * Checks the operations that the shell's add and delete commands produce. Most tests run them
 * through applyOperationBatch on a small document, so they prove that the engine accepts the
 * operations as well as what these contain.
 */
#include "shell/model/ShellCommands.h"

#include <gtest/gtest.h>

#include "document/DocumentFactory.h"
#include "operations/OperationBatch.h"

namespace quillory {
namespace {

// Looks the shape up by type, so the tests do not depend on the palette's order. The reference
// points into the palette's list.
const PaletteShape& shape(NodeType type) {
    for (const PaletteShape& s : paletteShapes()) {
        if (s.type == type) return s;
    }
    throw std::logic_error("no palette shape");
}

Document emptyDocument() { return newDocument(NewDocumentFields{"Shapes"}); }

// Two nodes joined both ways: deleting a node takes its connectors along.
Document joinedDocument() {
    // The ids are a and b, which the connectors refer to; the capital letters are labels.
    Document document = emptyDocument();
    document.nodes.push_back(std::make_shared<DiagramNode>(newNode(NewNodeFields{"A", "a"})));
    document.nodes.push_back(std::make_shared<DiagramNode>(newNode(NewNodeFields{"B", "b"})));
    // The fields are the connector's id, its source and its target.
    NewEdgeFields forward{"e1", "a", "b"};
    NewEdgeFields back{"e2", "b", "a"};
    document.edges.push_back(std::make_shared<DiagramEdge>(newEdge(forward)));
    document.edges.push_back(std::make_shared<DiagramEdge>(newEdge(back)));
    return document;
}

TEST(ShellCommandsTest, AddsAShapeCentredOnTheVisibleCanvas) {
    const struct {
        const char* name;
        NodeType type;
        std::optional<Point> center;
        Point position;
        Size size;
        const char* label;
    } cases[] = {
        {"NoteIsTaller", NodeType::Note, Point{500, 400}, {410, 340}, {180, 120}, "Note"},
        {"Rectangle", NodeType::Rectangle, Point{500, 400}, {410, 355}, {180, 90}, "Rectangle"},
        {"CanvasNotReadyUsesDefaultMiddle", NodeType::Rectangle, std::nullopt, {310, 255}, {180, 90}, "Rectangle"},
        {"NoteWithoutCanvas", NodeType::Note, std::nullopt, {310, 240}, {180, 120}, "Note"},
        {"CloudLeftOfOrigin", NodeType::Cloud, Point{-100, 0}, {-190, -45}, {180, 90}, "Cloud"},
        {"FractionalMiddle", NodeType::Database, Point{0.5, 10.25}, {-89.5, -34.75}, {180, 90}, "Database"},
    };
    // The position is the centre less half the size: a note of 180 × 120 centred on (500, 400)
    // starts at (410, 340). Without a canvas the centre is (400, 300), which puts a 180 × 90 shape
    // at (310, 255).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchResult result = applyOperationBatch(emptyDocument(), {addShapeOperation(shape(c.type), c.center)});
        ASSERT_EQ(result.document.nodes.size(), 1u);
        const DiagramNode& node = *result.document.nodes.front();
        EXPECT_EQ(node.type, c.type);
        EXPECT_EQ(node.label, c.label);
        EXPECT_EQ(node.position, c.position);
        EXPECT_EQ(node.size, c.size);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix; the rest of the id differs from shape to shape.
        EXPECT_EQ(node.id.rfind("node_", 0), 0u) << node.id;
    }
}

TEST(ShellCommandsTest, GivesEveryAddedShapeItsOwnId) {
    const PaletteShape& note = shape(NodeType::Note);
    const Document once = applyOperationBatch(emptyDocument(), {addShapeOperation(note, std::nullopt)}).document;
    const Document twice = applyOperationBatch(once, {addShapeOperation(note, std::nullopt)}).document;
    ASSERT_EQ(twice.nodes.size(), 2u);
    // Both shapes come from the same palette entry, so the id must be made anew for each operation
    // and not belong to the entry.
    EXPECT_NE(twice.nodes[0]->id, twice.nodes[1]->id);
}

TEST(ShellCommandsTest, DeletesConnectorsBeforeNodesInSelectionOrder) {
    using Nodes = std::vector<std::string>;
    const struct {
        const char* name;
        Nodes nodeIds;
        Nodes edgeIds;
        std::vector<Operation> expected;
    } cases[] = {
        {"NothingSelected", {}, {}, {}},
        {"OnlyNodes", {"b", "a"}, {}, {op::DeleteNode{"b"}, op::DeleteNode{"a"}}},
        {"OnlyConnectors", {}, {"e2", "e1"}, {op::DeleteEdge{"e2"}, op::DeleteEdge{"e1"}}},
        {"TwoConnectorsAndANode",
         {"a"},
         {"e2", "e1"},
         {op::DeleteEdge{"e2"}, op::DeleteEdge{"e1"}, op::DeleteNode{"a"}}},
    };
    // The given order is kept within each group and not sorted: e2 goes before e1 because it was
    // selected first. An empty selection gives an empty batch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deleteSelectionBatch(c.nodeIds, c.edgeIds), c.expected);
    }
}

TEST(ShellCommandsTest, DeletingANodeWithItsConnectorsSelectedPassesTheEngine) {
    // The node's deletion takes its connectors along, so a connector deleted
    // after it would no longer be found and the whole batch would fail.
    const BatchResult result = applyOperationBatch(joinedDocument(), deleteSelectionBatch({"a"}, {"e1", "e2"}));
    // Both connectors touch node a, so they would vanish with it anyway; the batch passes because
    // it names them first.
    EXPECT_TRUE(result.document.edges.empty());
    ASSERT_EQ(result.document.nodes.size(), 1u);
    EXPECT_EQ(result.document.nodes.front()->id, "b");
}

}  // namespace
}  // namespace quillory
