#pragma once

// Groups in the layered layout: the members of a group take a tier of
// layers of their own, tiers follow the edges between groups (and the nodes
// in none), and within a tier each group keeps a band across the layers
// apart from the rest, wide enough for its frame.

#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutGraph.h"

namespace quillory::layered {

// Layers for the nodes of `graph` whose edges `acyclic` (no cycle, no
// self-loop) run between node indices: each group, and each node in none,
// is a unit; units are ranked along the edges between them (cycles among
// them broken), units of one rank form a tier, and the nodes of a tier are
// layered by the edges within it, after all layers of the tiers before.
// `tierOf` receives each node's tier.
std::vector<int> tieredLayers(const LayoutGraph& graph, const std::vector<LayoutEdge>& acyclic,
                              std::vector<int>& tierOf);

// Moves the units of each tier apart across the layers, in the order of
// their middles, so that no two overlap and a group's frame (28 round its
// members, 48 above them) keeps clear of every other unit.
void separateGroups(const LayoutGraph& graph, const std::vector<int>& tierOf, const LayoutSettings& settings,
                    std::vector<Point>& corners);

}  // namespace quillory::layered
