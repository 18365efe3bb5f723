/*
 * Checks the controls that drag a node's corner radius, in the order of a gesture: which types
 * have them, where each one sits, what radius a pointer movement gives and which operation the
 * release commits. Anchors are relative to the node's top-left corner, while pointer movement is
 * in screen units and is divided by the zoom. The four RadiusCorner values serve both shapes: on a
 * diamond TopLeft, TopRight, BottomRight and BottomLeft stand for the top, right, bottom and left
 * vertex.
 */
#include "canvas/gestures/CornerRadiusControls.h"

#include <gtest/gtest.h>

#include <limits>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// Fit only as an input: it compares unequal even to itself, so as an expected value it would fail
// every EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CornerRadiusControls, OnlyRectanglesAndDiamondsHaveThem) {
    struct Case {
        NodeType type;
        bool controls;
    };
    const Case cases[] = {
        {NodeType::Rectangle, true}, {NodeType::RoundedRectangle, true}, {NodeType::Diamond, true},
        {NodeType::Ellipse, false},  {NodeType::Database, false},        {NodeType::Client, false},
        {NodeType::Server, false},   {NodeType::Cloud, false},           {NodeType::Note, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.type));
        EXPECT_EQ(hasCornerRadiusControls(c.type), c.controls);
    }
}

