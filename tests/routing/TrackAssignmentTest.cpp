#include "routing/TrackAssignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quillory::routing {
namespace {

// Two nodes stacked 40 apart: a horizontal channel from y 100 to 140, of
// which 110 to 130 keeps the 10-unit margin.
const std::vector<Box> kStacked{{0, 0, 200, 100}, {0, 140, 200, 240}};
constexpr double kRoomLow = 110;
constexpr double kRoomHigh = 130;

// A route that comes down (or up) from y 50 at x `in`, runs along the
// channel at `line` and goes back at x `out`; its ends lie outside the
// channel so that only its middle runs there.
TrackedRoute channelRoute(double in, double out, double line = 120) {
    return {{{in - 30, 50}, {in, 50}, {in, line}, {out, line}, {out, 50}, {out + 30, 50}}};
}

double channelLine(const TrackedRoute& route) { return route.points[2].y; }

TEST(TrackAssignment, RoutesInOneChannelGetTracksOfTheirOwn) {
    struct Case {
        std::string name;
        std::vector<TrackedRoute> routes;
        double leastGap;  // between routes that run beside each other
    };
    const std::vector<Case> cases{
        {"three fit at full spacing", {channelRoute(-40, 240), channelRoute(-60, 260), channelRoute(-80, 280)}, 8},
        {"five close up to fit the room",
         {channelRoute(-40, 240), channelRoute(-60, 260), channelRoute(-80, 280), channelRoute(-100, 300),
          channelRoute(-120, 320)},
         4},
        {"seven share a room too narrow even for that evenly",
         {channelRoute(-40, 240), channelRoute(-60, 260), channelRoute(-80, 280), channelRoute(-100, 300),
          channelRoute(-120, 320), channelRoute(-140, 340), channelRoute(-160, 360)},
         3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrackedRoute> routes = c.routes;
        assignTracks(routes, ObstacleGrid(kStacked), 8, 10);
        std::vector<double> lines;
        for (const TrackedRoute& route : routes) {
            lines.push_back(channelLine(route));
            EXPECT_GE(lines.back(), kRoomLow - 1e-9);
            EXPECT_LE(lines.back(), kRoomHigh + 1e-9);
        }
        std::sort(lines.begin(), lines.end());
        for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i] - lines[i - 1], c.leastGap - 1e-9) << i;
    }
}

TEST(TrackAssignment, RoutesOneAfterAnotherKeepTheirLine) {
    // The first leaves the channel before the second enters it.
    std::vector<TrackedRoute> routes{channelRoute(-40, 60), channelRoute(140, 260)};
    assignTracks(routes, ObstacleGrid(kStacked), 8, 10);
    EXPECT_DOUBLE_EQ(channelLine(routes[0]), 120);
    EXPECT_DOUBLE_EQ(channelLine(routes[1]), 120);
}

TEST(TrackAssignment, PinnedRoutesStayWhereTheyAre) {
    std::vector<TrackedRoute> routes{channelRoute(-40, 240), channelRoute(-60, 260)};
    routes[0].pinned = true;
    const auto pinned = routes[0].points;
    assignTracks(routes, ObstacleGrid(kStacked), 8, 10);
    EXPECT_EQ(routes[0].points, pinned);
    EXPECT_GE(std::abs(channelLine(routes[1]) - 120), 8 - 1e-9);
}

}  // namespace
}  // namespace quillory::routing
