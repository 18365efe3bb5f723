#pragma once

#include "document/Document.h"
#include "operations/layout/LayoutOptions.h"

namespace quillory {

// Lays out the selected nodes of `document` in layers that follow the edges.
// Returns a document that differs only in the positions of the laid-out
// nodes and in the edges between two laid-out nodes, whose control points
// are cleared; throws LayoutError when `nodeIds` names nodes that do not exist.
// Pure and free of global state, so it may run off the GUI thread.
Document layoutDocument(const Document& document, const LayoutOptions& options);

}  // namespace quillory
