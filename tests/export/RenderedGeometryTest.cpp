/*
 * Checks when a node's label counts as not fitting its shape, and the JSON form of measured
 * geometry. The label cases run against one node box, so a differing verdict comes from the node
 * type or the label's box alone. The JSON test compares exact text, which also pins member order
 * and number format.
 */
#include "export/RenderedGeometry.h"

#include <gtest/gtest.h>

#include "document/JsonText.h"

namespace quillory {
namespace {

TEST(RenderedGeometry, NodeContentIssues) {
    // Boxes are x, y, width and height, and labels share the node's coordinates. The two lines lie
    // equally far from the edges, as 90 − 73.8 is 16.2.
    const Box server{0, 0, 180, 90};  // lines at 16.2 and 73.8
    struct Case {
        const char* name;
        NodeType type;
        Box label;
        bool issue;
    };
    // The tolerance is one pixel, inclusive. A label from −1 to 181 passes, while 80 + 11.5 = 91.5
    // lies beyond the allowed 91. For the server line at 16.2, a label top of 17.2 is 1.0 away and
    // still counts as crossed; 17.3 is 1.1 away and does not.
    const Case cases[] = {
        {"label inside", NodeType::Rectangle, {20, 36, 140, 18}, false},
        {"one pixel out is tolerated", NodeType::Rectangle, {-1, -1, 182, 92}, false},
        {"just over a pixel out on the left", NodeType::Rectangle, {-1.01, 36, 100, 18}, true},
        {"out at the bottom", NodeType::Rectangle, {20, 80, 100, 11.5}, true},
        {"one line inside a server", NodeType::Server, {20, 36, 140, 18}, false},
        {"four lines of 15-unit text cross both server lines", NodeType::Server, {20, 9, 140, 72}, true},
        {"a server line just within a pixel above the label", NodeType::Server, {20, 17.2, 140, 18}, true},
        {"a server line further than a pixel away", NodeType::Server, {20, 17.3, 140, 18}, false},
        {"the same label in a rectangle", NodeType::Rectangle, {20, 9, 140, 72}, false},
        // The diamond's edges run from (90, 0) to (180, 45): at 18 below
        // the top a box may reach 36 either side of the middle.
        {"two lines inside a diamond", NodeType::Diamond, {56, 27, 68, 36}, false},
        // 9 above the middle the diamond spans 18 to 162.
        {"a wide line across a diamond's edges", NodeType::Diamond, {10, 36, 160, 18}, true},
        {"four lines over a diamond's tips", NodeType::Diamond, {50, 9, 80, 72}, true},
        {"one line inside an ellipse", NodeType::Ellipse, {30, 36, 120, 18}, false},
        {"a box's corner over an ellipse", NodeType::Ellipse, {5, 5, 40, 20}, true},
        {"under the note's cut corner", NodeType::Note, {140, 2, 38, 16}, true},
        {"the cloud's flat bottom", NodeType::Cloud, {60, 50, 60, 18}, false},
        {"over the dip between the cloud's lobes", NodeType::Cloud, {20, 20, 140, 18}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasNodeContentIssue(c.type, c.label, server), c.issue);
    }
    // A server label beside the node (no horizontal overlap) only breaks out.
    EXPECT_FALSE(labelCrossesServerLines({200, 9, 40, 72}, server));
}

TEST(RenderedGeometry, JsonForm) {
    RenderedGeometry geometry;
    geometry.edges.push_back({"e1", {{0, 0}, {1.5, 2}}, Box{1, 2, 3, 4}});
    // An edge without label bounds drops the labelBounds member altogether, whereas an empty point
    // list is still written as [].
    geometry.edges.push_back({"e2", {}, std::nullopt});
    geometry.nodeContentIssueIds = {"n"};
    EXPECT_EQ(writeCompactSorted(toJson(geometry)),
              R"({"edges":[{"id":"e1","labelBounds":{"height":4,"width":3,"x":1,"y":2},"points":[{"x":0,"y":0},)"
              R"({"x":1.5,"y":2}]},{"id":"e2","points":[]}],"nodeContentIssueIds":["n"]})");
}

}  // namespace
}  // namespace quillory
