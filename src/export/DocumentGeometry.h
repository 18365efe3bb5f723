#pragma once

// The geometry the canvas draws for a document, worked out from the same
// scene entries and display lists the canvas items are built from, without a
// view and without painting an image. An agent's batch is reviewed with it:
// the measurements equal those of a render of the same document.
//
// Safe to call on any thread.

#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "export/GeometryCapture.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// What the canvas would draw for `document` (validated): connectors in
// drawing order and the label box of every node that shows a label.
GeometrySource documentGeometrySource(const Document& document);

// measureGeometry of documentGeometrySource.
RenderedGeometry measureDocumentGeometry(const Document& document);

// The geometry of `document` when it differs from the one `before` was
// measured for only in the nodes and edges named: connectors at those nodes,
// those connectors, the others between the same two nodes and every
// orthogonal connector without bends (a change may reroute it) are drawn
// again, the named nodes' labels measured again, and everything else is
// taken from `before`. Equal to measureDocumentGeometry(document) as long as
// the ids name every node and edge that changed. For drawings only tried:
// their routes are not remembered for the views of the drawing.
RenderedGeometry measureChangedGeometry(const Document& document, const RenderedGeometry& before,
                                        const std::vector<std::string>& nodeIds,
                                        const std::vector<std::string>& edgeIds);

// The smallest size, no smaller than the node's own on either side, at
// which the node's label, laid out with the canvas's own text layout, stays
// inside its shape and clear of its decoration; nothing when no size up to
// four times the node's own (and at least 1,000 units) does.
std::optional<Size> fittingNodeSize(const DiagramNode& node);

}  // namespace quillory
