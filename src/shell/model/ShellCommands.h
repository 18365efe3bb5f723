#pragma once

// The operations behind the shell's editing commands: add a shape, delete
// the selection, auto layout. Which element the inspector edits is the
// inspector's own rule, inspectorSelection.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// One shape of the palette, top to bottom.
struct PaletteShape {
    NodeType type;
    std::string_view label;
    std::string_view icon;
    Size size;
};

const std::array<PaletteShape, 8>& paletteShapes();

// Where a new shape goes while the canvas cannot say where its middle is.
inline constexpr Point kDefaultCanvasCenter{400, 300};

// One addNode of the palette's type, labelled with the palette's label, in
// the palette's size and centred on `canvasCenter` (the middle of the
// visible canvas, or the default point when the canvas is not ready). The
// node's ID is generated.
Operation addShapeOperation(const PaletteShape& shape, std::optional<Point> canvasCenter);

// A deleteEdge for every selected connector, then a deleteNode for every
// selected node, each in selection order; empty when nothing is selected.
std::vector<Operation> deleteSelectionBatch(const std::vector<std::string>& nodeIds,
                                            const std::vector<std::string>& edgeIds);

// "Auto layout" lays the whole diagram out from left to right.
Operation autoLayoutOperation();

}  // namespace quillory
