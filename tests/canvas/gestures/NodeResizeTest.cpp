/*
 * Follows a resize gesture from pointer to stored document. resizedBox turns a press point and a
 * pointer point into a new box on the grid, and guidedResizedBox does the same but lets nearby
 * guide edges place the dragged sides. nodeResizeOperations then compares the resulting box with
 * the stored node and emits a resize, a move, both or nothing, which applyOperationBatch turns
 * into one new revision. The box functions know nothing of the document, so the tests feed them
 * plain numbers and bring in a document where operations are built.
 */
#include "canvas/gestures/NodeResize.h"

#include <gtest/gtest.h>

#include <limits>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// The step is the snapped pointer minus the snapped press, added to the sides the control holds.
// For the wider right side the press stays at 280, the pointer 312 snaps to 310, and the width
// becomes 180 + 30 = 210; the pointer's vertical travel is ignored.
TEST(NodeResize, BoxFollowsTheSnappedPointerInGridSteps) {
    struct Case {
        const char* name;
        NodeBox start;
        ResizeControl control;
        Point press;
        Point pointer;
        NodeBox expected;
    };
    // The right side is at 280 and the bottom at 190, so the on-grid presses below sit right on
    // the dragged side or corner.
    const NodeBox box{{100, 100}, {180, 90}};
    const Case cases[] = {
        {"right side wider", box, ResizeControl::Right, {280, 140}, {312, 170}, {{100, 100}, {210, 90}}},
        {"bottom side taller", box, ResizeControl::Bottom, {190, 190}, {190, 226}, {{100, 100}, {180, 130}}},
        // Widened by 30 from the left: moves 30 left, grows 30 wide.
        {"left side widened", box, ResizeControl::Left, {100, 140}, {70, 140}, {{70, 100}, {210, 90}}},
        {"top-left corner", box, ResizeControl::TopLeft, {100, 100}, {121, 79}, {{120, 80}, {160, 110}}},
        {"bottom-right corner", box, ResizeControl::BottomRight, {280, 190}, {250, 160}, {{100, 100}, {150, 60}}},
        {"top-right corner", box, ResizeControl::TopRight, {280, 100}, {300, 120}, {{100, 120}, {200, 70}}},
        {"bottom-left corner", box, ResizeControl::BottomLeft, {100, 190}, {90, 200}, {{90, 100}, {190, 100}}},
        // Both pointer positions are snapped, so an off-grid press does not
        // make an off-grid step: press 283 → 280, pointer 297 → 300.
        {"off-grid press", box, ResizeControl::Right, {283, 150}, {297, 150}, {{100, 100}, {200, 90}}},
        {"less than half a step", box, ResizeControl::Right, {280, 150}, {284, 150}, box},
        {"a side does not change the other axis",
         box,
         ResizeControl::Right,
         {280, 150},
         {300, 400},
         {{100, 100}, {200, 90}}},
        // Never below 80 × 48; the left and top sides keep the right and
        // bottom sides where they were.
        {"right side pushed past the minimum", box, ResizeControl::Right, {280, 150}, {0, 150}, {{100, 100}, {80, 90}}},
        {"top-left pushed past the minimum",
         box,
         ResizeControl::TopLeft,
         {100, 100},
         {400, 400},
         {{200, 142}, {80, 48}}},
        // An odd start size keeps its odd part until the minimum stops it.
        {"odd start size", {{0, 0}, {95, 55}}, ResizeControl::BottomRight, {95, 55}, {85, 45}, {{0, 0}, {85, 48}}},
        {"pointer not finite",
         box,
         ResizeControl::Right,
         {280, 150},
         {std::numeric_limits<double>::quiet_NaN(), 150},
         box},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimum wins over the grid: with the right side held at 280 and the bottom at 190, a
        // box of 80 × 48 has its corner at 200, 142. In the odd-size case 95 snaps to 100 and 85
        // to 90, a step of -10, so the width is 85 while the height of 45 is raised to 48.
        EXPECT_EQ(resizedBox(c.start, c.control, c.press, c.pointer), c.expected);
    }
}

// The minimum takes effect once the snapped step is not zero. Applying it earlier would resize a
// small node on a mere touch.
TEST(NodeResize, ANodeSmallerThanTheMinimumGrowsOnlyWhenDragged) {
    const NodeBox small{{0, 0}, {60, 30}};
    // Touching the control without moving changes nothing.
    EXPECT_EQ(resizedBox(small, ResizeControl::BottomRight, {60, 30}, {62, 28}), small);
    // Any real drag brings the dragged axis up to the minimum.
    EXPECT_EQ(resizedBox(small, ResizeControl::Right, {60, 30}, {70, 30}), (NodeBox{{0, 0}, {80, 30}}));
}

