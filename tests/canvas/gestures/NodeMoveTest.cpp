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

// A guide wins over the grid on the axis it snapped; the other axis keeps
// the grid. The batch moves every dragged node by the same guided shift.
TEST(NodeMove, GuidesPlaceTheDraggedNodesOffTheGridOnTheSnappedAxis) {
    struct Case {
        const char* name;
        Point delta;
        GuideSnap snap;
        Point a;    // where "a" lands
        Point off;  // where "off" lands
    };
    const Case cases[] = {
        {"NoGuideIsTheGrid", {23, 4}, {}, {120, 100}, {40, 30}},
        {"XSnapped", {23, 4}, {1.5, 0, true, false, {}}, {124.5, 100}, {37.5, 30}},
        {"YSnapped", {23, 4}, {0, -2, false, true, {}}, {120, 102}, {40, 29}},
        {"BothSnapped", {23, 4}, {-3, 1, true, true, {}}, {120, 105}, {33, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guidedNodePosition({100, 100}, c.delta, c.snap), c.a);
        const Document moved =
            applyOperationBatch(threeNodes(), guidedNodeMoveOperations(threeNodes(), {"a", "off"}, c.delta, c.snap))
                .document;
        EXPECT_EQ(moved.nodes[0]->position, c.a);
        EXPECT_EQ(moved.nodes[1]->position, (Point{400, 100}));
        EXPECT_EQ(moved.nodes[2]->position, c.off);
    }
}

TEST(NodeMove, TheDraggedBoxAndTheTargetsLeaveEachOtherOut) {
    const std::optional<GuideBox> box = nodesBox(threeNodes(), {"a", "off", "gone"});
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (GuideBox{13, 27, 267, 163}));
    EXPECT_FALSE(nodesBox(threeNodes(), {"gone"}));
    // Only "b" is left to snap to: its left edge at 400.
    const SnapTargets targets = snapTargetsExcept(threeNodes(), {"a", "off"});
    EXPECT_EQ(targets.size(), 1U);
    EXPECT_FALSE(targets.snap({97, 500, 10, 10}, 6, 1000).snappedX);
    EXPECT_DOUBLE_EQ(targets.snap({394, 500, 2, 2}, 6, 1000).dx, 4);
}

}  // namespace
}  // namespace quillory
