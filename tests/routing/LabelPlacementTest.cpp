/*
 * Checks that placeLabels moves a label off its preferred spot when a line or chip is in the way,
 * and that obstacles may be given in two ways with equal results. Each test builds label requests
 * that point at route vectors held by the test, so those vectors must outlive the call and must
 * not move. Results come back in request order, which is how the tests find the label they ask
 * about.
 */
#include "routing/LabelPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::routing {
namespace {

const Size kChip{60, 20};

// The box reaches 30 to each side of the centre and 10 up and down, so a chip at (200, 0) covers x
// 170 to 230 and y -10 to 10.
Box chipAt(Point centre) {
    return {centre.x - kChip.width / 2, centre.y - kChip.height / 2, centre.x + kChip.width / 2,
            centre.y + kChip.height / 2};
}

// A label on a horizontal route from (0, 0) to (400, 0), preferring its
// middle, beside another connector's line through that middle.
TEST(LabelPlacement, MovesOffAnotherConnectorsLineAtAnySlant) {
    struct Case {
        std::string name;
        Point a;
        Point b;
    };
    // The line at a slant meets the route at about x 215.8 rather than 200, which is still within
    // the chip's 170 to 230. The short one lies wholly inside the chip, so a test for crossings of
    // the chip's border alone would miss it.
    const std::vector<Case> cases{
        {"upright", {200, -300}, {200, 300}},
        {"at a slant", {-100, -200}, {500, 180}},
        {"steep, from the right", {230, -400}, {170, 400}},
        {"diagonal, running far beyond the drawing", {-5000, -5200}, {5200, 5000}},
        {"short, inside the chip's place", {195, -5}, {205, 5}},
    };
    const std::vector<Point> route{{0, 0}, {400, 0}};
    const ObstacleGrid noNodes({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point> line{c.a, c.b};
        std::vector<LabelRequest> requests(2);
        requests[0].route = &line;
        requests[0].movable = false;
        requests[1].route = &route;
        requests[1].size = kChip;
        requests[1].preferred = {200, 0};
        const auto centres = placeLabels(requests, noNodes);
        ASSERT_TRUE(centres[1]);
        // The label may slide along its route but not leave it, and the route runs at y 0.
        EXPECT_DOUBLE_EQ(centres[1]->y, 0);
        EXPECT_NE(centres[1]->x, 200);
        // The last argument asks about the chip's interior only, so a chip that just touches the
        // line passes.
        EXPECT_FALSE(segmentMeetsBox(c.a, c.b, chipAt(*centres[1]), true));
    }
}

// Lines and chips handed over as surroundings weigh as they do when each
// is a fixed request of its own.
TEST(LabelPlacement, SurroundingsCountAsFixedRequests) {
    struct Case {
        std::string name;
        LabelSurroundings around;
    };
    const std::vector<Case> cases{
        {"nothing around", {}},
        {"a line across the middle", {{{{200, -50}, {200, 50}}}, {}}},
        {"a chip on the middle and lines either side",
         {{{{150, -50}, {150, 50}}, {{260, -50}, {240, 50}}}, {{{200, 0}, kChip}}}},
        {"slanted lines all along", {{{{0, -40}, {80, 40}}, {{120, -40}, {200, 40}}, {{240, 40}, {320, -40}}}, {}}},
    };
    const std::vector<Point> first{{0, 0}, {400, 0}};
    // The two routes cross at (200, 0), which both movers prefer, so they compete with each other
    // as well as with the surroundings.
    const std::vector<Point> second{{200, -200}, {200, 200}};
    const ObstacleGrid nodes({{380, -100, 480, 100}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LabelRequest> movers(2);
        movers[0].route = &first;
        movers[0].size = kChip;
        movers[0].preferred = {200, 0};
        movers[1].route = &second;
        movers[1].size = kChip;
        movers[1].preferred = {200, 0};
        // This is filled completely before any address is taken below, since a later push_back
        // could reallocate and leave the route pointers dangling.
        std::vector<std::vector<Point>> stand;
        for (const auto& [centre, size] : c.around.chips) stand.push_back({centre});
        for (const auto& [a, b] : c.around.lines) stand.push_back({a, b});
        std::vector<LabelRequest> all;
        for (std::size_t k = 0; k < stand.size(); ++k) {
            LabelRequest fixed;
            fixed.route = &stand[k];
            fixed.movable = false;
            // Chips were pushed before lines, so the first indices are the chips and the rest keep
            // the default size and preferred point.
            if (k < c.around.chips.size()) {
                fixed.size = c.around.chips[k].second;
                fixed.preferred = c.around.chips[k].first;
            }
            all.push_back(fixed);
        }
        all.insert(all.end(), movers.begin(), movers.end());
        const auto expected = placeLabels(all, nodes);
        const auto placed = placeLabels(movers, nodes, c.around);
        ASSERT_EQ(placed.size(), 2u);
        // The movers follow the fixed requests in the combined list. With one chip and two lines
        // they stand at indices 3 and 4 there, but at 0 and 1 here.
        EXPECT_EQ(placed[0], expected[stand.size()]);
        EXPECT_EQ(placed[1], expected[stand.size() + 1]);
    }
}

}  // namespace
}  // namespace quillory::routing
