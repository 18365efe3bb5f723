/*
 * Checks how LineUsage counts earlier runs that a new step would share a line with or run close
 * to. One fixed set of runs is queried with steps that differ in place, direction and end nodes;
 * count looks at the step's own line, and countNear also takes in parallel lines within a
 * distance.
 */
#include "routing/OrthogonalSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::routing {
namespace {

// Three earlier runs: two along y 100 (of the connectors 1 -> 2 and 3 -> 4),
// one along y 112 (5 -> 6), and a vertical one at x 100 (7 -> 8).
LineUsage usage() {
    LineUsage usage;
    usage.add({0, 100}, {200, 100}, 1, 2);
    usage.add({150, 100}, {400, 100}, 3, 4);
    usage.add({0, 112}, {300, 112}, 5, 6);
    usage.add({100, 0}, {100, 300}, 7, 8);
    return usage;
}

TEST(LineUsage, CountsUnrelatedRunsAlongAStep) {
    struct Case {
        std::string name;
        Point from;
        Point to;
        std::size_t source;
        std::size_t target;
        int onLine;
        int within15;
    };
    // The step at y 106 lies on no run but 6 away from all three horizontal ones, hence 0 and 3.
    // At y 100, the run at y 112 is 12 away and adds one to the near count.
    const std::vector<Case> cases{
        {"both runs on the line", {160, 100}, {180, 100}, 10, 11, 2, 3},
        {"only where the step overlaps", {250, 100}, {260, 100}, 10, 11, 1, 2},
        {"a connector of node 1 does not count the run of 1 -> 2", {160, 100}, {180, 100}, 1, 11, 1, 2},
        {"nor does one into node 4 count 3 -> 4", {160, 100}, {180, 100}, 10, 4, 1, 2},
        {"beside the runs, only the near count", {160, 106}, {180, 106}, 10, 11, 0, 3},
        {"a vertical step sees the vertical run only", {100, 50}, {100, 150}, 10, 11, 1, 1},
        {"touching ends do not overlap", {400, 100}, {500, 100}, 10, 11, 0, 0},
    };
    const LineUsage runs = usage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs.count(c.from, c.to, c.source, c.target), c.onLine);
        EXPECT_EQ(runs.countNear(c.from, c.to, 15, c.source, c.target), c.within15);
    }
}

}  // namespace
}  // namespace quillory::routing
