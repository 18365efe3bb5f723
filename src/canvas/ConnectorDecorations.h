#pragma once

// The drawn extras of a connector: its arrowheads and its label chip, and
// the label chip of a group frame.

#include "canvas/PathCommands.h"
#include "document/Document.h"

namespace quillory {

// The closed arrowhead at `tip`, pointing along `direction` (unit vector
// towards the tip), for a connector of stroke width `strokeWidth`.
PathCommands arrowheadPath(Point tip, Point direction, double strokeWidth);

struct ChipBox {
    double x = 0, y = 0, width = 0, height = 0, cornerRadius = 0;
};

// Label chip of a connector label of text size (width, height) centred at `centre`.
ChipBox connectorLabelChip(Point centre, double textWidth, double textHeight);

// The group frame's label chip below the frame's top-left corner.
ChipBox groupLabelChip(Point frameTopLeft, double textWidth, double textHeight);

}  // namespace quillory
