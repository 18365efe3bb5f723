#pragma once

// The search for one orthogonal route around node boxes: a shortest path,
// bends counted as extra length, over the lines of a sparse grid made of the
// box borders (kept a margin away from every node) and the middles of the
// channels between them, near the connector's ends.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "routing/ObstacleGrid.h"
#include "routing/RouteGeometry.h"

namespace quillory::routing {

inline constexpr std::size_t kNoNode = std::numeric_limits<std::size_t>::max();

// One way in or out of the route: the route leaves (or enters) `point` along
// `side`, runs kStubLength straight, and the search starts (or ends) there.
// `penalty` is added to the cost of routes that use it.
struct SearchEnd {
    Point point;
    Side side = Side::Top;
    double penalty = 0;
};

struct SearchRequest {
    std::vector<SearchEnd> starts;
    std::vector<SearchEnd> goals;
    // Nodes the route may touch at its stubs (its own ends); kNoNode for a free end.
    std::size_t sourceNode = kNoNode;
    std::size_t targetNode = kNoNode;
};

// The runs earlier routes took, by line, with the end nodes of their
// connectors: a search pays for running along the runs of connectors that
// share no end node with its own, so that unrelated routes take tracks of
// their own where there are (connectors of one node may run together).
class LineUsage {
public:
    // A run out of a port (`portRun`) counts for crossings only.
    void add(Point a, Point b, std::size_t sourceNode = kNoNode, std::size_t targetNode = kNoNode,
             bool portRun = false);
    // How many earlier runs of connectors without the end node `sourceNode`
    // or `targetNode` overlap the step from `a` to `b` (on one line).
    int count(Point a, Point b, std::size_t sourceNode = kNoNode, std::size_t targetNode = kNoNode) const;
    // The same over every line within `reach` of the step's line.
    int countNear(Point a, Point b, double reach, std::size_t sourceNode = kNoNode,
                  std::size_t targetNode = kNoNode) const;
    // How many earlier runs, those out of ports included, the step from `a`
    // to `b` crosses (each passing through the step's inside).
    int crossings(Point a, Point b) const;

private:
    struct Use {
        double low;
        double high;
        std::size_t sourceNode;
        std::size_t targetNode;
        bool portRun;
    };
    static std::int64_t key(double line);
    static int countUses(const std::vector<Use>& uses, double low, double high, std::size_t sourceNode,
                         std::size_t targetNode);
    // Horizontal runs, then vertical ones, by line in order.
    std::map<std::int64_t, std::vector<Use>> runs_[2];
};

struct SearchSettings {
    double margin = 10;       // least distance between a route and any node box
    double bendCost = 40;     // a bend costs as much as this much length
    double firstReach = 120;  // how far beyond its ends' box the first search looks
    // What a step pays, as a share of its length, where it runs along a
    // node's side at the margin, across the stubs of that side's connectors:
    // enough that a route takes the channel's middle or another channel
    // instead, short of a detour round a node.
    double sideCost = 4;
    const LineUsage* usage = nullptr;
    // What a step pays, as a share of its length, for each earlier unrelated run along it.
    double sharedCost = 1.0;
    // What a step pays for each earlier run it crosses.
    double crossingCost = 20;
    // What a step pays, as a share of its length, for each earlier unrelated
    // run within `channelReach` of its line beyond the first `channelTracks`.
    double channelCost = 0.25;
    double channelReach = 20;
    int channelTracks = 2;
    // How many more searches beyond the first region (wider regions, the
    // whole drawing) the caller allows, taken one by one; none is made once
    // it is 0. Unset: no limit. When many connectors find no way near their
    // ends (nodes piled on each other, as a paste over its originals leaves
    // them), each would search ever wider in vain, and a large drawing could
    // take seconds.
    std::size_t* wholeDrawingSearches = nullptr;
};

struct SearchResult {
    bool found = false;
    std::size_t start = 0;  // index of the start and goal taken
    std::size_t goal = 0;
    std::vector<Point> points;  // from the start's point to the goal's point, corners only
    double cost = 0;
};

// The cheapest route from any start to any goal. `inflated` holds the same
// boxes as `obstacles`, each grown by the settings' margin. It looks near
// the ends first, then further out; nothing is found when no route exists.
SearchResult searchRoute(const ObstacleGrid& obstacles, const ObstacleGrid& inflated, const SearchRequest& request,
                         const SearchSettings& settings = {});

}  // namespace quillory::routing
