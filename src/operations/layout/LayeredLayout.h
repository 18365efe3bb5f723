#pragma once

#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Runs the whole layered pipeline on `graph` and returns the top-left corner
// of every node. The drawing starts at (0, 0) with no margin; parts of the
// graph that no edge connects are laid out separately and packed side by side.
std::vector<Point> layoutGraph(const LayoutGraph& graph, const LayoutSettings& settings);

}  // namespace quillory::layered
