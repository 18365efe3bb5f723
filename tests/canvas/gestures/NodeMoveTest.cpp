#include "canvas/gestures/NodeMove.h"

#include <gtest/gtest.h>

#include <limits>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// "a" and "b" on the grid, "off" where an agent left it off the grid.
Document threeNodes() {
    return makeDocument({makeNode("a", 100, 100), makeNode("b", 400, 100), makeNode("off", 13, 27)});
}

TEST(NodeMove, DraggedPositionSnapsToTheNearestGridPoint) {
    struct Case {
        const char* name;
        Point start;
        Point delta;
        Point expected;
    };
    const Case cases[] = {
        {"three units snap back", {100, 100}, {3, -3}, {100, 100}},
        {"five units round up", {100, 100}, {5, 5}, {110, 110}},
        {"negative half rounds up too", {0, 0}, {-5, -15}, {0, -10}},
        {"off-grid start lands on the grid", {13, 27}, {1, 1}, {10, 30}},
        {"a long drag", {100, 100}, {-236, 58}, {-140, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draggedNodePosition(c.start, c.delta), c.expected);
    }
}

TEST(NodeMove, CommitsOneMovePerDraggedNodeThatChanged) {
    struct Case {
        const char* name;
        std::vector<std::string> dragged;
        Point delta;
        std::vector<Operation> expected;
    };
    const Case cases[] = {
        {"one node", {"a"}, {42, -18}, {op::MoveNode{"a", {140, 80}}}},
        {"dropped where it started", {"a"}, {0, 0}, {}},
        {"dragged by three units", {"a"}, {3, 2}, {}},
        {"dragged out and back: snapped to its own point", {"a"}, {-4, 4}, {}},
        // The whole selection moves in one batch, in document order.
        {"several selected nodes",
         {"b", "a"},
         {20, 10},
         {op::MoveNode{"a", {120, 110}}, op::MoveNode{"b", {420, 110}}}},
        // The off-grid node snaps while the grid nodes stay put.
        {"small drag of a mixed selection", {"a", "off"}, {2, 0}, {op::MoveNode{"off", {20, 30}}}},
        // A click selects; it must not pull an agent's node onto the grid.
        {"click on an off-grid node", {"off"}, {0, 0}, {}},
        {"internal entries and unknown ids",
         {"__group_g1", "__edge_endpoint_e1_source", "gone", "a"},
         {30, 0},
         {op::MoveNode{"a", {130, 100}}}},
        {"the same id twice", {"a", "a"}, {30, 0}, {op::MoveNode{"a", {130, 100}}}},
        {"nothing dragged", {}, {30, 0}, {}},
        {"delta not finite", {"a"}, {std::numeric_limits<double>::infinity(), 0}, {}},
    };
    const Document document = threeNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nodeMoveOperations(document, c.dragged, c.delta), c.expected);
    }
}

TEST(NodeMove, TheBatchOfASelectionDragAppliesAsOneRevision) {
    const Document document = threeNodes();
    const BatchResult result = applyOperationBatch(document, nodeMoveOperations(document, {"a", "b"}, {-50, 60}));
    EXPECT_EQ(result.newRevision, document.revision + 1);
    EXPECT_EQ(result.document.nodes[0]->position, (Point{50, 160}));
    EXPECT_EQ(result.document.nodes[1]->position, (Point{350, 160}));
    EXPECT_EQ(result.document.nodes[2]->position, (Point{13, 27}));
}

}  // namespace
}  // namespace quillory
