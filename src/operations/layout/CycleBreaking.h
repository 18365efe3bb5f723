#pragma once

#include <vector>

#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Chooses the edges to reverse so that the rest of the graph has no cycle.
// A greedy sequence (Eades, Lin and Smyth): sinks go to the end, sources to
// the front, otherwise the node with the largest out-minus-in degree goes
// next; every tie goes to the node that comes first in document order. An
// edge whose source comes after its target in that sequence is reversed.
// Self-loops are never reversed (they take no part in layering). An acyclic
// graph keeps every edge as it is.
std::vector<bool> findReversedEdges(int nodeCount, const std::vector<LayoutEdge>& edges);

}  // namespace quillory::layered
