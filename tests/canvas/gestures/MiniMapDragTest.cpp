/*
 * Checks how a drag in the mini-map moves the visible area: the press fixes the distance from the
 * pointer to the centre, and later pointer positions add it back.
 */
#include "canvas/gestures/MiniMapDrag.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(MiniMapDrag, TheFrameMovesWithThePointerFromWhereItWasTaken) {
    const ViewBox visible{100, 50, 400, 200};  // centre (300, 150)
    struct Case {
        const char* name;
        Point pressed;
        Point pointer;
        Point wantCentre;
    };
    // Pressed at (120, 60), the centre is (180, 90) away, so the pointer at (220, 160) gives (400,
    // 250). The frame spans 100..500 by 50..250; a press outside it keeps no distance.
    const Case cases[] = {
        {"pressed at the centre follows the pointer", {300, 150}, {350, 170}, {350, 170}},
        {"pressed off-centre keeps its hold", {120, 60}, {220, 160}, {400, 250}},
        {"pressed on the frame's edge is inside", {500, 250}, {500, 250}, {300, 150}},
        {"pressed outside jumps the centre to the pointer", {900, 900}, {900, 900}, {900, 900}},
        {"then drags from there", {-10, 150}, {20, 140}, {20, 140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MiniMapDrag drag = startMiniMapDrag(c.pressed, visible);
        EXPECT_EQ(miniMapDragCentre(drag, c.pointer), c.wantCentre);
    }
    // A press without a move leaves a view taken by its frame where it is.
    EXPECT_EQ(miniMapDragCentre(startMiniMapDrag({150, 70}, visible), {150, 70}), (Point{300, 150}));
}

}  // namespace
}  // namespace quillory
