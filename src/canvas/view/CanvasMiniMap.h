#pragma once

// The mini-map drawn over the editing canvas's bottom-right corner. Like
// the zoom controls and the empty-state message, it follows the app theme.

#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include "canvas/gestures/MiniMapDrag.h"
#include "canvas/model/ThemePalette.h"
#include "canvas/paint/ChromeColors.h"

namespace quillory {

// An overview of the canvas in the bottom-right corner: every node's box,
// outlined, and the visible area's frame over them. Dragging the frame
// moves the view with it; a press beside it centres the view there and
// drags on from it; a click centres the view on the clicked point; the
// wheel zooms.
class CanvasMiniMap : public QWidget {
    Q_OBJECT

public:
    struct Box {
        QRectF rect;
        QColor color;
    };

    explicit CanvasMiniMap(QWidget* parent = nullptr);

    void setAppTheme(ResolvedTheme theme);
    void setBoxes(std::vector<Box> boxes, QRectF contentBounds);
    void setVisibleRect(QRectF visible);
    // The canvas point shown at a widget point, and back.
    QPointF canvasPoint(QPointF widgetPoint) const;
    QPointF widgetPoint(QPointF canvasPoint) const;

Q_SIGNALS:
    void centreRequested(QPointF canvasPoint);
    void zoomRequested(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF shownRect() const;
    // A box as painted, in widget coordinates.
    QRectF mappedBox(const QRectF& rect) const;
    // Paints the boxes over the surface into the kept image, within `area`
    // (widget pixels) or everywhere.
    void paintBoxes(std::optional<QRect> area = std::nullopt);

    ResolvedTheme theme_ = ResolvedTheme::Light;
    std::vector<Box> boxes_;
    QRectF contentBounds_;
    QRectF visible_;
    // The boxes painted over the surface, kept between frames: a dragged
    // node repaints its own place rather than a thousand boxes. Valid for
    // the shown rectangle and surface it was painted with.
    QImage boxesImage_;
    QRectF boxesShown_;
    QColor boxesSurface_;
    QColor boxesOutline_;
    // The drag under way, and the map's shown rectangle held for it.
    std::optional<MiniMapDrag> drag_;
    std::optional<QRectF> dragShown_;
    QPointF pressedAt_;
};

}  // namespace quillory
