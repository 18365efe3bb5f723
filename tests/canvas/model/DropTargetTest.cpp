#include "canvas/model/DropTarget.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "support/DocumentBuilder.h"

namespace quillory {

void PrintTo(const DropTarget& target, std::ostream* out) {
    *out << "(" << target.point.x << ", " << target.point.y << ") " << target.nodeId.value_or("no node") << " "
         << (target.side ? toString(*target.side) : "no side");
}

namespace {

using testing::makeDocument;
using testing::makeNode;

// "a" at (0, 0) 180 × 90; "b" overlaps its right part and is later in the
// document, so it is drawn on top.
Document overlappingNodes() { return makeDocument({makeNode("a", 0, 0), makeNode("b", 120, 40, 100, 100)}); }

TEST(DropTarget, FindsTheNodeUnderThePointAndItsNearestSide) {
    struct Case {
        const char* name;
        Point point;
        std::optional<std::string> nodeId;
        std::optional<HandleSide> side;
    };
    const Case cases[] = {
        {"near the top of a", {60, 5}, "a", HandleSide::Top},
        {"near the left of a", {3, 50}, "a", HandleSide::Left},
        {"near the bottom of a", {60, 88}, "a", HandleSide::Bottom},
        {"on a's left border", {0, 45}, "a", HandleSide::Left},
        {"on a's bottom border", {20, 90}, "a", HandleSide::Bottom},
        {"where both overlap, the later node", {125, 60}, "b", HandleSide::Left},
        {"on b's right border", {220, 100}, "b", HandleSide::Right},
        {"just outside a", {-0.5, 45}, std::nullopt, std::nullopt},
        {"empty canvas", {400, 400}, std::nullopt, std::nullopt},
        // On a corner two sides are equally near: top, right, bottom, left.
        {"a's top-left corner", {0, 0}, "a", HandleSide::Top},
        {"a's top-right corner", {180, 0}, "a", HandleSide::Top},
        {"b's bottom-right corner", {220, 140}, "b", HandleSide::Right},
        {"b's bottom-left corner", {120, 140}, "b", HandleSide::Bottom},
        {"a's centre, top and bottom tie", {90, 45}, "a", HandleSide::Top},
    };
    const Document document = overlappingNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropTarget(document, c.point), (DropTarget{c.point, c.nodeId, c.side}));
    }
}

TEST(DropTarget, AGivenNodeIsTakenWhereverThePointIs) {
    const Document document = overlappingNodes();
    // Inside b's box, but the caller clicked a: a's nearest side.
    EXPECT_EQ(dropTarget(document, {150, 60}, "a"), (DropTarget{{150, 60}, "a", HandleSide::Right}));
    // Outside a altogether: still a, the side facing the point.
    EXPECT_EQ(dropTarget(document, {60, -30}, "a"), (DropTarget{{60, -30}, "a", HandleSide::Top}));
    // An id no node has (an internal entry, a node deleted meanwhile).
    EXPECT_EQ(dropTarget(document, {60, 5}, "__group_g1"), (DropTarget{{60, 5}, std::nullopt, std::nullopt}));
}

TEST(DropTarget, NeverLandsOnAPointThatIsNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DropTarget target = dropTarget(overlappingNodes(), {nan, 10});
    EXPECT_FALSE(target.nodeId);
    EXPECT_FALSE(target.side);
}

}  // namespace
}  // namespace quillory
