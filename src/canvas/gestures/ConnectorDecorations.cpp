/*
 * Computes arrowheads and label chips as plain geometry from a tip, centre or corner and a few
 * sizes. The three arrowhead functions share one scale derived from the stroke width, so outline,
 * length and triangle grow together. The two chip functions add padding to a measured text size
 * and return a box by its top-left corner. Sizes that are negative or not finite count as zero
 * throughout.
 */
#include "canvas/gestures/ConnectorDecorations.h"

#include <algorithm>
#include <cmath>

#include "canvas/model/CanvasScene.h"

namespace quillory {

namespace {

// Arrowhead corners in marker units, tip at the origin, pointing along +x.
constexpr Point kArrowBackUpper{-5, -4};
constexpr Point kArrowBackLower{-5, 4};

constexpr double kConnectorChipPaddingX = 7;
constexpr double kConnectorChipPaddingY = 4;
constexpr double kConnectorChipRadius = 5;

constexpr double kGroupChipOffsetX = 10;
constexpr double kGroupChipOffsetY = 7;
constexpr double kGroupChipPaddingX = 10;
constexpr double kGroupChipPaddingY = 4;
constexpr double kGroupChipBorder = 1;
constexpr double kGroupChipMinHeight = 22;
constexpr double kGroupChipRadius = 11;

// NaN and infinity become 0 as well as negatives, so a failed text measurement still gives a chip
// of bare padding, 14 by 8 for a connector label.
double nonNegative(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// Canvas units per marker unit.
double markerScale(double strokeWidth) { return kArrowMarkerStrokeWidths * nonNegative(strokeWidth) / kArrowMarkerBox; }

}  // namespace

// Pointing down, direction (0, 2) gives along (0, 1) and across (-1, 0), so at scale 1 the upper
// back corner (-5, -4) lands at tip + (4, -5).
PathCommands arrowheadPath(Point tip, Point direction, double strokeWidth) {
    const double length = std::hypot(direction.x, direction.y);
    const Point along =
        std::isfinite(length) && length > 0 ? Point{direction.x / length, direction.y / length} : Point{1, 0};
    // The marker's y axis is its x axis turned a quarter clockwise (y down).
    const Point across{-along.y, along.x};
    // With a stroke width of zero the scale is zero and all the corners fall on the tip.
    const double scale = markerScale(strokeWidth);
    const auto place = [&](Point marker) {
        return Point{tip.x + scale * (marker.x * along.x + marker.y * across.x),
                     tip.y + scale * (marker.x * along.y + marker.y * across.y)};
    };
    return {{PathCommand::Kind::MoveTo, place(kArrowBackUpper)},
            {PathCommand::Kind::LineTo, tip},
            {PathCommand::Kind::LineTo, place(kArrowBackLower)},
            {PathCommand::Kind::Close}};
}

double arrowheadOutlineWidth(double strokeWidth) { return markerScale(strokeWidth); }

// The back corner's x is negative because the tip is the origin, hence the sign change.
double arrowheadLength(double strokeWidth) { return -kArrowBackUpper.x * markerScale(strokeWidth); }

// Text of 40 by 12 centred at (100, 50) gives a box 54 by 20 with its corner at (73, 40).
ChipBox connectorLabelChip(Point centre, double textWidth, double textHeight) {
    const double width = nonNegative(textWidth) + 2 * kConnectorChipPaddingX;
    const double height = nonNegative(textHeight) + 2 * kConnectorChipPaddingY;
    return {centre.x - width / 2, centre.y - height / 2, width, height, kConnectorChipRadius, 0};
}

// The border is counted in the size on both sides: text 30 wide gives 30 + 2 * (10 + 1) = 52. Text
// up to 12 tall fits the minimum height of 22; text 20 tall gives 30.
ChipBox groupLabelChip(Point frameTopLeft, double textWidth, double textHeight) {
    const double width = nonNegative(textWidth) + 2 * (kGroupChipPaddingX + kGroupChipBorder);
    const double height =
        std::max(kGroupChipMinHeight, nonNegative(textHeight) + 2 * (kGroupChipPaddingY + kGroupChipBorder));
    return {frameTopLeft.x + kGroupChipOffsetX,
            frameTopLeft.y + kGroupChipOffsetY,
            width,
            height,
            kGroupChipRadius,
            kGroupChipBorder};
}

}  // namespace quillory
