/*
 * Drives the connection handle functions with tables of points and pointer states. A point is
 * matched to a handle of a single box first, then to the nearest handle in a document, where a
 * handle drag becomes a batch with one new edge or no batch. The remaining tests cover which
 * handles a node shows, when a released drag counts as landing on empty canvas, and the line drawn
 * in connect mode. The functions get document, point and state as arguments, so the cases share
 * nothing but constant input.
 */
#include "canvas/gestures/ConnectionHandles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {

// Sits outside the unnamed namespace on purpose: GoogleTest finds PrintTo by argument-dependent
// lookup in HandleRef's own namespace. A handle prints as "a.right".
void PrintTo(const HandleRef& handle, std::ostream* out) { *out << handle.nodeId << '.' << handle.handle; }

namespace {

using testing::makeDocument;
using testing::makeNode;

// Comparisons with NaN are false, so a distance check could let such a point through or drop it
// depending on how it is written. The cases using it pin the outcome to no result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// a and b side by side, c below b; d beside c, its left handle right on
// c's right handle.
Document layout() {
    // With nodes of 180 × 90, c's right handle is at (300 + 180, 300 + 45) = (480, 345). The left
    // handle of d is at (480, 321 + 48 / 2), the same point, which gives the tie needed below.
    return makeDocument(
        {makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300), makeNode("d", 480, 321, 80, 48)});
}

TEST(ConnectionHandles, APointOnAHandleFindsIt) {
    struct Case {
        const char* name;
        Size size;
        Point point;
        std::optional<HandleSide> expected;
    };
    // Handles sit at the middles of the sides. The bottom one is at (90, 90), so (90, 97) is 7
    // away and still hits, while (-7.5, 45) is 7.5 from the left one and misses. In the 8 × 8 box,
    // (1, 3) is about 1.4 from the left handle and 4.2 from the top one, both within reach, so
    // distance decides.
    const Case cases[] = {
        {"the top handle's centre", {180, 90}, {90, 0}, HandleSide::Top},
        {"inside the right handle's grown circle", {180, 90}, {185, 49}, HandleSide::Right},
        {"on the bottom handle's grown edge", {180, 90}, {90, 97}, HandleSide::Bottom},
        {"just beyond the left handle", {180, 90}, {-7.5, 45}, std::nullopt},
        {"the node's middle", {180, 90}, {90, 45}, std::nullopt},
        {"a small box: the nearer of two overlapping handles", {8, 8}, {1, 3}, HandleSide::Left},
        {"a point that is not finite", {180, 90}, {kNaN, 0}, std::nullopt},
        {"a box that is not finite", {kNaN, 90}, {90, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handleAt({0, 0}, c.size, c.point), c.expected);
    }
}

// Releasing needs less precision than pressing: 20 units from a handle still connects, 40 doesn't.
// A handle on the same node is a valid target, but the start handle itself is not, so a press and
// release in place adds no edge.
TEST(ConnectionHandles, AReleasedHandleDragConnectsToTheNearestHandleWithinReach) {
    struct Case {
        const char* name;
        HandleRef start;
        Point release;
        std::optional<HandleRef> target;  // nothing: no batch
    };
    // Worked distance: (288, 36) is 12 and 9 away from B.left at (300, 45), and √(144 + 81) = 15.
    const Case cases[] = {
        {"A.right dropped on B.left", {"a", "right"}, {300, 45}, HandleRef{"b", "left"}},
        {"15 units from B.left", {"a", "right"}, {288, 36}, HandleRef{"b", "left"}},
        {"exactly 20 units away", {"a", "right"}, {280, 45}, HandleRef{"b", "left"}},
        {"40 units from every handle", {"a", "right"}, {260, 45}, std::nullopt},
        {"the nearer of two handles", {"a", "right"}, {395, 290}, HandleRef{"c", "top"}},
        {"two handles in one place: the later node wins", {"a", "bottom"}, {480, 345}, HandleRef{"d", "left"}},
        {"another handle of the same node", {"a", "top"}, {3, 44}, HandleRef{"a", "left"}},
        {"let go back on the start handle", {"a", "right"}, {182, 47}, std::nullopt},
        {"a release point that is not finite", {"a", "right"}, {kNaN, 45}, std::nullopt},
    };
    const Document document = layout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto operations = handleDragOperations(document, c.start, c.release, "edge_new");
        if (!c.target) {
            EXPECT_TRUE(operations.empty());
            continue;
        }
        ASSERT_EQ(operations.size(), 1U);
        // std::get throws if the operation is of another kind, which fails the test.
        const DiagramEdge& edge = std::get<op::AddEdge>(operations[0].body).edge;
        EXPECT_EQ(edge.id, "edge_new");
        EXPECT_EQ(HandleRef(*edge.sourceNodeId, *edge.sourceHandle), c.start);
        EXPECT_EQ(HandleRef(*edge.targetNodeId, *edge.targetHandle), *c.target);
        EXPECT_EQ(edge.direction, EdgeDirection::Forward);
        // layout() has no edges, so a count of one means exactly the new edge was applied.
        EXPECT_EQ(edge.lineType, LineType::SmoothStep);
        // The batch is one the engine accepts.
        EXPECT_EQ(applyOperationBatch(document, operations).document.edges.size(), 1U);
    }
}

