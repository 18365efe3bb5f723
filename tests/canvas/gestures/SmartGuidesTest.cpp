#include "canvas/gestures/SmartGuides.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quillory {

std::ostream& operator<<(std::ostream& out, const GuideLine& line) {
    return out << (line.kind == GuideKind::Alignment ? "align " : "space ") << "(" << line.from.x << ", " << line.from.y
               << ")-(" << line.to.x << ", " << line.to.y << ")";
}

namespace {

// Two boxes in a row 200 apart, and one far away in a bucket of its own.
SnapTargets targets() { return SnapTargets({{0, 0, 100, 50}, {300, 0, 100, 50}, {5000, 5000, 100, 50}}); }

using Guides = std::vector<GuideLine>;
constexpr GuideKind kAlign = GuideKind::Alignment;
constexpr GuideKind kSpace = GuideKind::Spacing;

TEST(SmartGuidesTest, DragPositionsSnapToNearbyEdgesCentresAndSpacing) {
    struct Case {
        const char* name;
        GuideBox moving;
        double tolerance;
        SnapLines lines;
        // What comes back: nullopt for an axis that did not snap.
        std::optional<double> dx, dy;
        Guides guides;
    };
    const SnapLines all;
    SnapLines rightOnly{false, false, true, false, false, false, false};
    const Case cases[] = {
        // All three lines are 4 off; the left edge is looked at first.
        {"LeftEdgeOnLeftEdge", {4, 120, 100, 50}, 6, all, -4, std::nullopt, {{kAlign, {0, 0}, {0, 170}}}},
        {"CentreOnCentre", {22, 120, 60, 50}, 6, all, -2, std::nullopt, {{kAlign, {50, 0}, {50, 170}}}},
        {"RightEdgeOnALeftEdge", {203, 100, 100, 50}, 6, all, -3, std::nullopt, {{kAlign, {300, 0}, {300, 150}}}},
        // Midway between the pair, and its top on both boxes' middles.
        {"EqualGapsBetweenAndMiddlesInLine",
         {150, 27, 100, 50},
         6,
         all,
         0,
         -2,
         {{kSpace, {100, 50}, {150, 50}}, {kSpace, {250, 50}, {300, 50}}, {kAlign, {0, 25}, {400, 25}}}},
        // After the pair, the pair's gap again; tops on the pair's tops.
        {"TheRowsGapRepeated",
         {597, 0, 100, 50},
         6,
         all,
         3,
         0,
         {{kSpace, {100, 25}, {300, 25}}, {kSpace, {400, 25}, {600, 25}}, {kAlign, {0, 0}, {700, 0}}}},
        // Before the pair, likewise.
        {"TheRowsGapRepeatedBefore",
         {-297, 0, 100, 50},
         6,
         all,
         -3,
         0,
         {{kSpace, {-200, 25}, {0, 25}}, {kSpace, {100, 25}, {300, 25}}, {kAlign, {-300, 0}, {400, 0}}}},
        {"JustOutOfTolerance", {7, 120, 100, 50}, 6, all, std::nullopt, std::nullopt, {}},
        // Zoomed in twice: 6 screen pixels are 3 canvas units.
        {"ZoomedInTheToleranceShrinks", {4, 120, 100, 50}, 3, all, std::nullopt, std::nullopt, {}},
        // A resize of the right side: the left edge (0 off) may not snap.
        {"ResizeSnapsOnlyTheMovedSide",
         {0, 120, 97, 50},
         6,
         rightOnly,
         3,
         std::nullopt,
         {{kAlign, {100, 0}, {100, 170}}}},
        {"TheFarBoxInItsOwnBucket",
         {5004, 5100, 100, 50},
         6,
         all,
         -4,
         std::nullopt,
         {{kAlign, {5000, 5000}, {5000, 5150}}}},
        {"NothingWithinReach", {2000, 2000, 100, 50}, 6, all, std::nullopt, std::nullopt, {}},
    };
    const SnapTargets index = targets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuideSnap snap = index.snap(c.moving, c.tolerance, 1000, c.lines);
        EXPECT_EQ(snap.snappedX, c.dx.has_value());
        EXPECT_EQ(snap.snappedY, c.dy.has_value());
        EXPECT_DOUBLE_EQ(snap.dx, c.dx.value_or(0));
        EXPECT_DOUBLE_EQ(snap.dy, c.dy.value_or(0));
        EXPECT_EQ(snap.guides, c.guides);
    }
}

TEST(SmartGuidesTest, NoTargetsOrNoToleranceSnapNothing) {
    EXPECT_FALSE(SnapTargets().snap({4, 0, 100, 50}, 6, 1000).snappedX);
    const GuideSnap snap = targets().snap({4, 0, 100, 50}, 0, 1000);
    EXPECT_FALSE(snap.snappedX || snap.snappedY);
    EXPECT_TRUE(snap.guides.empty());
}

// Many boxes on a grid of buckets: the index finds what a scan of every box
// would, wherever the moved box is.
TEST(SmartGuidesTest, TheIndexFindsWhatAFullScanFinds) {
    std::vector<GuideBox> boxes;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 12; ++column) boxes.push_back({column * 230.0 + row * 7, row * 170.0, 120, 60});
    }
    const SnapTargets indexed(boxes);
    constexpr double reach = 400;
    for (const GuideBox moving :
         {GuideBox{463, 338, 120, 60}, GuideBox{1843, 1535, 80, 40}, GuideBox{-3, 2, 120, 60}}) {
        SCOPED_TRACE(::testing::Message() << moving.x << ", " << moving.y);
        // The scan: only the boxes within reach, all of them looked at.
        std::vector<GuideBox> inReach;
        for (const GuideBox& box : boxes) {
            const bool near = box.right() >= moving.left() - reach && box.left() <= moving.right() + reach &&
                              box.bottom() >= moving.top() - reach && box.top() <= moving.bottom() + reach;
            if (near) inReach.push_back(box);
        }
        ASSERT_LT(inReach.size(), boxes.size());
        const GuideSnap near = indexed.snap(moving, 6, reach);
        const GuideSnap scanned = SnapTargets(inReach).snap(moving, 6, 1e6);
        EXPECT_EQ(near.snappedX, scanned.snappedX);
        EXPECT_EQ(near.snappedY, scanned.snappedY);
        EXPECT_DOUBLE_EQ(near.dx, scanned.dx);
        EXPECT_DOUBLE_EQ(near.dy, scanned.dy);
        EXPECT_EQ(near.guides, scanned.guides);
        EXPECT_TRUE(near.snappedX || near.snappedY);
    }
}

}  // namespace
}  // namespace quillory
