/*
 * Checks the geometry of connector ends and labels: arrowhead outlines, their stroke width, the
 * direction a route has at either end, and the boxes behind labels. The functions take plain
 * numbers and return shapes, so no scene or window is involved. One test runs the whole chain,
 * from a step route through its path commands and end direction to the finished head.
 */
#include "canvas/gestures/ConnectorDecorations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillory {
namespace {

using Kind = PathCommand::Kind;

// Corners are turned and scaled, which leaves rounding errors, so they get a tolerance.
void expectNear(Point got, Point want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST(ConnectorDecorations, ArrowheadPointsAlongTheDirectionWithItsTipOnTheEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Slanted case by hand: (3, 4) becomes the unit vector (0.6, 0.8). The upper corner (-5, -4)
    // scales by 1.25 to (-6.25, -5) and turns to (-3.75 + 4, -5 - 3) = (0.25, -8).
    const struct {
        const char* name;
        Point tip;
        Point direction;
        double strokeWidth;
        Point upper, lower;  // the back corners (-5,-4) and (-5,4) in marker units
    } cases[] = {
        // Stroke 2: 12.5 stroke widths over 20 marker units, 1.25 per unit:
        // 6.25 long, 10 wide.
        {"right", {100, 50}, {1, 0}, 2, {93.75, 45}, {93.75, 55}},
        {"down", {0, 0}, {0, 1}, 2, {5, -6.25}, {-5, -6.25}},
        {"left", {0, 0}, {-1, 0}, 2, {6.25, 5}, {6.25, -5}},
        {"up", {10, 10}, {0, -1}, 2, {5, 16.25}, {15, 16.25}},
        {"direction not of unit length", {0, 0}, {3, 4}, 2, {0.25, -8}, {-7.75, -2}},
        {"thicker stroke scales the head", {0, 0}, {1, 0}, 4, {-12.5, -10}, {-12.5, 10}},
        {"no direction points right", {0, 0}, {0, 0}, 2, {-6.25, -5}, {-6.25, 5}},
        {"direction not a number points right", {0, 0}, {nan, 1}, 2, {-6.25, -5}, {-6.25, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PathCommands head = arrowheadPath(c.tip, c.direction, c.strokeWidth);
        // Stops here on a wrong size, since the lines below index up to head[3].
        ASSERT_EQ(head.size(), 4u);
        EXPECT_EQ(head[0].kind, Kind::MoveTo);
        expectNear(head[0].a, c.upper);
        EXPECT_EQ(head[1].kind, Kind::LineTo);
        // Compared exactly: the tip must be the given point itself, untouched by turning or
        // scaling, so the head meets the connector's end.
        EXPECT_EQ(head[1].a, c.tip);
        EXPECT_EQ(head[2].kind, Kind::LineTo);
        expectNear(head[2].a, c.lower);
        EXPECT_EQ(head[3].kind, Kind::Close);
    }
}

// One marker unit is 12.5 × stroke / 20, hence 1.25 for stroke 2 and 2.5 for stroke 4. A width
// that isn't a number gives 0 instead of spreading NaN into the drawing.
TEST(ConnectorDecorations, ArrowheadOutlineIsOneMarkerUnit) {
    EXPECT_DOUBLE_EQ(arrowheadOutlineWidth(2), 1.25);
    EXPECT_DOUBLE_EQ(arrowheadOutlineWidth(4), 2.5);
    EXPECT_EQ(arrowheadOutlineWidth(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ConnectorDecorations, ArrowheadsFollowTheDrawnRouteAtBothEnds) {
    // A step route from a right side into a left side arrives moving right;
    // the start's head points back into the source node, to the left.
    const RoutedPath route = stepPath({{0, 0}, HandleSide::Right}, {{200, 100}, HandleSide::Left});
    const PathCommands path = toPathCommands(route.path);
    const auto end = pathEndDirection(path);
    const auto start = pathStartDirection(path);
    // Both directions are optional, so this has to come before they are dereferenced.
    ASSERT_TRUE(end && start);
    EXPECT_EQ(*end, (Point{1, 0}));
    EXPECT_EQ(*start, (Point{-1, 0}));
    const PathCommands head = arrowheadPath({200, 100}, *end, 2);
    expectNear(head[0].a, {193.75, 95});
}

// Boxes read x, y, width, height, corner radius, border. A connector label is centred on its
// point: 40 × 14 text grows to 54 × 22, so it starts at (100 - 27, 50 - 11) = (73, 39). A group
// label hangs from its point instead, 10 right and 7 down. Text sizes that are negative or not a
// number count as 0.
TEST(ConnectorDecorations, LabelChipsPadTheirText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        ChipBox got;
        ChipBox want;
    } cases[] = {
        {"connector label", connectorLabelChip({100, 50}, 40, 14), {73, 39, 54, 22, 5, 0}},
        {"connector label without text size", connectorLabelChip({0, 0}, nan, -3), {-7, -4, 14, 8, 5, 0}},
        // 12-unit text, 4 above and below, 1-unit border: exactly the 22 minimum.
        {"group label", groupLabelChip({10, 20}, 30, 12), {20, 27, 52, 22, 11, 1}},
        {"group label taller than the minimum", groupLabelChip({0, 0}, 30, 20), {10, 7, 52, 30, 11, 1}},
        {"empty group label still has a chip", groupLabelChip({-28, -48}, 0, 0), {-18, -41, 22, 22, 11, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

}  // namespace
}  // namespace quillory
