/*
 * Builds the operation that adds a connector, either from a drag between two handles or from two
 * clicks in connect mode. For clicks, connectClickTarget resolves the point, connectModeClick
 * hands the first target back as the source, and the second click sends both to
 * connectModeOperations. No state is kept here: the caller holds the chosen source and passes it
 * in with the next click.
 */
#include "canvas/gestures/NewConnector.h"

#include <utility>

#include "canvas/model/CanvasGrid.h"
#include "canvas/model/CanvasScene.h"
#include "document/DocumentFactory.h"

namespace quillory {

std::vector<Operation> handleConnectionOperations(const HandleRef& reportedSource, const HandleRef& reportedTarget,
                                                  const std::optional<HandleRef>& dragStart,
                                                  std::optional<std::string> edgeId) {
    // The connector runs from the handle where the drag began, even if the pair is reported the
    // other way round: a drag begun at B and reported as A to B is swapped to B to A. The last
    // test leaves the pair alone when both ends are the same handle.
    const bool reversed = dragStart && *dragStart == reportedTarget && !(*dragStart == reportedSource);
    const HandleRef& source = reversed ? reportedTarget : reportedSource;
    const HandleRef& target = reversed ? reportedSource : reportedTarget;
    NewEdgeFields fields;
    fields.id = std::move(edgeId);
    fields.sourceNodeId = source.nodeId;
    fields.sourceHandle = source.handle;
    fields.targetNodeId = target.nodeId;
    fields.targetHandle = target.handle;
    std::vector<Operation> operations;
    operations.emplace_back(op::AddEdge{newEdge(fields)});
    return operations;
}

std::optional<DropTarget> connectClickTarget(const Document& document, Point canvasPoint,
                                             const std::optional<std::string>& clickedNodeId) {
    if (!isFinitePoint(canvasPoint)) return std::nullopt;
    const Point point = snapToGrid(canvasPoint);
    // An internal id is not tried as a node. It falls through to the search by point alone, as
    // does a clicked node that yields no target.
    if (clickedNodeId && !isInternalId(*clickedNodeId)) {
        DropTarget target = dropTarget(document, point, *clickedNodeId);
        if (target.nodeId) return target;
    }
    // A click beside a node can snap onto its border; it then attaches there.
    return dropTarget(document, point);
}

std::vector<Operation> connectModeOperations(const DropTarget& source, const DropTarget& target,
                                             std::optional<std::string> edgeId) {
    NewEdgeFields fields;
    fields.id = std::move(edgeId);
    // An end is given either a node with its handle or a free point, never both; a node without a
    // side counts as a free point.
    if (source.nodeId && source.side) {
        fields.sourceNodeId = source.nodeId;
        fields.sourceHandle = std::string(toString(*source.side));
    } else {
        fields.sourcePoint = source.point;
    }
    if (target.nodeId && target.side) {
        fields.targetNodeId = target.nodeId;
        fields.targetHandle = std::string(toString(*target.side));
    } else {
        fields.targetPoint = target.point;
    }
    std::vector<Operation> operations;
    operations.emplace_back(op::AddEdge{newEdge(fields)});
    return operations;
}

ConnectModeStep connectModeClick(const std::optional<DropTarget>& source, const DropTarget& clicked,
                                 std::optional<std::string> edgeId) {
    // The first click commits nothing and leaves the edge id unused. The second returns an empty
    // source, so the click after it starts a new connector.
    if (!source) return {clicked, std::string("Choose the connection target"), {}};
    return {std::nullopt, std::nullopt, connectModeOperations(*source, clicked, std::move(edgeId))};
}

std::string_view connectModeHint(bool sourceChosen) { return sourceChosen ? "Click the target" : "Click the source"; }

}  // namespace quillory
