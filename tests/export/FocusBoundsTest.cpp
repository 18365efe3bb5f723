/*
 * Checks the box that computeFocusBounds puts round chosen nodes of a small drawing built by
 * sample(). One test compares whole boxes, margin included, and the other reads the error raised
 * when IDs match no node. Both work on the same three nodes and two bent connectors.
 */
#include "export/FocusBounds.h"

#include <gtest/gtest.h>

#include "export/ExportError.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

DiagramEdge withControlPoints(DiagramEdge edge, std::vector<Point> points) {
    edge.controlPoints = std::move(points);
    return edge;
}

// a and b near the origin, c far off; a → b bends above both, a → c far out.
Document sample() {
    return makeDocument(
        {makeNode("a", 0, 0, 100, 50), makeNode("b", 300, 200, 100, 50), makeNode("c", 5000, 4000, 100, 50)},
        {withControlPoints(makeEdge("ab", "a", "b"), {{500, -100}}),
         withControlPoints(makeEdge("ac", "a", "c"), {{9000, 9000}})});
}

TEST(FocusBounds, FramesTheNodesAndTheBendsBetweenThem) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        ExportBounds want;
    };
    // The size takes in a margin of 72 on every side, while x and y are the content's own corner:
    // a and b with the bend at (500, -100) span 500 × 350, which makes 644 × 494.
    const Case cases[] = {
        {"one node", {"a"}, {0, 0, 244, 194, 72}},
        {"two nodes and the bend between", {"a", "b"}, {0, -100, 644, 494, 72}},
        {"named twice", {"b", "b"}, {300, 200, 244, 194, 72}},
        {"a connector to a node left out does not count", {"c"}, {5000, 4000, 244, 194, 72}},
    };
    const Document document = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computeFocusBounds(document, c.ids), c.want);
    }
}

TEST(FocusBounds, NamesTheIdsOfNoNode) {
    try {
        // Unknown IDs are named once each, in the order asked, so the second "ghost" adds nothing.
        computeFocusBounds(sample(), {"a", "ghost", "b", "ghost", "gone"});
        ADD_FAILURE() << "no error";
    } catch (const ExportError& error) {
        EXPECT_STREQ(error.what(), "No node to focus on with the ID \"ghost\", \"gone\"");
    }
}

}  // namespace
}  // namespace quillory
