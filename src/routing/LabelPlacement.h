#pragma once

// Label chips placed on their connectors' routes where they cover no node,
// no other label and no other connector's line.

#include <optional>
#include <utility>
#include <vector>

#include "routing/ObstacleGrid.h"

namespace quillory::routing {

struct LabelRequest {
    const std::vector<Point>* route = nullptr;  // the connector's drawn points
    std::optional<Size> size;                   // nothing: no label
    Point preferred;                            // where it sits when that place is free
    bool movable = true;                        // false: it stays at `preferred`
};

// The centre of every label, in request order (nothing where there is no
// label). Fixed labels are placed first; the others, in order, take the
// first free place on their route, tried from the preferred place outwards,
// or the least crowded one when none is free.
std::vector<std::optional<Point>> placeLabels(const std::vector<LabelRequest>& requests, const ObstacleGrid& nodes);

// What stays where it is around the labels being placed: the segments of
// other connectors and their label chips (centre and size).
struct LabelSurroundings {
    std::vector<std::pair<Point, Point>> lines;
    std::vector<std::pair<Point, Size>> chips;
};

// The same, among `around` as well: as if each of its lines and chips were
// a fixed request of its own before the others.
std::vector<std::optional<Point>> placeLabels(const std::vector<LabelRequest>& requests, const ObstacleGrid& nodes,
                                              const LabelSurroundings& around);

}  // namespace quillory::routing
