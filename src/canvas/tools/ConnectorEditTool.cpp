/*
 * Edits one connector through the view's overlay: the press remembers the bends already drawn
 * there, each accepted move writes new bends or a dragged end and redraws the connector, and the
 * release turns the result into operations. Those for bends are measured against the stored
 * document with the remembered bends put in, those for an end against the stored document as it
 * is. The free functions read, compare and put back the working bends, and the tool is built on
 * them.
 */
#include "canvas/tools/ConnectorEditTool.h"

#include <memory>

#include "canvas/model/CanvasGrid.h"

namespace quillory {

std::vector<Point> workingBends(ToolContext& context, const std::string& edgeId) {
    const GestureOverlay& overlay = context.overlay();
    // An overlay entry wins even when its list is empty, as it is once the last bend has been
    // taken out but the stored connector still has it.
    if (const auto working = overlay.bends.find(edgeId); working != overlay.bends.end()) return working->second;
    for (const auto& entry : context.scene().connectors) {
        if (entry.id == edgeId) return entry.data.controlPoints;
    }
    return {};
}

Document bendsBaseline(const ToolContext& context, const std::string& edgeId,
                       const std::optional<std::vector<Point>>& pending) {
    Document document = context.storedDocument();
    if (!pending) return document;
    for (auto& edge : document.edges) {
        if (edge->id != edgeId) continue;
        // The copied document still shares its edges with the stored one, so the edge is replaced
        // by an altered copy rather than written to.
        auto drawn = std::make_shared<DiagramEdge>(*edge);
        drawn->controlPoints = *pending;
        edge = std::move(drawn);
        break;
    }
    return document;
}

void restoreWorkingBends(ToolContext& context, const std::string& edgeId,
                         const std::optional<std::vector<Point>>& pending) {
    if (pending) {
        context.overlay().bends[edgeId] = *pending;
    } else {
        // With no entry left, workingBends falls back to the scene's bends.
        context.overlay().bends.erase(edgeId);
    }
    context.redrawConnector(edgeId);
}

ConnectorEditTool::ConnectorEditTool(ToolContext& context, std::string edgeId, const ConnectorControl& control,
                                     Point pointer, const std::vector<Point>& polyline)
    : context_(context), edgeId_(std::move(edgeId)), control_(control), from_(pointer), last_(pointer) {
    GestureOverlay& overlay = context_.overlay();
    // Read before the switch below adds a bend. Taken afterwards, the new bend would count as
    // already drawn, and the release would find no change to commit.
    if (const auto pending = overlay.bends.find(edgeId_); pending != overlay.bends.end()) {
        pendingBends_ = pending->second;
    }
    switch (control.kind) {
        case ConnectorControlKind::AddBendDot:
            // The new bend sits where the dot was, and the press drags it on.
            overlay.bends[edgeId_] = insertBend(workingBends(context_, edgeId_), control.index, control.position);
            // From here on the tool drags an ordinary bend at the same index, so move and finish
            // need no case of their own for a new bend.
            control_ = ConnectorControl{ConnectorControlKind::BendDot, control.index, control.position, {}};
            madeBend_ = true;
            break;
        case ConnectorControlKind::SegmentBand: segment_ = SegmentDrag{control.band, pointer, polyline}; break;
        case ConnectorControlKind::EndDot:
            endDropTarget_ = dropHighlight(context_.shownDocument(), pointer);
            context_.setDropTargetHighlight(endDropTarget_);
            context_.setPointerShape(Qt::ClosedHandCursor);
            break;
        case ConnectorControlKind::BendDot: break;
    }
}

ConnectorEndName ConnectorEditTool::end() const {
    // Has a meaning for an end dot alone: index 0 is the source end, any other the target.
    return control_.index == 0 ? ConnectorEndName::Source : ConnectorEndName::Target;
}

void ConnectorEditTool::move(QPointF scenePoint, QPoint) {
    const Point pointer{scenePoint.x(), scenePoint.y()};
    // A point that is not finite never reaches last_, which finish commits from, so the last good
    // point stands.
    if (!isFinitePoint(pointer) || pointer == last_) return;
    last_ = pointer;
    // Stays true when the pointer comes back to where it was pressed: that is a drag, not a click.
    if (pointer != from_) moved_ = true;
    GestureOverlay& overlay = context_.overlay();
    switch (control_.kind) {
        case ConnectorControlKind::BendDot:
            overlay.bends[edgeId_] = moveBend(workingBends(context_, edgeId_), control_.index, pointer);
            break;
        case ConnectorControlKind::SegmentBand: overlay.bends[edgeId_] = segmentDragBends(*segment_, pointer); break;
        case ConnectorControlKind::EndDot:
            overlay.ends[edgeId_] = DraggedEnd{end(), pointer};
            endDropTarget_ = dropHighlight(context_.shownDocument(), pointer);
            context_.setDropTargetHighlight(endDropTarget_);
            break;
        case ConnectorControlKind::AddBendDot: break;
    }
    context_.redrawConnector(edgeId_);
}

void ConnectorEditTool::leaveEndDot() {
    endDropTarget_.reset();
    context_.setDropTargetHighlight(std::nullopt);
    context_.setPointerShape(Qt::OpenHandCursor);
}

std::vector<Operation> ConnectorEditTool::finish(QPointF scenePoint, QPoint viewportPoint) {
    // The release may be at a point no move has reported.
    move(scenePoint, viewportPoint);
    std::vector<Operation> operations;
    switch (control_.kind) {
        case ConnectorControlKind::BendDot:
            // Also the bend a press on an add-bend dot made, moved or not.
            operations = controlPointsOperations(bendsBaseline(context_, edgeId_, pendingBends_), edgeId_,
                                                 workingBends(context_, edgeId_));
            break;
        case ConnectorControlKind::SegmentBand:
            operations =
                segmentDragOperations(bendsBaseline(context_, edgeId_, pendingBends_), edgeId_, *segment_, last_);
            break;
        case ConnectorControlKind::EndDot:
            // Comes before the batch is made, so the highlight and the pointer shape are already
            // back if making it throws.
            leaveEndDot();
            // A press and release in place is no drop: the end stays attached
            // where it is, rather than to wherever inside the dot it was pressed.
            if (moved_) operations = connectorEndOperations(context_.storedDocument(), edgeId_, end(), last_);
            break;
        case ConnectorControlKind::AddBendDot: break;
    }
    // Nothing to commit: what this press drew goes, and what an earlier
    // edit still waiting for its batch drew stays.
    if (operations.empty()) restoreWorkingBends(context_, edgeId_, pendingBends_);
    return operations;
}

void ConnectorEditTool::cancel() {
    if (control_.kind == ConnectorControlKind::EndDot) leaveEndDot();
    // Erased before the bends are restored, because the redraw in there must no longer find the
    // dragged end.
    context_.overlay().ends.erase(edgeId_);
    restoreWorkingBends(context_, edgeId_, pendingBends_);
}

}  // namespace quillory
