// Crossings of the connectors as the router draws them between laid-out
// nodes, which the layout compares its candidate drawings by.

#include "operations/layout/DrawnCrossings.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillory::layered {
namespace {

struct DrawnCase {
    const char* name;
    std::vector<Point> corners;  // every node 100 x 50
    std::vector<LayoutEdge> edges;
    std::int64_t crossings;
};

TEST(DrawnCrossings, CountsPairsOfRoutesThatCross) {
    // Two columns: a (0) above b (1) on the left, c (2) above d (3) on the right.
    const std::vector<Point> columns{{0, 0}, {0, 200}, {400, 0}, {400, 200}};
    const std::vector<DrawnCase> cases = {
        {"side by side", columns, {{0, 2}, {1, 3}}, 0},
        {"swapped ends cross once", columns, {{0, 3}, {1, 2}}, 1},
        {"a shared source fans out without crossing", columns, {{0, 2}, {0, 3}}, 0},
        {"a self-loop counts for nothing", columns, {{0, 0}, {0, 3}, {1, 2}}, 1},
        // c sits between a and b: the route from a down to b goes round it
        // on the side away from d and crosses nothing.
        {"a route round a node", {{0, 0}, {0, 300}, {0, 150}, {400, 150}}, {{0, 1}, {2, 3}}, 0},
        {"nothing to cross", columns, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutGraph graph;
        graph.nodeSizes.assign(c.corners.size(), Size{100, 50});
        graph.edges = c.edges;
        EXPECT_EQ(countDrawnCrossings(graph, c.corners), c.crossings);
    }
}

}  // namespace
}  // namespace quillory::layered
