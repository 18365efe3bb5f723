#include "canvas/gestures/GroupFrameHit.h"

#include <gtest/gtest.h>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeGroup;
using testing::makeNode;

// Group "outer" frames a and b; group "inner" frames b alone and is drawn
// after it, so it wins where the two frames meet.
CanvasScene scene() {
    return buildCanvasScene(makeDocument({makeNode("a", 0, 0, 100, 50), makeNode("b", 300, 0, 100, 50)}, {},
                                         {makeGroup("outer", {"a", "b"}), makeGroup("inner", {"b"})}));
}

const CanvasNodeEntry& frame(const CanvasScene& scene, const std::string& groupId) {
    for (const CanvasNodeEntry& entry : scene.nodes) {
        if (entry.id == "__group_" + groupId) return entry;
    }
    throw std::logic_error("no frame");
}

TEST(GroupFrameHitTest, TheOutlineAndTheLabelSelectTheGroupTheInsideDoesNot) {
    const CanvasScene drawn = scene();
    const CanvasNodeEntry& outer = frame(drawn, "outer");
    const CanvasNodeEntry& inner = frame(drawn, "inner");
    const double left = outer.position.x;
    const double top = outer.position.y;
    const double right = left + outer.width;
    const double bottom = top + outer.height;
    // Every label is measured 40 wide: its chip spans 10..72 right of the
    // frame's left side and 7..29 below its top.
    auto width = [](const std::string&) { return 40.0; };
    struct Case {
        const char* name;
        Point point;
        std::optional<std::string> group;
    };
    const Case cases[] = {
        {"OnTheLeftOutline", {left, top + 100}, "outer"},
        {"JustOutsideWithinTolerance", {left - 5, top + 100}, "outer"},
        {"JustInsideWithinTolerance", {left + 5, top + 100}, "outer"},
        {"TooFarOutside", {left - 7, top + 100}, std::nullopt},
        {"TooFarInside", {left + 7, top + 100}, std::nullopt},
        {"OnTheBottomOutline", {(left + right) / 2, bottom + 2}, "outer"},
        {"TheLabelChip", {left + 40, top + 20}, "outer"},
        {"BesideTheLabelChip", {left + 80, top + 20}, std::nullopt},
        {"TheInnerFramesLabel", {inner.position.x + 15, inner.position.y + 10}, "inner"},
        // Where both outlines run together the frame drawn last wins.
        {"WhereTheOutlinesMeet", {right, top + 100}, "inner"},
        {"NotAPoint", {std::nan(""), top}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupFrameAt(drawn, c.point, 6, width), c.group);
    }
}

TEST(GroupFrameHitTest, FrameIdsNameTheirGroups) {
    EXPECT_EQ(groupIdOfFrame("__group_g1"), "g1");
    EXPECT_EQ(groupIdOfFrame("node_1"), std::nullopt);
    EXPECT_EQ(groupIdOfFrame("__edge_endpoint_e_source"), std::nullopt);
}

}  // namespace
}  // namespace quillory
