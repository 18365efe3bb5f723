#pragma once

#include <vector>

#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Assigns every node a layer, 0 upwards, so that each edge goes from a lower
// to a strictly higher layer, keeping edges short (few long-edge dummies).
// `edges` must be acyclic and hold no self-loops. Every layer from 0 to the
// highest one holds at least one node.
std::vector<int> assignLayers(int nodeCount, const std::vector<LayoutEdge>& edges);

}  // namespace quillory::layered
