#pragma once

// How connection handles and the line of a handle drag look: editing
// decorations in the app's colours, never part of an image.

#include <QColor>
#include <QPointF>

#include "canvas/paint/ChromeColors.h"
#include "canvas/gestures/ConnectionHandles.h"
#include "canvas/paint/DisplayList.h"

namespace quillory {

// The four handles of a node of `width` × `height` as `display` shows them,
// centred on the side midpoints: circles in the app's surface colour with an
// accent border; the hovered one grown and green with a glow, the receiving
// one larger still. Adds nothing when the handles are not shown.
void addConnectionHandles(DisplayList& list, double width, double height, const HandleDisplay& display,
                          const AppChromeColors& colors);

// The line a handle drag draws from the handle it began at to the pointer,
// both in canvas units, with a dot at the pointer; a line that ends on the
// handle it would connect to (`onHandle`) leaves that handle to show itself.
DisplayList connectionPreviewDisplayList(QPointF from, QPointF to, const QColor& accent, bool onHandle);

}  // namespace quillory
