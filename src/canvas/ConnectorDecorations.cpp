/*
 * Computes the arrowhead outline and the label chip boxes of connectors and group frames from
 * plain numbers, with no state shared between the functions.
 */
#include "canvas/ConnectorDecorations.h"

#include <algorithm>
#include <cmath>

#include "canvas/CanvasScene.h"

namespace quillory {

PathCommands arrowheadPath(Point tip, Point direction, double strokeWidth) {
    const double unit = strokeWidth * kArrowMarkerStrokeWidths / kArrowMarkerBox;
    const double length = std::hypot(direction.x, direction.y);
    // A zero direction has no angle, so the head points right instead of dividing by zero.
    const Point d = length > 0 ? Point{direction.x / length, direction.y / length} : Point{1, 0};
    const Point n{-d.y, d.x};
    const auto at = [&](double along, double across) {
        return Point{tip.x + (d.x * along + n.x * across) * unit, tip.y + (d.y * along + n.y * across) * unit};
    };
    using Kind = PathCommand::Kind;
    return {{Kind::MoveTo, at(-5, -4)}, {Kind::LineTo, at(0, 0)}, {Kind::LineTo, at(-5, 4)}, {Kind::Close}};
}

ChipBox connectorLabelChip(Point centre, double textWidth, double textHeight) {
    const double width = textWidth + 14;
    const double height = textHeight + 8;
    return {centre.x - width / 2, centre.y - height / 2, width, height, 5};
}

// The radius is half the minimum height of 22. Text 20 high gives a chip 28 high with the same
// radius.
ChipBox groupLabelChip(Point frameTopLeft, double textWidth, double textHeight) {
    return {frameTopLeft.x + 10, frameTopLeft.y + 7, textWidth + 20, std::max(22.0, textHeight + 8), 11};
}

}  // namespace quillory
