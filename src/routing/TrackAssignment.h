#pragma once

// Tracks: orthogonal routes that the search put on the same grid line are
// moved apart, each onto a track of its own across its channel, in the
// order that crosses least, without coming nearer than the margin to any
// node.

#include <vector>

#include "routing/ObstacleGrid.h"

namespace quillory::routing {

struct TrackedRoute {
    std::vector<Point> points;  // alternating horizontal and vertical segments
    // The first and last segments stay where they are (they leave their
    // ports), as do all segments of a pinned route.
    bool pinned = false;
};

// Moves the inner segments of the unpinned routes apart where they share a
// line with another route's segment, `spacing` apart where the channel has
// room (closer where it has not), keeping `margin` to every node box.
void assignTracks(std::vector<TrackedRoute>& routes, const ObstacleGrid& obstacles, double spacing, double margin);

}  // namespace quillory::routing
