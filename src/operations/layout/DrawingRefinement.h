#pragma once

// Connectors are drawn as straight lines between node centres, not along the
// layered routes, so a long edge can cross lines that its route avoids. These
// work on the finished drawing of one connected part.

#include <cstdint>
#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

struct DrawingScore {
    std::int64_t crossings = 0;   // proper crossings of the straight connectors
    std::int64_t inversions = 0;  // neighbours in a layer out of document order
    friend auto operator<=>(const DrawingScore&, const DrawingScore&) = default;
};

// Scores the drawing `corners` (top-left of each node) of `graph`, whose
// nodes lie in the layers `layerOf`. Self-loops cross nothing.
DrawingScore scoreDrawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
                          const std::vector<Point>& corners);

// Improves the drawing against crossings of the connectors, then against
// neighbours out of document order. Neighbouring nodes of a layer exchange
// places (the pair keeps the stretch it covered) where that removes
// crossings or, at no cost, puts them into document order; on drawings with
// many connectors only the latter. Single nodes slide across within the room
// their layer leaves them (at least `nodeSpacing` to each neighbour; the
// outermost up to one spacing beyond the drawing) where that removes
// crossings. Pairs of exchanges in neighbouring layers joined by an edge
// restore document order where no single exchange can without a crossing.
// Nothing moves along the direction. The work is bounded, so large drawings
// get fewer passes.
void refineDrawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
                   double nodeSpacing, std::vector<Point>& corners);

}  // namespace quillory::layered
