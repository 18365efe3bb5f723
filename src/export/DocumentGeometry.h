#pragma once

// The geometry the canvas draws for a document, worked out from the same
// scene entries and display lists the canvas items are built from, without a
// view and without painting an image. An agent's batch is reviewed with it:
// the measurements equal those of a render of the same document.
//
// Safe to call on any thread.

#include <optional>
#include <string>

#include "document/Document.h"
#include "export/GeometryCapture.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// What the canvas would draw for `document` (validated): connectors in
// drawing order and the label box of every node that shows a label.
GeometrySource documentGeometrySource(const Document& document);

// measureGeometry of documentGeometrySource.
RenderedGeometry measureDocumentGeometry(const Document& document);

// The smallest size, no smaller than the node's own on either side, at
// which the node's label, laid out with the canvas's own text layout, stays
// inside its shape and clear of its decoration; nothing when no size up to
// four times the node's own (and at least 1,000 units) does.
std::optional<Size> fittingNodeSize(const DiagramNode& node);

}  // namespace quillory
