#pragma once

// A connector dragged from a node's handle and let go on empty canvas can
// make the node it goes to: the person picks a shape, and one batch adds
// the shape there and the connector to it, so one undo takes back both.

#include <string>
#include <vector>

#include "canvas/gestures/NewConnector.h"
#include "document/Document.h"
#include "operations/Operation.h"
#include "shell/model/ShellCommands.h"

namespace quillory {

// The batch: an addNode of `shape` as the palette makes it (see
// addShapeOperation), centred on `drop`, then an addEdge from `start` to
// the new node's side that faces the start handle. Empty when the start
// node is not in `document`. Throws DiagramValidationError when newEdge
// refuses a field.
std::vector<Operation> quickConnectOperations(const Document& document, const HandleRef& start, Point drop,
                                              const PaletteShape& shape);

// The id of the node the batch adds, or empty for an empty batch.
std::string quickConnectNodeId(const std::vector<Operation>& operations);

}  // namespace quillory