TEST(CornerRadiusControls, AnchorsSitInsideTheCornerOrNearTheVertex) {
    struct Case {
        const char* name;
        NodeType type;
        RadiusCorner corner;
        double radius;
        Point anchor;
    };
    const Size size{180, 90};
    // A rectangle's anchor lies max(radius, 12) in from both sides of its corner: radius 30 at the
    // bottom right gives (180 - 30, 90 - 30) = (150, 60). A diamond's anchor moves by the same
    // amount along the axis through its vertex: radius 5 at the bottom counts as 12, so y is 90 -
    // 12 = 78 and x stays in the middle at 90.
    const Case cases[] = {
        // Never closer than 12 to the corner, even for a sharp one.
        {"sharp top-left", NodeType::Rectangle, RadiusCorner::TopLeft, 0, {12, 12}},
        {"rounded top-left", NodeType::Rectangle, RadiusCorner::TopLeft, 30, {30, 30}},
        {"rounded top-right", NodeType::Rectangle, RadiusCorner::TopRight, 30, {150, 30}},
        {"rounded bottom-right", NodeType::Rectangle, RadiusCorner::BottomRight, 30, {150, 60}},
        {"rounded bottom-left", NodeType::Rectangle, RadiusCorner::BottomLeft, 30, {30, 60}},
        {"legacy rounded rectangle", NodeType::RoundedRectangle, RadiusCorner::TopRight, 16, {164, 16}},
        {"diamond top vertex", NodeType::Diamond, RadiusCorner::TopLeft, 20, {90, 20}},
        {"diamond right vertex", NodeType::Diamond, RadiusCorner::TopRight, 20, {160, 45}},
        {"diamond bottom vertex", NodeType::Diamond, RadiusCorner::BottomRight, 5, {90, 78}},
        {"diamond left vertex", NodeType::Diamond, RadiusCorner::BottomLeft, 20, {20, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cornerRadiusAnchor(c.type, size, c.corner, c.radius), c.anchor);
    }
}

// For a rectangle the change is the mean of the inward parts of dx and dy: top-right with (-10,
// 30) gives (10 + 30) / 2 = 20. A diamond uses only the axis through its vertex. The change is
// divided by the zoom, added to the start, rounded and kept between 0 and the cap; (7, 8) gives
// 7.5, hence 8.
TEST(CornerRadiusControls, DragChangesTheRadiusInNodeUnitsClampedAndRounded) {
    struct Case {
        const char* name;
        NodeType type;
        Size size;
        RadiusCorner corner;
        double start;
        Point delta;
        // Divides the movement, so 0 and NaN have to be replaced by 1; otherwise the radius would
        // come out infinite or not a number.
        double zoom;
        double expected;
    };
    const Size wide{180, 90};
    // The cap follows from the size: half the shorter side for a rectangle, 90 / 2 = 45 here, and
    // a quarter of it for a diamond, 48 / 4 = 12 at 80 × 48.
    const Case cases[] = {
        {"top-left down and right", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {20, 20}, 1, 20},
        {"capped at half the shorter side", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {200, 200}, 1, 45},
        {"never below zero", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 10, {-50, -50}, 1, 0},
        {"top-right down and left", NodeType::Rectangle, wide, RadiusCorner::TopRight, 0, {-10, 30}, 1, 20},
        {"bottom-right up and left", NodeType::Rectangle, wide, RadiusCorner::BottomRight, 0, {-10, -30}, 1, 20},
        {"bottom-left up and right", NodeType::Rectangle, wide, RadiusCorner::BottomLeft, 0, {30, -10}, 1, 20},
        {"movement along the corner's edge cancels",
         NodeType::Rectangle,
         wide,
         RadiusCorner::TopLeft,
         10,
         {20, -20},
         1,
         10},
        // At zoom 2 the pointer moves twice as far on screen for the same change.
        {"zoomed in", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {40, 40}, 2, 20},
        {"zoomed out", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {5, 5}, 0.25, 20},
        {"rounded to a whole number", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {7, 8}, 1, 8},
        {"diamond top vertex follows dy", NodeType::Diamond, wide, RadiusCorner::TopLeft, 0, {50, 10}, 1, 10},
        {"diamond right vertex follows -dx", NodeType::Diamond, wide, RadiusCorner::TopRight, 0, {-10, 50}, 1, 10},
        {"diamond bottom vertex follows -dy", NodeType::Diamond, wide, RadiusCorner::BottomRight, 0, {0, -10}, 1, 10},
        {"diamond left vertex follows dx", NodeType::Diamond, wide, RadiusCorner::BottomLeft, 0, {10, 0}, 1, 10},
        {"diamond capped at a quarter", NodeType::Diamond, {80, 48}, RadiusCorner::TopLeft, 0, {0, 100}, 1, 12},
        // A radius stored above the cap comes down to it as soon as it is dragged.
        {"stored radius above the cap", NodeType::Diamond, {80, 48}, RadiusCorner::TopLeft, 40, {0, 0}, 1, 12},
        {"zoom zero counts as one", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {20, 20}, 0, 20},
        {"zoom not a number counts as one", NodeType::Rectangle, wide, RadiusCorner::TopLeft, 0, {20, 20}, kNaN, 20},
        {"movement not a number keeps the start",
         NodeType::Rectangle,
         wide,
         RadiusCorner::TopLeft,
         30,
         {kNaN, 5},
         1,
         30},
        {"no controls, no radius", NodeType::Ellipse, wide, RadiusCorner::TopLeft, 0, {20, 20}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draggedCornerRadius(c.type, c.size, c.corner, c.start, c.delta, c.zoom), c.expected);
    }
}

// Changes its own copy of the node. The tag in extra makes a commit that drops other keys of the
// data show up as a difference.
DiagramNode withRadius(DiagramNode node, std::optional<double> radius) {
    node.data.cornerRadius = radius;
    node.data.extra = Json{{"tag", "kept"}};
    return node;
}

TEST(CornerRadiusControls, ReleaseCommitsTheRadiusOnlyWhenItChanged) {
    // Three starting states: a stored radius, a rounded rectangle whose missing radius is shown as
    // 16, and a diamond whose missing radius counts as 0.
    const Document document = makeDocument({
        withRadius(makeNode("rect", 0, 0), 8),
        withRadius(makeNode("legacy", 0, 200, 180, 90, NodeType::RoundedRectangle), std::nullopt),
        withRadius(makeNode("dia", 300, 0, 80, 48, NodeType::Diamond), std::nullopt),
    });
    // The patch holds the node's whole data and not just the radius, so the tag has to appear in
    // it as well. It also names the type each time, even where that stays the same.
    auto update = [](std::string id, NodeType type, double radius) {
        NodePatch patch;
        patch.type = type;
        patch.data = NodeData{radius, std::nullopt, Json{{"tag", "kept"}}};
        return std::vector<Operation>{op::UpdateNode{std::move(id), patch}};
    };
    struct Case {
        const char* name;
        std::string nodeId;
        double radius;
        std::vector<Operation> expected;
    };
    // The new radius is compared with the one the node is shown with, not only with a stored one:
    // "legacy" stores none, yet 16 counts as unchanged. An unknown id or a radius that is not a
    // number also ends in an empty batch.
    const Case cases[] = {
        {"rectangle, other keys of its data kept", "rect", 20, update("rect", NodeType::Rectangle, 20)},
        {"rectangle released where it started", "rect", 8, {}},
        // The legacy type becomes a plain rectangle with the radius in its data.
        {"legacy rounded rectangle", "legacy", 30, update("legacy", NodeType::Rectangle, 30)},
        {"legacy rounded rectangle at its shown 16", "legacy", 16, {}},
        {"diamond", "dia", 12, update("dia", NodeType::Diamond, 12)},
        {"diamond without a stored radius released at 0", "dia", 0, {}},
        {"node not in the document", "gone", 20, {}},
        {"radius not a number", "rect", kNaN, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cornerRadiusOperations(document, c.nodeId, c.radius), c.expected);
    }

    const BatchResult result = applyOperationBatch(document, cornerRadiusOperations(document, "legacy", 30));
    const DiagramNode& legacy = *result.document.nodes[1];
    EXPECT_EQ(legacy.type, NodeType::Rectangle);
    EXPECT_EQ(legacy.data.cornerRadius, 30);
    EXPECT_EQ(legacy.data.extra, (Json{{"tag", "kept"}}));
    // Read from the data now that the type is a plain rectangle; before the update the same node
    // counted as 16.
    EXPECT_EQ(nodeCornerRadius(legacy), 30);
}

}  // namespace
}  // namespace quillory
