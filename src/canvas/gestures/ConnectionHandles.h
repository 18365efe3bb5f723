#pragma once

// The connection handles of a diagram node: where they sit, which handle a
// released handle drag connects to, and how each node shows its handles
// for where the pointer is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/gestures/ConnectorEndDrop.h"
#include "canvas/gestures/NewConnector.h"
#include "canvas/model/HandleSide.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// Handle circles across: at rest, under the pointer, and receiving a
// dragged connector end.
inline constexpr double kConnectionHandleSize = 10;
inline constexpr double kHoveredHandleSize = 14;
inline constexpr double kReceivingHandleSize = 16;
// A handle drag released this close to a handle's centre connects to it.
inline constexpr double kHandleConnectReach = 20;

// The centre of the handle on `side` of the box: the side's midpoint.
Point handleCentre(Point position, Size size, HandleSide side);

// The handle of the box whose circle, at its grown size, holds `point`;
// the nearest one when circles overlap on a small box.
std::optional<HandleSide> handleAt(Point position, Size size, Point point);

// The handle of any diagram node nearest to `point` within `reach` of its
// centre. Ties go to the later node in document order (the one drawn on
// top), then to the earlier of top, right, bottom, left. Nodes with a box
// that is not finite have no handles.
std::optional<HandleRef> nearestHandle(const Document& document, Point point, double reach = kHandleConnectReach);

// The batch a handle drag begun at `start` and released at `point` commits:
// one `addEdge` from `start` to the nearest handle within reach, as
// handleConnectionOperations makes it. Nothing when no handle is within
// reach, when the nearest is `start` itself (letting go where the drag
// began), or when the point is not finite.
std::vector<Operation> handleDragOperations(const Document& document, const HandleRef& start, Point point,
                                            std::optional<std::string> edgeId = std::nullopt);

// True when a handle drag let go at `point` lands on empty canvas: on no
// node and within reach of no handle, so the person may make the node it
// goes to there. False for a point that is not finite.
bool dropsOnEmptyCanvas(const Document& document, Point point);

// How one node shows its handles.
struct HandleDisplay {
    bool shown = false;
    // The handle under the pointer: grown and green.
    std::optional<HandleSide> hovered;
    // The side that would receive a dragged connector end: large and green.
    std::optional<HandleSide> receiving;
    friend bool operator==(const HandleDisplay&, const HandleDisplay&) = default;
};

// What the handles follow: the mode, the node and handle under the pointer,
// the drop target of a drag under way, and the node a handle drag is over.
struct HandlePointerState {
    bool connectMode = false;
    std::optional<std::string> hoveredNode;
    std::optional<HandleSide> hoveredHandle;
    std::optional<DropHighlight> dropTarget;
    std::optional<std::string> aimedNode;
};

// The handles of node `nodeId`: all four with the receiving side marked on
// the drop target (in connect mode, the chosen source); else hidden in
// connect mode; otherwise shown while the node is hovered, selected or
// aimed at by a handle drag, the hovered handle grown.
HandleDisplay handleDisplay(std::string_view nodeId, bool selected, const HandlePointerState& state);

// What connect mode draws once its source is chosen, with the pointer at
// `pointer`: a line from the source (the middle of its side on a node, or
// its free point) to the pointer, and the source's node and side lit.
struct ConnectPreview {
    Point from;
    Point to;
    std::optional<DropHighlight> source;
    friend bool operator==(const ConnectPreview&, const ConnectPreview&) = default;
};

// Nothing before a source is chosen, for a pointer that is not finite, or
// for a source on a node that is gone.
std::optional<ConnectPreview> connectPreview(const Document& document, const std::optional<DropTarget>& source,
                                             Point pointer);

}  // namespace quillory
