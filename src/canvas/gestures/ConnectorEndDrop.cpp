/*
 * Turns the pointer position of a dragged connector end into a highlight while it moves and an
 * edge patch when it is let go. Both paths ask dropTarget about the raw point, so the side lit up
 * is the side a release there commits, as long as the document has not changed. The release works
 * from the point alone and does not need the highlight to have been shown.
 */
#include "canvas/gestures/ConnectorEndDrop.h"

#include <utility>
#include <variant>

#include "canvas/model/CanvasGrid.h"

namespace quillory {

std::string_view toString(ConnectorEndName end) { return end == ConnectorEndName::Source ? "source" : "target"; }

std::optional<ConnectorEndName> parseConnectorEndName(std::string_view text) {
    if (text == "source") return ConnectorEndName::Source;
    if (text == "target") return ConnectorEndName::Target;
    return std::nullopt;
}

std::optional<DropHighlight> dropHighlight(const Document& document, const std::optional<Point>& pointer) {
    if (!pointer) return std::nullopt;
    DropTarget target = dropTarget(document, *pointer);
    if (!target.nodeId) return std::nullopt;
    // The side is read without a check, so dropTarget has to give a side whenever it gives a node.
    return DropHighlight{std::move(*target.nodeId), *target.side};
}

void showDropHighlight(std::vector<CanvasNodeEntry>& entries, const std::optional<DropHighlight>& highlight) {
    for (auto& entry : entries) {
        auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (!data) continue;
        if (highlight && highlight->nodeId == entry.id) {
            data->endpointDropHandle = std::string(toString(highlight->side));
        } else {
            // With no highlight each diagram node comes through here, so passing none wipes the
            // mark a finished drag left.
            data->endpointDropHandle.reset();
        }
    }
}

std::vector<Operation> connectorEndOperations(const Document& document, std::string_view edgeId, ConnectorEndName end,
                                              Point point) {
    std::vector<Operation> operations;
    if (!isFinitePoint(point)) return operations;
    const DropTarget target = dropTarget(document, point);
    // Both start as cleared rather than unset, so a drop on empty canvas detaches the end instead
    // of leaving its old node out of the patch.
    PatchField<std::string> nodeId = cleared;
    PatchField<std::string> handle = cleared;
    if (target.nodeId) {
        nodeId = *target.nodeId;
        handle = std::string(toString(*target.side));
    }
    EdgePatch patch;
    if (end == ConnectorEndName::Source) {
        patch.sourceNodeId = nodeId;
        patch.sourceHandle = handle;
        patch.sourcePoint = point;
    } else {
        patch.targetNodeId = nodeId;
        patch.targetHandle = handle;
        patch.targetPoint = point;
    }
    operations.emplace_back(op::UpdateEdge{std::string(edgeId), patch});
    return operations;
}

}  // namespace quillory
