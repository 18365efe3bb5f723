/*
 * Places the radius controls, turns a drag into a radius and turns a radius into a document
 * operation. Diamonds branch off because their controls sit on the vertices and slide along one
 * axis, while a rectangle's slide along a diagonal. A drag is worked out from the radius at the
 * press and the whole movement since then, so nothing is kept between pointer moves. Range and
 * rounding are settled in the drag step; the commit step stores the radius it is given.
 */
#include "canvas/gestures/CornerRadiusControls.h"

#include <algorithm>
#include <cmath>

#include "canvas/model/CanvasGrid.h"

namespace quillory {
namespace {

// Controls never crowd into the very corner of a sharp shape.
constexpr double kMinimumAnchorInset = 12;

bool isDiamond(NodeType type) { return type == NodeType::Diamond; }

}  // namespace

std::string_view toString(RadiusCorner corner) {
    switch (corner) {
        case RadiusCorner::TopLeft: return "top-left";
        case RadiusCorner::TopRight: return "top-right";
        case RadiusCorner::BottomRight: return "bottom-right";
        case RadiusCorner::BottomLeft: return "bottom-left";
    }
    // Reached only by a value outside the enumerators.
    return "top-left";
}

bool hasCornerRadiusControls(NodeType type) {
    return type == NodeType::Rectangle || type == NodeType::RoundedRectangle || type == NodeType::Diamond;
}

double maximumCornerRadius(NodeType type, Size size) {
    if (!hasCornerRadiusControls(type)) return 0;
    const double shorter = std::min(size.width, size.height);
    // Written as a negation so that a NaN shorter side gives 0 as well. The result must not be
    // negative, because std::clamp in draggedCornerRadius takes it as the upper bound.
    if (!(shorter > 0)) return 0;
    return shorter / (isDiamond(type) ? 4 : 2);
}

Point cornerRadiusAnchor(NodeType type, Size size, RadiusCorner corner, double radius) {
    // Radii from 0 to 12 all leave the control 12 in from its corner or vertex. On a 100 by 60
    // rectangle with radius 20, the bottom-right control sits at (80, 40).
    const double o = std::max(kMinimumAnchorInset, radius);
    const double w = size.width;
    const double h = size.height;
    if (isDiamond(type)) {
        switch (corner) {
            case RadiusCorner::TopLeft: return {w / 2, o};
            case RadiusCorner::TopRight: return {w - o, h / 2};
            case RadiusCorner::BottomRight: return {w / 2, h - o};
            case RadiusCorner::BottomLeft: return {o, h / 2};
        }
    }
    switch (corner) {
        case RadiusCorner::TopLeft: return {o, o};
        case RadiusCorner::TopRight: return {w - o, o};
        case RadiusCorner::BottomRight: return {w - o, h - o};
        case RadiusCorner::BottomLeft: return {o, h - o};
    }
    return {o, o};
}

double draggedCornerRadius(NodeType type, Size size, RadiusCorner corner, double startRadius, Point pointerDelta,
                           double zoom) {
    if (!(std::isfinite(zoom) && zoom > 0)) zoom = 1;
    double change = 0;
    if (isFinitePoint(pointerDelta)) {
        const double dx = pointerDelta.x / zoom;
        const double dy = pointerDelta.y / zoom;
        if (isDiamond(type)) {
            switch (corner) {
                case RadiusCorner::TopLeft: change = dy; break;
                case RadiusCorner::TopRight: change = -dx; break;
                case RadiusCorner::BottomRight: change = -dy; break;
                case RadiusCorner::BottomLeft: change = dx; break;
            }
        } else {
            switch (corner) {
                // Movement towards the inside of the shape counts as positive at each corner, and
                // averaging the axes keeps the control under a pointer that moves along the
                // diagonal. At zoom 2, a pointer movement of (20, 12) is (10, 6) in node units, so
                // a top-left drag adds 8 and a start radius of 8 becomes 16.
                case RadiusCorner::TopLeft: change = (dx + dy) / 2; break;
                case RadiusCorner::TopRight: change = (-dx + dy) / 2; break;
                case RadiusCorner::BottomRight: change = (-dx - dy) / 2; break;
                case RadiusCorner::BottomLeft: change = (dx - dy) / 2; break;
            }
        }
    }
    const double start = std::isfinite(startRadius) ? startRadius : 0;
    // A shape without controls has a maximum of 0, so its result is 0 whatever the movement.
    return roundHalfUp(std::clamp(start + change, 0.0, maximumCornerRadius(type, size)));
}

std::vector<Operation> cornerRadiusOperations(const Document& document, std::string_view nodeId, double radius) {
    std::vector<Operation> operations;
    if (!std::isfinite(radius)) return operations;
    const auto found = std::find_if(document.nodes.begin(), document.nodes.end(),
                                    [&](const NodePtr& node) { return node->id == nodeId; });
    if (found == document.nodes.end()) return operations;
    const DiagramNode& node = **found;
    if (radius == nodeCornerRadius(node)) return operations;
    NodePatch patch;
    patch.type = node.type == NodeType::RoundedRectangle ? NodeType::Rectangle : node.type;
    // The whole data is copied first, so the patch carries the node's other data fields along with
    // the new radius.
    patch.data = node.data;
    patch.data->cornerRadius = radius;
    operations.emplace_back(op::UpdateNode{node.id, patch});
    return operations;
}

}  // namespace quillory
