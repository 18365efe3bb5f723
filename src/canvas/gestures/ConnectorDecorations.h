#pragma once

// Arrowheads and label chips of connectors and group frames: where they lie
// for a given end, stroke width or text size.

#include "canvas/model/PathCommands.h"
#include "document/Document.h"

namespace quillory {

// The closed arrowhead at `tip`, pointing along `direction` (unit vector from
// the path towards the tip; a zero or non-finite one points along +x), for a
// connector of stroke width `strokeWidth`: marker box 20 x 20 scaled to
// kArrowMarkerStrokeWidths stroke widths, triangle (-5,-4), (0,0), (-5,4) in
// marker units. Closed path. The connector's drawing places the tip half
// the head's outline short of the end, so the outline's round tip touches
// it, and stops the line at the head's back. The head is never dashed,
// even on a dashed connector.
PathCommands arrowheadPath(Point tip, Point direction, double strokeWidth);

// Width of the arrowhead's outline (one marker unit), drawn with round joins
// in the connector's stroke colour.
double arrowheadOutlineWidth(double strokeWidth);

// Length of the arrowhead's triangle from its tip to its back (5 marker
// units).
double arrowheadLength(double strokeWidth);

struct ChipBox {
    double x = 0, y = 0, width = 0, height = 0, cornerRadius = 0;
    double borderWidth = 0;  // drawn inside the box; 0 for none
    friend bool operator==(const ChipBox&, const ChipBox&) = default;
};

// Label chip of a connector label of text size (width, height) centred at
// `centre`: padding 7 left and right, 4 above and below, corner radius 5, no
// border. The text is centred in the chip.
ChipBox connectorLabelChip(Point centre, double textWidth, double textHeight);

// The group frame's label chip: 7 below the frame's top, 10 right of its left
// side, padding 4 vertically and 10 horizontally inside a 1-unit border, at
// least 22 tall, radius 11. The text is centred in the chip.
ChipBox groupLabelChip(Point frameTopLeft, double textWidth, double textHeight);

}  // namespace quillory
