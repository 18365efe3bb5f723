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

// Exchanges neighbouring nodes of a layer in the drawing, each taking the
// other's place so that the layer keeps its extent, where that removes
// crossings of the connectors or, at no cost, puts the two into document
// order; then also pairs of such exchanges in neighbouring layers joined by an
// edge, which can untangle what no single exchange can. Nothing moves along
// the direction. The work is bounded, so large drawings get fewer passes.
void refineDrawing(const LayoutGraph& graph, const std::vector<int>& layerOf, LayoutDirection direction,
                   double nodeSpacing, std::vector<Point>& corners);

}  // namespace quillory::layered
