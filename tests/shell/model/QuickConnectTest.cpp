/*
 * Checks the batch made when a connector is dragged from a node's side to an empty spot and a
 * shape is chosen there. quickConnectOperations builds the operations, quickConnectNodeId reads
 * the new node's id from them, and applyOperationBatch runs them on a document so that the tests
 * can inspect the real outcome.
 */
#include "shell/model/QuickConnect.h"

#include <gtest/gtest.h>

#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// Returns a reference into the palette's own list, so that list must outlive the call. A type
// without a palette entry throws, which fails the test.
const PaletteShape& shape(NodeType type) {
    for (const PaletteShape& s : paletteShapes()) {
        if (s.type == type) return s;
    }
    throw std::logic_error("no palette shape");
}

TEST(QuickConnect, OneBatchAddsTheShapeAndTheConnectorToItsFacingSide) {
    struct Case {
        const char* name;
        HandleRef start;
        Point drop;
        NodeType type;
        std::string targetSide;
    };
    // a is 180 × 90 at (0, 0).
    const Case cases[] = {
        {"dropped to the right: the new node's left side", {"a", "right"}, {500, 45}, NodeType::Database, "left"},
        {"dropped below: its top side", {"a", "bottom"}, {90, 400}, NodeType::Rectangle, "top"},
        {"dropped up and to the left: its bottom side", {"a", "top"}, {-60, -300}, NodeType::Cloud, "bottom"},
    };
    const Document document = makeDocument({makeNode("a", 0, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Operation> batch = quickConnectOperations(document, c.start, c.drop, shape(c.type));
        ASSERT_EQ(batch.size(), 2U);
        // The id is not known beforehand, so it is read from the batch and must match the node
        // that applying the batch creates.
        const std::string id = quickConnectNodeId(batch);
        ASSERT_FALSE(id.empty());
        const Document next = applyOperationBatch(document, batch).document;
        ASSERT_EQ(next.nodes.size(), 2U);
        const DiagramNode& made = *next.nodes.back();
        EXPECT_EQ(made.id, id);
        EXPECT_EQ(made.type, c.type);
        EXPECT_EQ(made.label, shape(c.type).label);
        // The drop point becomes the centre of the new node, not its top-left corner.
        EXPECT_EQ(made.position.x + made.size.width / 2, c.drop.x);
        EXPECT_EQ(made.position.y + made.size.height / 2, c.drop.y);
        ASSERT_EQ(next.edges.size(), 1U);
        const DiagramEdge& edge = *next.edges.front();
        EXPECT_EQ(edge.sourceNodeId, std::optional<std::string>("a"));
        EXPECT_EQ(edge.sourceHandle, std::optional<std::string>(c.start.handle));
        EXPECT_EQ(edge.targetNodeId, std::optional<std::string>(id));
        // In the last case the drop lies 150 to the left of the middle of a's top side but 300
        // above it, and the connector enters from below.
        EXPECT_EQ(edge.targetHandle, std::optional<std::string>(c.targetSide));
    }
}

TEST(QuickConnect, AStartThatIsGoneMakesNothing) {
    const Document document = makeDocument({makeNode("a", 0, 0)});
    struct Case {
        const char* name;
        HandleRef start;
    };
    const Case cases[] = {
        {"a node deleted meanwhile", {"gone", "right"}},
        {"a handle that is no side", {"a", "middle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Operation> batch =
            quickConnectOperations(document, c.start, {400, 0}, shape(NodeType::Rectangle));
        // Nothing is made at all, rather than a shape without its connector, and an empty batch
        // has an empty id.
        EXPECT_TRUE(batch.empty());
        EXPECT_EQ(quickConnectNodeId(batch), "");
    }
}

}  // namespace
}  // namespace quillory
