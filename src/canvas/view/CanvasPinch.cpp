/*
 * Filters the viewport's events: a native zoom gesture becomes a new zoom, worked out by
 * pinchedZoom() from the current one, and is consumed, while other events, native gestures of
 * other kinds included, pass on untouched.
 */
#include "canvas/view/CanvasPinch.h"

#include <QNativeGestureEvent>
#include <QWidget>

#include "canvas/gestures/PinchZoom.h"

namespace quillory {

CanvasPinch::CanvasPinch(QWidget& viewport, std::function<double()> zoom, ZoomTo zoomTo)
    : QObject(&viewport), zoom_(std::move(zoom)), zoomTo_(std::move(zoomTo)) {
    viewport.installEventFilter(this);
}

bool CanvasPinch::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture) return false;
    zoomTo_(pinchedZoom(zoom_(), gesture->value()), gesture->position());
    return true;
}

}  // namespace quillory
