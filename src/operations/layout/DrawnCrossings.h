#pragma once

// Crossings as they are drawn: the part's connectors routed by the
// connector router (no stored sides, no labels), as the canvas will draw
// them once the layout is written back.

#include <cstdint>
#include <vector>

#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Pairs of connectors of `graph` whose routes properly cross, with the
// nodes' top-left corners at `corners`. Connectors that share an end node
// count too: their crossings are drawn all the same. Self-loops count for
// nothing.
std::int64_t countDrawnCrossings(const LayoutGraph& graph, const std::vector<Point>& corners);

}  // namespace quillory::layered
