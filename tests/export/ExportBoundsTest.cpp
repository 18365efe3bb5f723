/*
 * Checks the frame computed around a document for export against tables of worked cases. Each row
 * pairs a document with the expected origin, size and margin: the origin is the content's top left
 * corner without the margin, while width and height include the margin on both sides. The first
 * test frames documents alone, the second adds the boxes the canvas drew.
 */
#include "export/ExportBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeNode;

// Takes the edge by value, so a temporary from a maker can be passed straight in; points it
// already had are replaced.
DiagramEdge withControlPoints(DiagramEdge edge, std::vector<Point> points) {
    edge.controlPoints = std::move(points);
    return edge;
}

TEST(ExportBounds, FramesNodesAndControlPoints) {
    struct Case {
        const char* name;
        Document document;
        ExportBounds want;
    };
    // A default node is 180 by 90, so alone it gives 180 + 2 * 72 = 324 by 234. Only the size is
    // rounded: 100.5 + 144 = 244.5 becomes 245, while an origin of 0.5 stays.
    const Case cases[] = {
        {"empty document", makeDocument({}), {0, 0, 800, 500, 72}},
        {"control points without nodes do not count",
         makeDocument({}, {withControlPoints(makeFreeEdge("e", {0, 0}, {1, 1}), {{900, 900}})}),
         {0, 0, 800, 500, 72}},
        {"single node", makeDocument({makeNode("a", 0, 0)}), {0, 0, 324, 234, 72}},
        {"fractional position rounds up", makeDocument({makeNode("a", 0.5, 0, 100, 50)}), {0.5, 0, 244, 194, 72}},
        {"fractional width rounds up", makeDocument({makeNode("a", 0, 0, 100.5, 50)}), {0, 0, 245, 194, 72}},
        {"a far control point widens the bounds",
         makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)},
                      {withControlPoints(makeEdge("e", "a", "b"), {{980, 10}, {100, -40}})}),
         {0, -40, 1124, 274, 72}},
        {"free ends do not count",
         makeDocument({makeNode("a", 10, 20)}, {makeFreeEdge("f", {-200, -200}, {900, 0})}),
         {10, 20, 324, 234, 72}},
        {"negative positions",
         makeDocument({makeNode("a", -100, -50, 50, 50), makeNode("b", 0, 0, 10, 10)}),
         {-100, -50, 254, 204, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computeExportBounds(c.document), c.want);
    }
    // A margin of 10 gives 180 + 20 by 90 + 20.
    EXPECT_EQ(computeExportBounds(makeDocument({makeNode("a", 0, 0)}), 10), (ExportBounds{0, 0, 200, 110, 10}));
}

// What the canvas drew beyond the nodes (labels, free ends) widens the frame.
TEST(ExportBounds, ReachesTheDrawnBoxes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Document document;
        std::vector<Box> drawn;
        ExportBounds want;
    };
    const Document one = makeDocument({makeNode("a", 0, 0)});
    // The label past both sides spans x from -30 to 210, so the width is 240 + 144 = 384. The chip
    // ends at 220.5, and 364.5 rounds up to 365.
    const Case cases[] = {
        {"a label inside its node changes nothing", one, {{20, 30, 100, 20}}, {0, 0, 324, 234, 72}},
        {"a label past both sides", one, {{-30, 30, 240, 20}}, {-30, 0, 384, 234, 72}},
        {"a free end above and left", one, {{-50, -60, 0, 0}}, {-50, -60, 374, 294, 72}},
        {"a label chip below", one, {{60, 200, 40, 20.5}}, {0, 0, 324, 365, 72}},
        {"boxes that are not finite are skipped",
         one,
         {{inf, 0, 10, 10}, {0, 0, std::nan(""), 1}},
         {0, 0, 324, 234, 72}},
        {"without nodes the frame stays the empty one", makeDocument({}), {{-500, -500, 10, 10}}, {0, 0, 800, 500, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The margin is spelled out only to reach the third parameter; the rows expect the same 72
        // as the default.
        EXPECT_EQ(computeExportBounds(c.document, kExportMargin, c.drawn), c.want);
    }
}

}  // namespace
}  // namespace quillory
