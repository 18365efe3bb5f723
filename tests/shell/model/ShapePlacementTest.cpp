/*
 * Checks where a newly added shape goes when its place may be taken. clearShapeCentre starts at
 * the wanted centre and moves diagonally until the shape keeps a gap to the document's nodes.
 */
#include "shell/model/ShapePlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

TEST(ShapePlacement, ANewShapeCascadesToTheFirstClearPlace) {
    struct Case {
        const char* name;
        std::vector<DiagramNode> nodes;
        Point centre;
        Point expected;
    };
    // A 180 × 90 shape centred on (400, 300) covers 310..490 × 255..345.
    const Case cases[] = {
        {"an empty canvas: the middle", {}, {400, 300}, {400, 300}},
        {"nodes far away: the middle", {makeNode("far", 1000, 1000)}, {400, 300}, {400, 300}},
        {"a shape already in the middle: three steps on, clear of its bottom right corner",
         {makeNode("first", 310, 255)},
         {400, 300},
         {520, 420}},
        {"two earlier shapes in the cascade: past both",
         {makeNode("first", 310, 255), makeNode("second", 430, 375)},
         {400, 300},
         {640, 540}},
        {"a node just further than the gap: the middle", {makeNode("beside", 510, 255)}, {400, 300}, {400, 300}},
        {"a node just within the gap: moved on", {makeNode("beside", 505, 255, 20, 20)}, {400, 300}, {440, 340}},
        {"a point that is not finite stays as it is",
         {makeNode("first", 0, 0)},
         {std::numeric_limits<double>::infinity(), 0},
         {std::numeric_limits<double>::infinity(), 0}},
    };
    // Each step adds 40 to x and y. With a shape in the middle, step two covers 390..570 ×
    // 335..425 and still overlaps it; step three starts at y 375, 30 below its bottom edge 345. A
    // node at x 510 is 20 away from the right edge 490, which is enough, but 15 is too near.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point placed = clearShapeCentre(makeDocument(c.nodes), c.centre, {180, 90});
        EXPECT_EQ(placed.x, c.expected.x);
        EXPECT_EQ(placed.y, c.expected.y);
    }
}

TEST(ShapePlacement, ACanvasFullAlongTheCascadeTakesTheMiddle) {
    // One huge node covers every try.
    const Document full = makeDocument({makeNode("wall", -10000, -10000, 30000, 30000)});
    // The search has to give up after a limited number of steps, and it then returns the wanted
    // centre even though the shape overlaps there.
    const Point placed = clearShapeCentre(full, {400, 300}, {180, 90});
    EXPECT_EQ(placed.x, 400);
    EXPECT_EQ(placed.y, 300);
}

}  // namespace
}  // namespace quillory
