#pragma once

#include <cstdint>
#include <vector>

#include "operations/layout/LayeredGraph.h"

namespace quillory::layered {

// Orders the nodes within each layer of `graph` to keep edge crossings low.
// Layers start in document order; sweeps sort each layer by the barycentre
// of its neighbours in the layer before (or after), ties going to document
// order, and adjacent exchanges then remove crossings. The best order seen is
// kept. Finally, neighbouring real nodes are put back into document order
// wherever that adds no crossing.
void reduceCrossings(LayeredGraph& graph);

// Number of crossings between edge segments of neighbouring layers, counted
// with an accumulator tree in O(E log V) per pair of layers.
std::int64_t countCrossings(const LayeredGraph& graph);

}  // namespace quillory::layered
