/*
 * Draws a line from the pressed handle while the pointer moves, snapping its end to another handle
 * in reach, and makes the operations at the release. Moves look at the shown document, the release
 * at the stored one.
 */
#include "canvas/tools/HandleDragTool.h"

#include "canvas/gestures/ConnectionHandles.h"
#include "canvas/model/DropTarget.h"
#include "canvas/model/HandleSide.h"

namespace quillory {

HandleDragTool::HandleDragTool(ToolContext& context, HandleRef start, Point from)
    : context_(context), start_(std::move(start)), from_(from) {}

void HandleDragTool::move(QPointF scenePoint, QPoint) {
    const Point pointer{scenePoint.x(), scenePoint.y()};
    aimed_ = dropTarget(context_.shownDocument(), pointer).nodeId;
    std::optional<DropHighlight> highlight;
    Point end = pointer;
    const std::optional<HandleRef> target = nearestHandle(context_.shownDocument(), pointer);
    // The handle the drag began on is no target, so near it the line just follows the pointer.
    if (target && !(*target == start_)) {
        const auto side = parseHandleSide(target->handle);
        // Without a drawn entry or a known side there is no centre to snap to, and the line ends
        // at the pointer, unlit.
        if (const CanvasNodeEntry* entry = context_.diagramEntry(target->nodeId); entry && side) {
            end = handleCentre(entry->position, {entry->width, entry->height}, *side);
            highlight = DropHighlight{target->nodeId, *side};
        }
    }
    context_.showConnectionPreview(std::pair{from_, end}, highlight.has_value());
    context_.setDropTargetHighlight(std::move(highlight));
    // Comes after aimed_ is set, as the view can read it through aimed() to choose the node whose
    // handles show.
    context_.handlesChanged();
}

std::vector<Operation> HandleDragTool::finish(QPointF scenePoint, QPoint) {
    // Done first, so that the line and the lit handle are gone even if making the batch throws.
    clear();
    // Let go away from every handle: nothing is made.
    return handleDragOperations(context_.storedDocument(), start_, {scenePoint.x(), scenePoint.y()});
}

void HandleDragTool::cancel() {
    clear();
    context_.handlesChanged();
}

void HandleDragTool::clear() {
    aimed_.reset();
    context_.showConnectionPreview(std::nullopt, false);
    context_.setDropTargetHighlight(std::nullopt);
}

}  // namespace quillory
