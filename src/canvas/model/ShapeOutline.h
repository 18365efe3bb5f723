#pragma once

// Where a node's drawn outline lets text and connectors in: the area a
// label wraps in, and the point on the outline where a connector attached
// to a side ends. Both follow the outline each shape draws
// (NodeShapeGeometry), so a diamond's label keeps clear of its slanted
// edges and a connector meets a cloud where the cloud is drawn, not its
// box.

#include <optional>
#include <string>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/HandleSide.h"
#include "document/Document.h"

namespace quillory {

// A box in node-local coordinates (0, 0 = the node's top-left corner).
struct LocalArea {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LocalArea&, const LocalArea&) = default;
};

// The area inside the outline of a node of `type` and size (width,
// height) that its label's lines wrap in and are centred on: a box
// inscribed in the ellipse, the diamond and the cloud, the database's body
// under its lid, the client's screen, the band between the server's rack
// lines, and the note below its fold. The label never shrinks: a text
// taller than the area runs past it until the node is made larger. A
// rectangle's area keeps clear of corners rounded by `cornerRadius` wider
// than its side margins. Sizes that are negative or not finite count as 0.
LocalArea labelTextArea(NodeType type, double width, double height, double cornerRadius);

// The point where a connector attached to `side` of the node meets its
// drawn outline, on the side's centre line, at the outline's outer edge:
// box shapes draw their border inside the box, so that is the box's edge;
// vector shapes (diamond, cloud, database) centre their stroke of
// `strokeWidth` on the outline, so it lies half the stroke outside it.
// `cornerRadius` and `databaseStackCount` are the shape's, as for
// nodeShapeGeometry.
Point outlineAttachmentPoint(NodeType type, double width, double height, double cornerRadius, int databaseStackCount,
                             double strokeWidth, HandleSide side);

// The point where a connector leaving `side` of the node along the line at
// `along` (node-local: an x for the top and bottom, a y for the left and
// right) meets its drawn outline, by the stroke rule of
// outlineAttachmentPoint, of which the side's middle gives the very point;
// nothing when the line misses the outline or `along` lies off the side.
std::optional<Point> outlineMeetingPoint(NodeType type, double width, double height, double cornerRadius,
                                         int databaseStackCount, double strokeWidth, HandleSide side, double along);

// A routed connector's end at the diagram node `entry`: the router spreads
// ports along the side of the node's box, on the handle line; the end moves
// from `port` along the side's normal onto the drawn outline, so it lies on
// a diamond's edge or a cloud's lobe wherever the port is. A port whose line
// misses the outline, or an entry that is no diagram node, stays.
Point routedEndOnOutline(const CanvasNodeEntry& entry, HandleSide side, Point port);

// Whether `box` (node-local) lies inside the outline of a node of `type`
// and size (width, height) with square corners, allowed to reach
// `tolerance` past it on any side: its corners and points along its edges
// are tested, enough for the shapes' gentle curves.
bool boxInsideOutline(NodeType type, double width, double height, const LocalArea& box, double tolerance);

// Where a connector meets the scene entry at one of its ends: a node's
// drawn outline at the chosen side (no side at all: the top), a free end's
// anchor centre, the box's side 5 units out for any other entry; nothing
// when the end names no side (such a connector is not drawn).
std::optional<ConnectorEnd> entryConnectorEnd(const CanvasNodeEntry& entry, const std::optional<std::string>& handle);

}  // namespace quillory
