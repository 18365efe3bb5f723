#pragma once

// Where a point lands among the diagram's nodes: the node under it and the
// side of that node nearest to it. A dragged connector end, a connect-mode
// click and the drop-target highlight all resolve points this way.

#include <optional>
#include <string>
#include <string_view>

#include "canvas/model/HandleSide.h"
#include "document/Document.h"

namespace quillory {

struct DropTarget {
    Point point;
    // Both set when the point lies on a node, both unset otherwise.
    std::optional<std::string> nodeId;
    std::optional<HandleSide> side;
    friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

// True when `point` lies in the box, its border included.
bool boxContains(Point position, Size size, Point point);

// The side of the box nearest to `point`, by the distance to the line each
// side lies on. Ties go top, right, bottom, left, so a point on the top-left
// corner gives top and one on the bottom-right corner gives right.
HandleSide nearestSide(Point position, Size size, Point point);

// The drop target of `point`. With `nodeId` that node is taken whether or not
// the point lies on it; without, the last node in document order whose box
// (stored position and size, border included) contains the point, so the
// node drawn on top wins. Group frames and free-end anchors are not document
// nodes and never count. A given id that names no document node (an
// internal entry, or a node deleted meanwhile) gives the point alone rather
// than attaching to a node that is not there.
DropTarget dropTarget(const Document& document, Point point, std::optional<std::string_view> nodeId = std::nullopt);

}  // namespace quillory
