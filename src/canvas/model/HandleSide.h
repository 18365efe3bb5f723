#pragma once

// The four sides a connector can attach to, where it attaches and which way
// it leaves the node.

#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "routing/RouteGeometry.h"

namespace quillory {

enum class HandleSide { Top, Right, Bottom, Left };

// "top", "right", "bottom", "left".
std::string_view toString(HandleSide side);

// Exactly one of the four names; anything else names no handle.
std::optional<HandleSide> parseHandleSide(std::string_view text);

// A stored side without its trailing "-source" or "-target" (older files
// write the handle's kind after the side).
std::string stripHandleSuffix(std::string_view stored);

// A free connector end behaves as a top end wherever a side is needed.
inline constexpr HandleSide kFreeEndSide = HandleSide::Top;

// Radius of the connection handle circle, centred on the side's midpoint.
inline constexpr double kHandleOffset = 5;

// The handle circle's outer edge on `side` of the box (position, size),
// this far outside it: where a connector ends at an entry that is no
// diagram node (a node's connectors end on its drawn outline, ShapeOutline).
Point attachmentPoint(Point position, Size size, HandleSide side);

// Unit vector pointing away from the node through `side` (y points down).
Point outwardDirection(HandleSide side);

// The same side as the router names it, and back.
routing::Side toRoutingSide(HandleSide side);
HandleSide toHandleSide(routing::Side side);

}  // namespace quillory
