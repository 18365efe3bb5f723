#include "routing/OrthogonalSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::routing {
namespace {

constexpr double kMargin = 10;

// A room walled in on four sides: inside, x 40 to 260 and y 40 to 160.
const std::vector<Box> kRoom{{0, 0, 300, 40}, {0, 160, 300, 200}, {0, 0, 40, 200}, {260, 0, 300, 200}};

std::vector<Box> grown(const std::vector<Box>& boxes) {
    std::vector<Box> result;
    for (const Box& box : boxes) result.push_back(box.inflated(kMargin));
    return result;
}

TEST(OrthogonalSearch, FindsWhatWayRoundThereIsHoweverFarItLies) {
    struct Case {
        std::string name;
        std::vector<Box> boxes;
        SearchEnd start;
        SearchEnd goal;
        bool found;
    };
    const std::vector<Case> cases{
        {"a start walled in", kRoom, {{150, 100}, Side::Right}, {{1000, 100}, Side::Left}, false},
        {"a goal walled in", kRoom, {{1000, 100}, Side::Left}, {{150, 100}, Side::Right}, false},
        {"both ends in the room", kRoom, {{100, 100}, Side::Right}, {{200, 100}, Side::Left}, true},
        // The way round lies beyond every region but the whole drawing.
        {"a wall far taller than the first regions",
         {{150, -2000, 250, 2000}},
         {{0, 0}, Side::Right},
         {{400, 0}, Side::Left},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRequest request;
        request.starts = {c.start};
        request.goals = {c.goal};
        SearchSettings settings;
        settings.margin = kMargin;
        const SearchResult result = searchRoute(ObstacleGrid(c.boxes), ObstacleGrid(grown(c.boxes)), request, settings);
        ASSERT_EQ(result.found, c.found);
        if (!c.found) continue;
        ASSERT_GE(result.points.size(), 2u);
        EXPECT_EQ(result.points.front(), c.start.point);
        EXPECT_EQ(result.points.back(), c.goal.point);
        for (std::size_t i = 1; i < result.points.size(); ++i)
            for (const Box& box : c.boxes)
                EXPECT_FALSE(segmentMeetsBox(result.points[i - 1], result.points[i], box, true)) << i;
    }
}

// The allowance for searches beyond the first region: the way round a wall
// taller than every region is found only while the caller still allows the
// wider searches, each of which it takes; a way near the ends takes none.
TEST(OrthogonalSearch, WiderSearchesAreTakenFromTheCallersAllowance) {
    struct Case {
        std::string name;
        std::vector<Box> boxes;
        std::size_t allowance;
        bool found;
        bool allowanceUsed;
    };
    const std::vector<Box> tallWall{{150, -2000, 250, 2000}};
    const std::vector<Box> shortWall{{150, -20, 250, 20}};
    const std::vector<Case> cases{
        {"no allowance: only the first region", tallWall, 0, false, false},
        {"one wider search is not enough", tallWall, 1, false, true},
        {"enough for every region and the whole drawing", tallWall, 100, true, true},
        {"a way near the ends needs no allowance", shortWall, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRequest request;
        request.starts = {{{0, 0}, Side::Right}};
        request.goals = {{{400, 0}, Side::Left}};
        SearchSettings settings;
        settings.margin = kMargin;
        std::size_t allowance = c.allowance;
        settings.wholeDrawingSearches = &allowance;
        const SearchResult result = searchRoute(ObstacleGrid(c.boxes), ObstacleGrid(grown(c.boxes)), request, settings);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(allowance < c.allowance, c.allowanceUsed);
    }
}

}  // namespace
}  // namespace quillory::routing
