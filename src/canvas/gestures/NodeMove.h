#pragma once

// Moving nodes with the pointer: where a dragged node is drawn, and the batch
// a finished drag commits.

#include <string>
#include <vector>

#include "canvas/gestures/SmartGuides.h"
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

// Where a dragged node is drawn when smart guides snapped the dragged box:
// on a snapped axis exactly start + delta + the guide's shift (a guide wins
// over the grid, or the node could not sit on it), on the other axis the
// grid point as draggedNodePosition.
Point guidedNodePosition(Point start, Point pointerDelta, const GuideSnap& snap);

// nodeMoveOperations with the guides' positions.
std::vector<Operation> guidedNodeMoveOperations(const Document& document, const std::vector<std::string>& draggedIds,
                                                Point pointerDelta, const GuideSnap& snap);

// The box around the given nodes of `document` (internal entries and ids
// that name no node left out); none when there is no such node.
std::optional<GuideBox> nodesBox(const Document& document, const std::vector<std::string>& ids);

// Every node of `document` but the given ones and internal entries, as
// smart-guide targets.
SnapTargets snapTargetsExcept(const Document& document, const std::vector<std::string>& ids);

}  // namespace quillory