TEST(NodeResize, CommitsResizeThenMoveOnlyForWhatChanged) {
    struct Case {
        const char* name;
        std::string nodeId;
        NodeBox box;
        std::vector<Operation> expected;
    };
    const Case cases[] = {
        {"wider", "a", {{100, 100}, {210, 90}}, {op::ResizeNode{"a", {210, 90}}}},
        {"from the top-left corner",
         "a",
         {{80, 70}, {200, 120}},
         {op::ResizeNode{"a", {200, 120}}, op::MoveNode{"a", {80, 70}}}},
        {"ends at the stored size", "a", {{100, 100}, {180, 90}}, {}},
        // Compared rounded: a measured 180.4 is the stored 180.
        {"measured size equal when rounded", "a", {{100.3, 99.6}, {180.4, 89.6}}, {}},
        {"rounds to a different size", "a", {{100, 100}, {180.5, 90}}, {op::ResizeNode{"a", {180.5, 90}}}},
        {"a stored fraction rounds alike", "frac", {{10, 10}, {120.2, 60}}, {}},
        {"internal entry", "__group_g1", {{0, 0}, {300, 300}}, {}},
        {"node not in the document", "gone", {{0, 0}, {300, 300}}, {}},
        {"size not finite", "a", {{100, 100}, {std::numeric_limits<double>::infinity(), 90}}, {}},
    };
    // Node "a" gets the builder's default size of 180 × 90, which the cases take as the stored
    // size. The 119.9 of "frac" and the 120.2 of its case both round to 120.
    const Document document = makeDocument({makeNode("a", 100, 100), makeNode("frac", 10, 10, 119.9, 60)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole vectors checks the order too: the resize comes before the move.
        EXPECT_EQ(nodeResizeOperations(document, c.nodeId, c.box), c.expected);
    }
}

TEST(NodeResize, AResizeFromTheLeftAppliesAsOneRevision) {
    const Document document = makeDocument({makeNode("a", 100, 100)});
    // The right side stays at 280: the left side goes from 100 to 70 and the width from 180 to
    // 210, so a resize and a move are both needed.
    const NodeBox box = resizedBox({{100, 100}, {180, 90}}, ResizeControl::Left, {100, 140}, {70, 140});
    const BatchResult result = applyOperationBatch(document, nodeResizeOperations(document, "a", box));
    // Two operations in one batch raise the revision by one, not by two.
    EXPECT_EQ(result.newRevision, document.revision + 1);
    EXPECT_EQ(result.document.nodes[0]->position, (Point{70, 100}));
    EXPECT_EQ(result.document.nodes[0]->size, (Size{210, 90}));
}

// A guide within 6 units of a dragged side takes the place of the grid on that axis. The right
// side near 302 lands on 303 for a width of 203; the left side near 55 lands on 57, and the fixed
// right side at 280 makes the width 223.
TEST(NodeResize, TheDraggedSidesSnapToGuidesTheOthersStay) {
    // Left edges at 303 and 57, and a box whose left edge is at 177.
    const SnapTargets targets({{303, 0, 100, 50}, {57, 300, 50, 50}, {177, 400, 40, 10}});
    struct Case {
        const char* name;
        NodeBox start;
        ResizeControl control;
        Point press;
        Point pointer;
        NodeBox expected;
        // The lines that belong to the final box, empty where the grid or the minimum decided it.
        std::vector<GuideLine> guides;
    };
    const NodeBox box{{100, 100}, {180, 90}};
    const Case cases[] = {
        {"RightSideOnALeftEdge",
         box,
         ResizeControl::Right,
         {280, 140},
         {302, 140},
         {{100, 100}, {203, 90}},
         {{GuideKind::Alignment, {303, 0}, {303, 190}}}},
        {"LeftSideMovesTheNode",
         box,
         ResizeControl::Left,
         {100, 140},
         {55, 140},
         {{57, 100}, {223, 90}},
         {{GuideKind::Alignment, {57, 100}, {57, 350}}}},
        // The corner's bottom did not move, so only its right side snaps.
        {"TheUnmovedAxisStays",
         box,
         ResizeControl::BottomRight,
         {280, 190},
         {302, 190},
         {{100, 100}, {203, 90}},
         {{GuideKind::Alignment, {303, 0}, {303, 190}}}},
        {"NotBelowTheMinimum",
         {{100, 100}, {90, 48}},
         ResizeControl::Right,
         {190, 120},
         {180, 120},
         {{100, 100}, {80, 48}},
         {}},
        {"NoGuideNearIsTheGrid", box, ResizeControl::Bottom, {190, 190}, {190, 226}, {{100, 100}, {180, 130}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In NotBelowTheMinimum the right side comes to 180 and the edge at 177 is within the
        // tolerance of 6, but snapping there would leave a width of 77. The guide is dropped and
        // the width stays at 80.
        const GuidedBox guided = guidedResizedBox(c.start, c.control, c.press, c.pointer, targets, 6, 1000);
        EXPECT_EQ(guided.box, c.expected);
        // Checked apart from the box, since a guide that was turned down must not leave its line
        // behind. A line spans both boxes: the one at 303 runs from the target's top at 0 to the
        // resized box's bottom at 190.
        EXPECT_EQ(guided.guides, c.guides);
    }
}

}  // namespace
}  // namespace quillory
