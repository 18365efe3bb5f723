/*
 * Compares each edited value with the stored one and, when they differ, wraps a patch in an
 * operation for the caller to commit; the document itself is only read. Most builders set one
 * field and hand the patch to updateNode or updateEdge, while the style builders copy the stored
 * style first and then replace one key. Detaching a connector end takes more work: edgeEndChange
 * asks endPosition, which looks up the drawn side in the canvas scene, for the point the free end
 * is to have. Only stackCountChange can return a rejection.
 */
#include "shell/inspector/model/InspectorChanges.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/HandleSide.h"
#include "document/DocumentJson.h"
#include "operations/OperationError.h"
#include "operations/OperationJson.h"
#include "shell/inspector/model/InspectorPanels.h"

namespace quillory {

namespace {

constexpr double kMinimumStackCount = 1;
constexpr double kMaximumStackCount = 5;

FieldCommit nothing() { return {}; }

FieldCommit commit(Operation operation) { return {std::move(operation), std::nullopt}; }

FieldCommit updateNode(const DiagramNode& node, NodePatch patch) {
    return commit(op::UpdateNode{node.id, std::move(patch)});
}

FieldCommit updateEdge(const DiagramEdge& edge, EdgePatch patch) {
    return commit(op::UpdateEdge{edge.id, std::move(patch)});
}

// An absent value becomes an untouched patch field rather than a cleared one, so copying a style
// never adds or removes a key by itself.
template <typename T>
PatchField<T> keep(const std::optional<T>& stored) {
    return stored ? PatchField<T>(*stored) : PatchField<T>();
}

// The node's whole style as a patch; the caller replaces one key.
NodeStylePatch stylePatch(const NodeStyle& style) {
    // The values are matched by position, so their order has to follow the members of
    // NodeStylePatch; fill, stroke and textColor are all strings, and a swap among them would
    // still build.
    return {keep(style.fill), keep(style.stroke), keep(style.strokeWidth), keep(style.textColor), keep(style.fontSize)};
}

EdgeStylePatch stylePatch(const EdgeStyle& style) {
    return {keep(style.stroke), keep(style.strokeWidth), keep(style.dashed)};
}

FieldCommit nodeStyleChange(const DiagramNode& node, const std::optional<std::string>& stored,
                            PatchField<std::string> NodeStylePatch::*key, const std::string& color) {
    // An unset colour compares unequal to every string, so picking the theme's default colour
    // stores it explicitly.
    if (stored == color) return nothing();
    NodeStylePatch style = stylePatch(node.style);
    style.*key = color;
    NodePatch patch;
    patch.style = std::move(style);
    return updateNode(node, std::move(patch));
}

FieldCommit resize(const DiagramNode& node, Size size) {
    if (size == node.size) return nothing();
    return commit(op::ResizeNode{node.id, size});
}

bool hasCornerRadius(NodeType type) {
    return type == NodeType::Rectangle || type == NodeType::RoundedRectangle || type == NodeType::Diamond;
}

Point sideMidpoint(const DiagramNode& node, HandleSide side) {
    const double x = node.position.x;
    const double y = node.position.y;
    const double w = node.size.width;
    const double h = node.size.height;
    switch (side) {
        case HandleSide::Top: return {x + w / 2, y};
        case HandleSide::Right: return {x + w, y + h / 2};
        case HandleSide::Bottom: return {x + w / 2, y + h};
        case HandleSide::Left: return {x, y + h / 2};
    }
    // Reached only for a value outside the four named sides; the centre is the neutral answer.
    return {x + w / 2, y + h / 2};
}

// The side the scene draws `end` on (the stored one or the one it chose)
// and, for a routed connector, where along the side its port lies.
struct DrawnEnd {
    std::optional<std::string> side;
    std::optional<Point> port;
};

DrawnEnd drawnEnd(const Document& document, const DiagramEdge& edge, EdgeEnd end) {
    const bool source = end == EdgeEnd::Source;
    // Built for the whole document, as the side of a connector without a
    // stored side depends on its route and the connectors around it.
    for (const ConnectorEntry& entry : buildCanvasScene(document).connectors) {
        if (entry.id != edge.id) continue;
        DrawnEnd drawn{source ? entry.sourceHandle : entry.targetHandle, std::nullopt};
        const auto& points = entry.data.placed.points;
        // The first and last points count as ports only when there are at least two of them and
        // the connector has no control points. Otherwise the port stays empty and endPosition
        // falls back to the middle of the side.
        if (points.size() >= 2 && entry.data.controlPoints.empty())
            drawn.port = source ? points.front() : points.back();
        return drawn;
    }
    // The scene has no entry for this edge, so the stored side is all there is to go by.
    return {source ? edge.sourceHandle : edge.targetHandle, std::nullopt};
}

}  // namespace

FieldCommit nodeLabelChange(const DiagramNode& node, const std::string& text) {
    if (text == node.label) return nothing();
    NodePatch patch;
    patch.label = text;
    return updateNode(node, std::move(patch));
}

FieldCommit nodeDescriptionChange(const DiagramNode& node, const std::string& text) {
    // An absent description counts as empty, so leaving the field blank commits nothing. Emptying
    // an existing description stores an empty string, not a cleared field.
    if (text == node.description.value_or("")) return nothing();
    NodePatch patch;
    patch.description = text;
    return updateNode(node, std::move(patch));
}

FieldCommit nodeTypeChange(const DiagramNode& node, NodeType type) {
    const NodeType shown = node.type == NodeType::RoundedRectangle ? NodeType::Rectangle : node.type;
    // For a RoundedRectangle, both its own type and Rectangle count as unchanged, while Ellipse,
    // say, goes on to commit.
    if (type == node.type || type == shown) return nothing();
    NodePatch patch;
    patch.type = type;
    return updateNode(node, std::move(patch));
}

FieldCommit cornerRadiusChange(const DiagramNode& node, double radius) {
    if (!hasCornerRadius(node.type)) return nothing();
    const NodeType type = node.type == NodeType::RoundedRectangle ? NodeType::Rectangle : node.type;
    const double stored = std::max(0.0, radius);
    // The type is compared as well as the radius: a RoundedRectangle already holding radius 12
    // still commits when 12 is entered, because it turns into a Rectangle. An unset radius differs
    // from 0, so entering 0 stores it.
    if (type == node.type && node.data.cornerRadius == stored) return nothing();
    NodePatch patch;
    patch.type = type;
    // The node's data is copied in first, both to carry its other values along and because the
    // next line writes through the optional, which must hold a value by then.
    patch.data = node.data;
    patch.data->cornerRadius = stored;
    return updateNode(node, std::move(patch));
}

FieldCommit stackCountChange(const DiagramNode& node, double count) {
    if (node.type != NodeType::Database) return nothing();
    // Clamping comes before the whole-number test, so 7 becomes 5 and 0.4 becomes 1, and both take
    // the typed path below. Only a fraction inside the range, such as 2.5, reaches the JSON path.
    const double clamped = std::clamp(count, kMinimumStackCount, kMaximumStackCount);
    if (clamped != std::floor(clamped)) {
        // A typed record holds whole counts only, so the count goes to the
        // engine in its JSON form to get the engine's verdict.
        Json data = toJson(node.data);
        data["stackCount"] = clamped;
        const Json operation{{"type", "updateNode"}, {"nodeId", node.id}, {"patch", {{"data", data}}}};
        try {
            // If validation accepts the operation it is committed like any other; if it throws,
            // the message travels back in the result and no exception leaves this function.
            return commit(validateOperation(operation));
        } catch (const OperationError& error) {
            return {std::nullopt, error.message()};
        }
    }
    // The value is whole and between 1 and 5 here, so the cast loses nothing.
    const auto whole = static_cast<std::int64_t>(clamped);
    if (node.data.stackCount == whole) return nothing();
    NodePatch patch;
    patch.data = node.data;
    patch.data->stackCount = whole;
    return updateNode(node, std::move(patch));
}

// The other dimension comes from the node, not from the panel, which shows it rounded: widening a
// node of height 60.4 keeps 60.4.
FieldCommit widthChange(const DiagramNode& node, double width) { return resize(node, {width, node.size.height}); }

FieldCommit heightChange(const DiagramNode& node, double height) { return resize(node, {node.size.width, height}); }

FieldCommit nodeFillChange(const DiagramNode& node, const std::string& color) {
    return nodeStyleChange(node, node.style.fill, &NodeStylePatch::fill, color);
}

FieldCommit nodeStrokeChange(const DiagramNode& node, const std::string& color) {
    return nodeStyleChange(node, node.style.stroke, &NodeStylePatch::stroke, color);
}

FieldCommit nodeTextColorChange(const DiagramNode& node, const std::string& color) {
    return nodeStyleChange(node, node.style.textColor, &NodeStylePatch::textColor, color);
}

FieldCommit fontSizeChange(const DiagramNode& node, double fontSize) {
    // With no stored size every number differs, so entering the default that the panel shows
    // writes it into the style.
    if (node.style.fontSize == fontSize) return nothing();
    NodePatch patch;
    patch.style = stylePatch(node.style);
    patch.style->fontSize = fontSize;
    return updateNode(node, std::move(patch));
}

FieldCommit edgeLabelChange(const DiagramEdge& edge, const std::string& text) {
    if (text == edge.label.value_or("")) return nothing();
    EdgePatch patch;
    patch.label = text;
    return updateEdge(edge, std::move(patch));
}

Point endPosition(const Document& document, const DiagramEdge& edge, EdgeEnd end) {
    const bool source = end == EdgeEnd::Source;
    const std::optional<std::string>& nodeId = source ? edge.sourceNodeId : edge.targetNodeId;
    const std::optional<Point>& point = source ? edge.sourcePoint : edge.targetPoint;
    const DiagramNode* node = nodeId ? findNode(document, *nodeId) : nullptr;
    // Without a node to attach to, the stored point is the only position the end has. This covers
    // both a free end and an id that no longer names a node.
    if (!node) return point.value_or(Point{0, 0});

    const DrawnEnd drawn = drawnEnd(document, edge, end);
    if (drawn.side) {
        if (const auto parsed = parseHandleSide(stripHandleSuffix(*drawn.side))) {
            // With no port to line up with, the middle of the side stands for the end.
            if (!drawn.port) return sideMidpoint(*node, *parsed);
            // The drawn end lies on the node's outline, which can fall
            // short of the box (a diamond's edge): the end is the point of
            // the box's side level with it.
            const Point onSide = sideMidpoint(*node, *parsed);
            const bool topOrBottom = *parsed == HandleSide::Top || *parsed == HandleSide::Bottom;
            // One coordinate comes from the port and the other from the side. For a node at (0, 0)
            // of size 100 by 60 whose right-hand port is (90, 36), the side gives x = 100 and the
            // port y = 36, so the end is (100, 36).
            return topOrBottom ? Point{drawn.port->x, onSide.y} : Point{onSide.x, drawn.port->y};
        }
    }
    // Either the end has no side or its handle text does not parse as one.
    return {node->position.x + node->size.width / 2, node->position.y + node->size.height / 2};
}

FieldCommit edgeEndChange(const Document& document, const DiagramEdge& edge, EdgeEnd end, const std::string& nodeId) {
    const bool source = end == EdgeEnd::Source;
    const std::optional<std::string>& storedNodeId = source ? edge.sourceNodeId : edge.targetNodeId;
    EdgePatch patch;
    // These references select the fields of one end, so the code below serves source and target
    // alike and leaves the opposite end out of the patch.
    PatchField<std::string>& patchNodeId = source ? patch.sourceNodeId : patch.targetNodeId;
    PatchField<std::string>& patchHandle = source ? patch.sourceHandle : patch.targetHandle;
    PatchField<Point>& patchPoint = source ? patch.sourcePoint : patch.targetPoint;
    if (nodeId.empty()) {
        if (!storedNodeId) return nothing();
        patchNodeId = cleared;
        patchHandle = cleared;
        // The position is worked out from the edge as it still stands, attached to its node; the
        // patch changes neither the edge nor the document.
        patchPoint = endPosition(document, edge, end);
    } else {
        if (storedNodeId == nodeId) return nothing();
        patchNodeId = nodeId;
        // The stored side was chosen for the previous node, so it is dropped with it. The patch
        // leaves the stored point alone.
        patchHandle = cleared;
    }
    return updateEdge(edge, std::move(patch));
}

FieldCommit directionChange(const DiagramEdge& edge, EdgeDirection direction) {
    if (direction == edge.direction) return nothing();
    EdgePatch patch;
    patch.direction = direction;
    return updateEdge(edge, std::move(patch));
}

FieldCommit lineTypeChange(const DiagramEdge& edge, LineType lineType) {
    if (lineType == edge.lineType) return nothing();
    EdgePatch patch;
    patch.lineType = lineType;
    return updateEdge(edge, std::move(patch));
}

FieldCommit edgeStrokeChange(const DiagramEdge& edge, const std::string& color) {
    if (edge.style.stroke == color) return nothing();
    EdgePatch patch;
    patch.style = stylePatch(edge.style);
    patch.style->stroke = color;
    return updateEdge(edge, std::move(patch));
}

FieldCommit strokeWidthChange(const DiagramEdge& edge, double width) {
    if (edge.style.strokeWidth == width) return nothing();
    EdgePatch patch;
    patch.style = stylePatch(edge.style);
    patch.style->strokeWidth = width;
    return updateEdge(edge, std::move(patch));
}

FieldCommit dashedChange(const DiagramEdge& edge, bool dashed) {
    // An unset flag is shown as false but is not equal to false, so an explicit false is still
    // committed in that case.
    if (edge.style.dashed == dashed) return nothing();
    EdgePatch patch;
    patch.style = stylePatch(edge.style);
    patch.style->dashed = dashed;
    return updateEdge(edge, std::move(patch));
}

FieldCommit titleChange(const Document& document, const std::string& text) {
    // The substitution happens before the comparison, so emptying a title that already is the
    // untitled one commits nothing. A title of blanks is not empty and is kept as typed.
    const std::string title = text.empty() ? std::string(kUntitledDiagram) : text;
    if (title == document.title) return nothing();
    DocumentMetadataPatch patch;
    patch.title = title;
    return commit(op::SetDocumentMetadata{std::move(patch)});
}

FieldCommit documentDescriptionChange(const Document& document, const std::string& text) {
    if (text == document.description.value_or("")) return nothing();
    DocumentMetadataPatch patch;
    patch.description = text;
    return commit(op::SetDocumentMetadata{std::move(patch)});
}

}  // namespace quillory
