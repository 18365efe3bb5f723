#pragma once

// Moving nodes with the pointer: where a dragged node is drawn, and the batch
// a finished drag commits.

#include <string>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// Where a node that started at `start` is drawn after the pointer moved by
// `pointerDelta`: the grid point nearest to start + delta. A drag of a few
// units therefore snaps back to the node's grid point.
Point draggedNodePosition(Point start, Point pointerDelta);

// The batch a finished drag commits: one `moveNode` for every dragged node
// whose drawn position differs from its stored one, in document order.
// `draggedIds` are the grabbed node and every other selected node that moved
// with it; internal entries, ids that name no node and repeated ids are
// skipped. All moved nodes go into the one batch, so a drag of several
// selected nodes is undone as a whole.
//
// A pointer that did not move (a click) commits nothing, even for a node an
// agent placed off the grid: selecting a node must not move it. A delta that
// is not finite commits nothing either.
std::vector<Operation> nodeMoveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                          Point pointerDelta);

}  // namespace quillory
