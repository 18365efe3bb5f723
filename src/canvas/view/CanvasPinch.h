#pragma once

// Touchpad pinches on the canvas's viewport: each zoom step of a pinch asks
// for the zoom pinchedZoom() gives, about the point between the fingers.
// The view's wheel and zoom controls zoom the same way, so the layer cache
// shows a pinch's steps scaled and paints sharp once it pauses.

#include <functional>

#include <QObject>
#include <QPointF>

class QWidget;

namespace quillory {

class CanvasPinch : public QObject {
public:
    // `zoomTo` gets the new zoom and the viewport point to keep in place.
    using ZoomTo = std::function<void(double zoom, QPointF viewportPoint)>;
    // Watches `viewport` and goes with it.
    CanvasPinch(QWidget& viewport, std::function<double()> zoom, ZoomTo zoomTo);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<double()> zoom_;
    ZoomTo zoomTo_;
};

}  // namespace quillory
