#pragma once

// What lies under the diagram on the screen: the app's workspace colour,
// the document's background over it, and the grid dots every 20 units.

#include <optional>
#include <string>

#include <QPointF>
#include <QRect>

#include "canvas/model/ThemePalette.h"

class QPainter;

namespace quillory {

inline constexpr double kGridDotSpacing = 20;
inline constexpr double kGridDotSize = 1.2;

struct CanvasBackdrop {
    ResolvedTheme appTheme = ResolvedTheme::Light;      // the workspace's colour
    ResolvedTheme diagramTheme = ResolvedTheme::Light;  // the dots' colour
    std::optional<std::string> background;              // the colour drawn, or none for transparent
    double zoom = 1;
    // Where the canvas point (-10, -10) lies on the device, so that the
    // dots sit on the grid's points.
    QPointF gridOrigin;
};

// Paints the backdrop under `rect`, in the painter's device units.
void paintCanvasBackdrop(QPainter& painter, const QRect& rect, const CanvasBackdrop& backdrop);

}  // namespace quillory
