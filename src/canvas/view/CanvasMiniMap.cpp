#include "canvas/view/CanvasMiniMap.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace quillory {

namespace {

constexpr int kMiniMapWidth = 200;
constexpr int kMiniMapHeight = 150;
constexpr double kChromeRadius = 8;
constexpr double kMiniMapZoomStep = 1.2;
constexpr double kFrameWidth = 1.5;
// A press that moves less than this many pixels before its release is a click.
constexpr double kClickSlop = 3;

}  // namespace

CanvasMiniMap::CanvasMiniMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvasMiniMap"));
    setAccessibleName(QStringLiteral("Mini map"));
    setFixedSize(kMiniMapWidth, kMiniMapHeight);
    setCursor(Qt::PointingHandCursor);
}

void CanvasMiniMap::setAppTheme(ResolvedTheme theme) {
    theme_ = theme;
    update();
}

void CanvasMiniMap::setBoxes(std::vector<Box> boxes, QRectF contentBounds) {
    const auto same = [](const Box& a, const Box& b) {
        return a.rect.x() == b.rect.x() && a.rect.y() == b.rect.y() && a.rect.width() == b.rect.width() &&
               a.rect.height() == b.rect.height() && a.color == b.color;
    };
    // A few boxes changed with the same shown rectangle: their places are
    // painted again in the kept image. Anything else paints it anew.
    std::vector<QRect> changed;
    const bool keep = !boxesImage_.isNull() && boxes.size() == boxes_.size() && contentBounds == contentBounds_;
    if (keep) {
        constexpr std::size_t kMostChangedBoxes = 16;
        for (std::size_t i = 0; i < boxes.size() && changed.size() <= kMostChangedBoxes; ++i) {
            if (same(boxes[i], boxes_[i])) continue;
            const QRectF area = mappedBox(boxes_[i].rect).united(mappedBox(boxes[i].rect));
            changed.push_back(area.toAlignedRect().adjusted(-1, -1, 1, 1));
        }
        if (changed.size() > kMostChangedBoxes) boxesImage_ = QImage();
    } else {
        boxesImage_ = QImage();
    }
    boxes_ = std::move(boxes);
    contentBounds_ = contentBounds;
    if (!boxesImage_.isNull()) {
        for (const QRect& area : changed) paintBoxes(area);
    }
    update();
}

void CanvasMiniMap::setVisibleRect(QRectF visible) {
    visible_ = visible;
    update();
}

QRectF CanvasMiniMap::shownRect() const {
    // Held still while the frame is dragged: the map under the pointer
    // must not rescale as the view moves.
    if (dragShown_) return *dragShown_;
    QRectF shown = contentBounds_.isValid() ? contentBounds_.united(visible_) : visible_;
    if (!shown.isValid() || shown.isEmpty()) shown = QRectF(0, 0, 1, 1);
    return shown;
}

QPointF CanvasMiniMap::widgetPoint(QPointF canvasPoint) const {
    const QRectF shown = shownRect();
    const double scale = std::min((width() - 8) / shown.width(), (height() - 8) / shown.height());
    const QPointF offset((width() - shown.width() * scale) / 2, (height() - shown.height() * scale) / 2);
    return offset + (canvasPoint - shown.topLeft()) * scale;
}

QPointF CanvasMiniMap::canvasPoint(QPointF widgetPoint) const {
    const QRectF shown = shownRect();
    const double scale = std::min((width() - 8) / shown.width(), (height() - 8) / shown.height());
    const QPointF offset((width() - shown.width() * scale) / 2, (height() - shown.height() * scale) / 2);
    return shown.topLeft() + (widgetPoint - offset) / scale;
}

QRectF CanvasMiniMap::mappedBox(const QRectF& rect) const {
    const QRectF shown = shownRect();
    const double scale = std::min((width() - 8) / shown.width(), (height() - 8) / shown.height());
    return QRectF(widgetPoint(rect.topLeft()),
                  QSizeF(std::max(1.0, rect.width() * scale), std::max(1.0, rect.height() * scale)));
}

