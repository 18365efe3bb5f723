#pragma once

#include <vector>

#include "operations/layout/LayeredGraph.h"

namespace quillory::layered {

struct Placement {
    std::vector<double> cross;       // centre of each layered node across the layers
    std::vector<double> layerStart;  // where each layer's band begins along the direction
    std::vector<double> layerSize;   // thickness of each layer's band
};

// Places the ordered layered graph. Across the layers, neighbours in a layer
// keep their order and stay apart by at least `nodeSpacing` box to box
// between real nodes (dummies get narrower lanes, but never so narrow that
// two real nodes come closer than `nodeSpacing`); nodes are pulled towards
// their neighbours in the adjacent layers so that edges run as straight as
// the spacing allows. Along the direction, layers are at least
// `layerSpacing` apart, more where many edges change lanes between them:
// enough for each of them to cross on a track of its own.
// The smallest box edge across and the first layer both start at 0.
Placement assignCoordinates(const LayeredGraph& graph, double nodeSpacing, double layerSpacing);

}  // namespace quillory::layered
