#pragma once

#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// Expands one validated arrangement operation (placeRelative, alignHorizontal,
// alignVertical, distributeHorizontally, distributeVertically,
// centerSelection, layoutSelection) against the working document into the
// element steps it stands for: moveNode steps in the order they apply, or one
// autoLayout step. Throws OperationError without index for a repeated or
// missing node ID and for a node placed relative to itself.
std::vector<Operation> expandArrangement(const Document& working, const Operation& operation);

}  // namespace quillory
