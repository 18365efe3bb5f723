#include "canvas/paint/CanvasBackdrop.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QImage>
#include <QPainter>

#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

void paintCanvasBackdrop(QPainter& painter, const QRect& rect, const CanvasBackdrop& backdrop) {
    const AppChromeColors& chrome = appChromeColors(backdrop.appTheme);
    QColor base = chrome.workspace;
    if (backdrop.background) {
        // An unreadable custom colour fills nothing: the workspace shows.
        if (auto color = readCanvasColor(*backdrop.background)) {
            painter.fillRect(rect, base);
            base = *color;
        }
    }
    painter.fillRect(rect, base);

    const double spacing = kGridDotSpacing * backdrop.zoom;
    // Below a few pixels apart the dots would only grey the canvas.
    if (spacing < 4) return;
    const QColor dot = canvasColor(themePalette(backdrop.diagramTheme).grid, "#94a3b8");
    const int tile = std::max(4, static_cast<int>(std::lround(spacing)));
    QImage image(tile, tile, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter tilePainter(&image);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        tilePainter.setPen(Qt::NoPen);
        tilePainter.setBrush(dot);
        const double diameter = std::max(0.6, kGridDotSize * backdrop.zoom * tile / spacing);
        tilePainter.drawEllipse(QPointF(tile / 2.0, tile / 2.0), diameter / 2, diameter / 2);
    }
    QBrush brush(image);
    // The tile is stretched a little so the dots sit exactly every 20 units.
    const QPointF origin = backdrop.gridOrigin;
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(spacing / tile, spacing / tile));
    painter.fillRect(rect, brush);
}

}  // namespace quillory
