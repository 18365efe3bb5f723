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

// Chooses the edges to reverse as a depth-first walk does: from the sources
// in document order, then from the node not reached yet with the most edges
// out over edges in (the first in document order on a tie), following
// each node's edges in document order; an edge back to a node on the walk's
// current path is reversed. Diagrams are mostly written in the order they
// flow, so these are the loop-backs a person drew as such (a retry, a "not
// yet"), where the degree count may cut a main path instead. Self-loops are
// never reversed; an acyclic graph keeps every edge as it is.
std::vector<bool> findLoopBacks(int nodeCount, const std::vector<LayoutEdge>& edges);

}  // namespace quillory::layered
