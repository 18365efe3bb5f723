/*
 * Finds connection handles by measuring from the midpoints of a node's sides, and turns a handle
 * drag into operations. handleCentre is the one source of those positions: the hit test, the
 * nearest-handle search and the connect preview all use it, so they agree on where a handle lies.
 * A released drag goes through nearestHandle, which decides both whether an edge is made and
 * whether the drop counts as empty canvas. Nothing is stored here; display and preview are worked
 * out afresh from the document and pointer state passed in.
 */
#include "canvas/gestures/ConnectionHandles.h"

#include <cmath>
#include <utility>

#include "canvas/model/CanvasGrid.h"

namespace quillory {

namespace {

// The order settles ties: both searches keep the first side found at a given distance, so
// reordering this list changes which handle wins.
constexpr HandleSide kSides[] = {HandleSide::Top, HandleSide::Right, HandleSide::Bottom, HandleSide::Left};

bool finiteBox(Point position, Size size) {
    return isFinitePoint(position) && std::isfinite(size.width) && std::isfinite(size.height);
}

}  // namespace

Point handleCentre(Point position, Size size, HandleSide side) {
    const double x = position.x;
    const double y = position.y;
    switch (side) {
        case HandleSide::Top: return {x + size.width / 2, y};
        case HandleSide::Right: return {x + size.width, y + size.height / 2};
        case HandleSide::Bottom: return {x + size.width / 2, y + size.height};
        case HandleSide::Left: return {x, y + size.height / 2};
    }
    return position;
}

// On a 10 by 10 box, the point in the middle is 5 from all four centres, inside the reach of 7,
// and Top is returned because a later side must be strictly nearer.
std::optional<HandleSide> handleAt(Point position, Size size, Point point) {
    if (!finiteBox(position, size) || !isFinitePoint(point)) return std::nullopt;
    std::optional<HandleSide> found;
    double best = kHoveredHandleSize / 2;
    for (const HandleSide side : kSides) {
        const Point centre = handleCentre(position, size, side);
        const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
        if (distance <= best && (!found || distance < best)) {
            found = side;
            best = distance;
        }
    }
    return found;
}

std::optional<HandleRef> nearestHandle(const Document& document, Point point, double reach) {
    if (!isFinitePoint(point)) return std::nullopt;
    std::optional<HandleRef> found;
    double best = reach;
    // The topmost node first, so it keeps a tie.
    for (auto node = document.nodes.rbegin(); node != document.nodes.rend(); ++node) {
        if (!finiteBox((*node)->position, (*node)->size)) continue;
        for (const HandleSide side : kSides) {
            const Point centre = handleCentre((*node)->position, (*node)->size, side);
            const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
            // A handle exactly at `reach` still counts while nothing is found; after that an equal
            // distance loses.
            if (distance > best || (found && distance == best)) continue;
            found = HandleRef{(*node)->id, std::string(toString(side))};
            best = distance;
        }
    }
    return found;
}

std::vector<Operation> handleDragOperations(const Document& document, const HandleRef& start, Point point,
                                            std::optional<std::string> edgeId) {
    const std::optional<HandleRef> target = nearestHandle(document, point);
    if (!target || *target == start) return {};
    return handleConnectionOperations(start, *target, start, std::move(edgeId));
}

bool dropsOnEmptyCanvas(const Document& document, Point point) {
    // nearestHandle finds nothing for such a point, which would otherwise read as being clear of
    // handles.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    return !nearestHandle(document, point) && !dropTarget(document, point).nodeId;
}

HandleDisplay handleDisplay(std::string_view nodeId, bool selected, const HandlePointerState& state) {
    // Tested before connect mode, so the chosen source keeps its handles while that mode hides the
    // others.
    if (state.dropTarget && state.dropTarget->nodeId == nodeId) return {true, std::nullopt, state.dropTarget->side};
    if (state.connectMode) return {};
    const bool hovered = state.hoveredNode && *state.hoveredNode == nodeId;
    const bool aimed = state.aimedNode && *state.aimedNode == nodeId;
    if (!hovered && !selected && !aimed) return {};
    // A node shown only because it is selected or aimed at gets no grown handle, since
    // `hoveredHandle` belongs to the hovered node.
    return {true, hovered ? state.hoveredHandle : std::nullopt, std::nullopt};
}

std::optional<ConnectPreview> connectPreview(const Document& document, const std::optional<DropTarget>& source,
                                             Point pointer) {
    if (!source || !std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return std::nullopt;
    if (!source->nodeId || !source->side) return ConnectPreview{source->point, pointer, std::nullopt};
    for (const auto& node : document.nodes) {
        if (node->id != *source->nodeId) continue;
        // The start is worked out from the node's present box, not from `source->point`, so the
        // line follows a node that has moved or been resized.
        return ConnectPreview{handleCentre(node->position, node->size, *source->side), pointer,
                              DropHighlight{node->id, *source->side}};
    }
    return std::nullopt;
}

}  // namespace quillory