// Asks for the display of node a in each case. Hovering, selection or being aimed at brings up its
// handles; connect mode hides them again, except on the node whose side is lit as the chosen
// source.
TEST(ConnectionHandles, NodesShowTheirHandlesWhereThePointerIs) {
    struct Case {
        const char* name;
        HandlePointerState state;
        bool selected;
        HandleDisplay expected;  // of node a
    };
    // In order: connect mode on, node under the pointer, its handle under the pointer, lit drop
    // handle, node aimed at by a handle drag.
    const HandlePointerState hoverA{false, "a", std::nullopt, std::nullopt, std::nullopt};
    const HandlePointerState onARight{false, "a", HandleSide::Right, std::nullopt, std::nullopt};
    const HandlePointerState hoverB{false, "b", HandleSide::Top, std::nullopt, std::nullopt};
    // The pointer is on a's top handle while the drop would go to its bottom one. The expected
    // display lights the bottom and reports no hovered handle, so the drop target wins.
    const HandlePointerState dropOnA{false, "a", HandleSide::Top, DropHighlight{"a", HandleSide::Bottom}, "a"};
    const HandlePointerState connecting{true, "a", HandleSide::Right, std::nullopt, std::nullopt};
    // The hovered node is still b here; being aimed at is enough to show a's handles.
    const HandlePointerState aimedAt{false, "b", HandleSide::Right, std::nullopt, "a"};
    const Case cases[] = {
        {"neither hovered nor selected", {}, false, {}},
        {"hovered", hoverA, false, {true, std::nullopt, std::nullopt}},
        {"its right handle under the pointer", onARight, false, {true, HandleSide::Right, std::nullopt}},
        {"selected while another node is hovered", hoverB, true, {true, std::nullopt, std::nullopt}},
        {"another node hovered", hoverB, false, {}},
        {"the drop target, even under the pointer", dropOnA, false, {true, std::nullopt, HandleSide::Bottom}},
        {"aimed at by a handle drag", aimedAt, false, {true, std::nullopt, std::nullopt}},
        {"connect mode hides them", connecting, true, {}},
        {"connect mode lights the chosen source",
         {true, "b", std::nullopt, DropHighlight{"a", HandleSide::Right}, std::nullopt},
         false,
         {true, std::nullopt, HandleSide::Right}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handleDisplay("a", c.selected, c.state), c.expected);
    }
}

TEST(ConnectionHandles, AHandleDragLetGoAwayFromNodesAndHandlesLandsOnEmptyCanvas) {
    struct Case {
        const char* name;
        Point point;
        bool empty;
    };
    // a is 180 × 90 at (0, 0); its right handle is at (180, 45).
    const Document document = makeDocument({makeNode("a", 0, 0)});
    // Handles lie on the border, so their reach extends outside the body: 15 units right of the
    // handle is not yet empty canvas, 41 units is. A point that isn't finite counts as not empty,
    // so it can't pass for a drop on free canvas.
    const Case cases[] = {
        {"far from everything", {500, 300}, true},
        {"just out of a handle's reach", {221, 45}, true},
        {"within a handle's reach", {195, 45}, false},
        {"on the node's body", {90, 45}, false},
        {"not finite", {NAN, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropsOnEmptyCanvas(document, c.point), c.empty);
    }
}

TEST(ConnectionHandles, ConnectModeDrawsALineFromTheChosenSourceToThePointer) {
    struct Case {
        const char* name;
        std::optional<DropTarget> source;
        Point pointer;
        std::optional<ConnectPreview> expected;
    };
    // a is 180 × 90 at (0, 0).
    const Document document = makeDocument({makeNode("a", 0, 0)});
    // A node source starts the line at the middle of its side, (180, 45), and not at the stored
    // point (170, 40). Its node is looked up in the document on each call, so a deleted one gives
    // no line even though a point is still stored.
    const Case cases[] = {
        {"no source yet: nothing", std::nullopt, {300, 300}, std::nullopt},
        {"a node's right side: from its middle, the side lit",
         DropTarget{{170, 40}, "a", HandleSide::Right},
         {300, 200},
         ConnectPreview{{180, 45}, {300, 200}, DropHighlight{"a", HandleSide::Right}}},
        {"a free point: from the point, nothing lit",
         DropTarget{{500, 20}, std::nullopt, std::nullopt},
         {520, 60},
         ConnectPreview{{500, 20}, {520, 60}, std::nullopt}},
        {"a source node deleted meanwhile: nothing",
         DropTarget{{10, 10}, "gone", HandleSide::Top},
         {0, 0},
         std::nullopt},
        {"a pointer that is not finite: nothing",
         DropTarget{{170, 40}, "a", HandleSide::Right},
         {NAN, 0},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connectPreview(document, c.source, c.pointer), c.expected);
    }
}

}  // namespace
}  // namespace quillory
