#pragma once

#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Splits the graph into its connected parts (edge direction ignored). Each
// part lists its nodes in document order; parts are ordered by their first node.
std::vector<std::vector<int>> connectedComponents(const LayoutGraph& graph);

// Places boxes of the given sizes in rows, left to right, in the given
// order, starting a new row when the next box would make the row wider than
// the target width (the widest box, or the width that gives the whole
// arrangement an aspect of about 1.6, whichever is larger). Boxes are
// `spacing` apart; returns their top-left corners, the first at (0, 0).
std::vector<Point> packComponents(const std::vector<Size>& sizes, double spacing);

}  // namespace quillory::layered