void CanvasMiniMap::paintBoxes(std::optional<QRect> area) {
    QPainter painter(&boxesImage_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect all = rect();
    const QRect target = area ? area->intersected(all) : all;
    if (target.isEmpty()) return;
    painter.setClipRect(target);
    painter.fillRect(target, boxesSurface_);
    // Each box in its fill inside a 1-pixel outline in the border colour,
    // so a node whose fill is the surface's own still shows. Two fills
    // rather than a stroke, which costs many times more over many boxes.
    for (const auto& box : boxes_) {
        const QRectF mapped = mappedBox(box.rect);
        if (!mapped.intersects(QRectF(target))) continue;
        painter.fillRect(mapped, boxesOutline_);
        if (mapped.width() > 2 && mapped.height() > 2) painter.fillRect(mapped.adjusted(1, 1, -1, -1), box.color);
    }
}

void CanvasMiniMap::paintEvent(QPaintEvent*) {
    const AppChromeColors& colors = appChromeColors(theme_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChromeRadius, kChromeRadius);
    painter.fillPath(frame, colors.surface);
    painter.setClipPath(frame);
    const QRectF shown = shownRect();
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (boxesImage_.size() != pixels || boxesImage_.devicePixelRatioF() != ratio || boxesShown_ != shown ||
        boxesSurface_ != colors.surface || boxesOutline_ != colors.border) {
        boxesImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        boxesImage_.setDevicePixelRatio(ratio);
        boxesShown_ = shown;
        boxesSurface_ = colors.surface;
        boxesOutline_ = colors.border;
        paintBoxes();
    }
    // The boxes lie inside the 4-pixel margin, where the rounded frame
    // covers every pixel whole; the frame's soft edge shows only the surface.
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    painter.drawImage(QRectF(inner), boxesImage_,
                      QRectF(QPointF(inner.topLeft()) * ratio, QSizeF(inner.size()) * ratio));
    // Everything outside the viewport's box is veiled.
    QPainterPath veil;
    veil.addRect(rect());
    QPainterPath hole;
    const QRectF visibleFrame = mappedBox(visible_);
    hole.addRect(visibleFrame);
    QColor veilColor = colors.workspace;
    veilColor.setAlphaF(0.6f);
    painter.fillPath(veil.subtracted(hole), veilColor);
    // The visible area's frame, the handle a drag takes hold of.
    painter.setPen(QPen(colors.accent, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(visibleFrame.adjusted(kFrameWidth / 2, kFrameWidth / 2, -kFrameWidth / 2, -kFrameWidth / 2));
    painter.setClipping(false);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(frame);
}

void CanvasMiniMap::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPointF pressed = canvasPoint(event->position());
    const ViewBox visible{visible_.x(), visible_.y(), visible_.width(), visible_.height()};
    drag_ = startMiniMapDrag({pressed.x(), pressed.y()}, visible);
    dragShown_ = shownRect();
    pressedAt_ = event->position();
    setCursor(Qt::ClosedHandCursor);
    const Point centre = miniMapDragCentre(*drag_, {pressed.x(), pressed.y()});
    Q_EMIT centreRequested(QPointF(centre.x, centre.y));
}

void CanvasMiniMap::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!drag_) return;
    const QPointF pointer = canvasPoint(event->position());
    const Point centre = miniMapDragCentre(*drag_, {pointer.x(), pointer.y()});
    Q_EMIT centreRequested(QPointF(centre.x, centre.y));
}

void CanvasMiniMap::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !drag_) return;
    // A click that did not drag centres the view on the clicked point, in
    // the frame or beside it.
    const QPointF moved = event->position() - pressedAt_;
    if (std::abs(moved.x()) + std::abs(moved.y()) < kClickSlop) Q_EMIT centreRequested(canvasPoint(pressedAt_));
    drag_.reset();
    dragShown_.reset();
    setCursor(Qt::PointingHandCursor);
    update();
}

void CanvasMiniMap::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) Q_EMIT zoomRequested(std::pow(kMiniMapZoomStep, steps));
    event->accept();
}

}  // namespace quillory
