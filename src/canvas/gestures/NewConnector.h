#pragma once

// Making a connector on the canvas: by dragging from one node's handle to
// another's, or in connect mode by clicking its two ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/DropTarget.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// One handle of one node, as the canvas names it.
struct HandleRef {
    std::string nodeId;
    std::string handle;
    friend bool operator==(const HandleRef&, const HandleRef&) = default;
};

// The batch a handle-to-handle drag commits: one `addEdge` with an edge made
// by `newEdge` from the two nodes and handles (`direction` forward,
// `lineType` smoothStep), the node where the drag began as its source. The
// canvas may report the connection either way round; when `dragStart`
// matches the reported target and not the reported source, the ends are
// swapped back. `edgeId` is the new edge's id; without one a fresh id is
// generated. Throws DiagramValidationError when newEdge refuses a field.
std::vector<Operation> handleConnectionOperations(const HandleRef& reportedSource, const HandleRef& reportedTarget,
                                                  const std::optional<HandleRef>& dragStart,
                                                  std::optional<std::string> edgeId = std::nullopt);

// What a connect-mode click picks: the clicked point snapped to the grid and
// its drop target, for the clicked node when there is one (its nearest side,
// even when snapping took the point off the node). A click on empty canvas,
// or on an internal entry, takes the node under the snapped point, if any:
// a click just outside a node can snap onto its border. Nothing for a point
// that is not finite.
std::optional<DropTarget> connectClickTarget(const Document& document, Point canvasPoint,
                                             const std::optional<std::string>& clickedNodeId = std::nullopt);

// The batch the second connect-mode click commits: one `addEdge` with an edge
// made by `newEdge` whose ends are the node and side of each target that lies
// on a node, or its point (a free end) for one that does not. Clicking one
// node twice makes a connector from the node to itself. `edgeId` as above.
// Throws DiagramValidationError when newEdge refuses a field.
std::vector<Operation> connectModeOperations(const DropTarget& source, const DropTarget& target,
                                             std::optional<std::string> edgeId = std::nullopt);

// What one connect-mode click does.
struct ConnectModeStep {
    // The connect source after the click: the clicked target after the first
    // click; none after the second, which commits (the source is dropped
    // once the commit has finished, whether it succeeded or not, and connect
    // mode is then complete).
    std::optional<DropTarget> source;
    // The status line text to show, if any.
    std::optional<std::string> status;
    // The batch to commit: empty after the first click.
    std::vector<Operation> operations;
};

// The first click (no `source` yet) chooses the source and asks for the
// target; the second makes the connector from `source` to `clicked`.
ConnectModeStep connectModeClick(const std::optional<DropTarget>& source, const DropTarget& clicked,
                                 std::optional<std::string> edgeId = std::nullopt);

// The hint chip shown over the canvas in connect mode: "Click the source"
// until a source is chosen, then "Click the target".
std::string_view connectModeHint(bool sourceChosen);

}  // namespace quillory
