#pragma once

// The part of the canvas around a few nodes, for an image that shows them
// up close.

#include <string>
#include <vector>

#include "document/Document.h"
#include "export/ExportBounds.h"

namespace quillory {

// The boxes of the nodes `nodeIds` names and the bends of the connectors
// between two of them, with `margin` on every side, as computeExportBounds
// frames the whole document. Throws ExportError naming the IDs of no node.
ExportBounds computeFocusBounds(const Document& document, const std::vector<std::string>& nodeIds,
                                double margin = kExportMargin);

}  // namespace quillory
