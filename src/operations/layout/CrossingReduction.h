#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "operations/layout/LayeredGraph.h"

namespace quillory::layered {

// Where long-edge dummies go among real nodes that tie in a sweep; or real
// nodes kept in document order within each layer, only dummies moving; or
// layers that start in the order a depth-first walk meets their nodes: down
// the edges (which draws any forest without a crossing), up them, or up and
// then back down.
enum class CrossingStart { RealNodesFirst, DummiesFirst, DocumentOrder, DepthFirst, DepthFirstUp, DepthFirstUpAndDown };

// Orders the nodes within each layer of `graph` to keep edge crossings low.
// Layers start in document order; sweeps sort each layer by the barycentre
// of its neighbours in the layer before (or after), ties going to document
// order, and adjacent exchanges then remove crossings. The order with the
// fewest crossings, then the fewest real nodes out of document order, is
// kept. Finally, real nodes are put back into document order wherever that
// adds no crossing. Sweeps are bounded in number, more so on very large
// graphs. This overload tries the starts a graph of its size can afford and
// keeps the best result; a forest gets its depth-first start only.
void reduceCrossings(LayeredGraph& graph);

// The start that draws `graph` without crossings if it is a forest whose
// edges all point away from the roots (depth-first) or towards them
// (depth-first up); nothing for any other graph.
std::optional<CrossingStart> forestStart(const LayeredGraph& graph);

// The same from one start only.
void reduceCrossings(LayeredGraph& graph, CrossingStart start);

// Number of crossings between edge segments of neighbouring layers, counted
// with an accumulator tree in O(E log V) per pair of layers.
std::int64_t countCrossings(const LayeredGraph& graph);

// Neighbouring real nodes of a layer (dummies skipped) that are out of
// document order, summed over the layers.
std::int64_t countOrderInversions(const LayeredGraph& graph);

}  // namespace quillory::layered
