// The layer cache's frames: the paint event's body, which puts a frame
// together from the three pictures and the items drawn live, and the
// scaled frames shown during a zoom until the pictures are painted sharp.

#include <algorithm>
#include <cmath>

#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include "canvas/model/ZoomFrames.h"
#include "canvas/paint/ShapedTextCache.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/LayerCache.h"

namespace quillory {

void LayerCache::updateBelow() {
    const QRect all(QPoint(0, 0), size_);
    if (!belowValid_ || below_.size() != size_) {
        below_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
        belowDirty_ = {all};
        belowValid_ = true;
    }
    if (belowDirty_.empty()) return;
    QPainter painter(&below_);
    for (const QRect& rect : mergedRects(std::move(belowDirty_))) {
        const QRect area = rect.intersected(all);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), images_[0], area);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(area.topLeft(), images_[1], area);
    }
    belowDirty_.clear();
}

void LayerCache::paint(QPaintEvent* event) {
    const UseShapedTextCache shapedText(*shapedText_);
    const QTransform transform = layerTransform();
    const double viewScale = transform.m11();
    if (viewScale != shownScale_) {
        if (shownScale_ != 0) sinceZoomStep_.start();
        shownScale_ = viewScale;
    }
    const double ratio = view_.viewport()->devicePixelRatioF();
    const QSize size = (QSizeF(view_.viewport()->size()) * ratio).toSize().expandedTo(QSize(1, 1));
    ZoomFrameState state;
    // Only pictures scaled alike both ways, without a shear or a turn, are
    // scaled into another frame.
    const auto upright = [](const QTransform& t) { return t.m12() == 0 && t.m21() == 0 && t.m11() == t.m22(); };
    state.picturesUsable = valid_ && size_ == size && upright(transform) && upright(transform_);
    state.picturesScale = transform_.m11();
    state.viewScale = viewScale;
    if (sinceZoomStep_.isValid()) state.msSinceZoomStep = static_cast<double>(sinceZoomStep_.nsecsElapsed()) / 1e6;
    const ZoomFrame frame = zoomFrame(state);
    if (frame.kind == ZoomFrameKind::Scaled) {
        paintScaled(frame.sharpDueInMs.value_or(0));
        return;
    }
    sharpTimer_->stop();
    scaledShown_ = false;
    update();
    const QRect rect = event->rect();
    const auto toPixels = [ratio](const QRect& area) {
        return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    };
    const QRect pixels = toPixels(rect);
    // Live routes ask for thin strips: only those are put together again,
    // the rest of the frame is as it was.
    QRegion pixelRegion;
    // Past a few dozen rectangles, copying each costs more than the area saved.
    constexpr int kMostFrameParts = 64;
    if (event->region().rectCount() > 1 && event->region().rectCount() <= kMostFrameParts) {
        if (ratio == 1) {
            pixelRegion = event->region();
        } else {
            for (const QRect& part : event->region()) pixelRegion += toPixels(part);
        }
    }

    std::vector<CanvasItem*> live;
    if (!liveItems_.empty()) {
        const QRectF area = view_.viewportTransform().inverted().mapRect(QRectF(rect).adjusted(-2, -2, 2, 2));
        for (CanvasItem* item : liveItems_) {
            if (item->isVisible() && item->sceneBoundingRect().intersects(area)) live.push_back(item);
        }
        std::sort(live.begin(), live.end(),
                  [](const CanvasItem* a, const CanvasItem* b) { return a->zValue() < b->zValue(); });
    }
    // The frame is put together in an image of its own: drawing with
    // antialiasing straight onto the window's opaque surface is several
    // times slower than onto a premultiplied image.
    if (frame_.size() != size_) frame_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    // With no frame drawn live, the kept frames-and-connectors picture
    // starts the frame: one picture copied rather than two put together.
    const bool fromBelow =
        std::none_of(live.begin(), live.end(), [](const CanvasItem* item) { return layerOf(item) == 0; });
    if (fromBelow) updateBelow();
    {
        QPainter painter(&frame_);
        painter.setClipRect(pixels);
        for (int layer = fromBelow ? 1 : 0; layer < 3; ++layer) {
            // The first picture holds the backdrop and covers everything.
            const bool first = layer == (fromBelow ? 1 : 0);
            painter.setCompositionMode(first ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
            const QImage& picture = fromBelow && layer == 1 ? below_ : images_[static_cast<std::size_t>(layer)];
            if (pixelRegion.isEmpty()) {
                painter.drawImage(pixels.topLeft(), picture, pixels);
            } else {
                // Rectangle by rectangle: Qt copies a rectangle straight
                // across but splits a region into spans handed to threads.
                for (const QRect& part : pixelRegion) painter.drawImage(part.topLeft(), picture, part);
            }
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // The live items are drawn once under the plain clip, where
            // lines are drawn much faster than under a region. What they
            // paint outside the region lands on places of the frame that
            // this paint does not show: every paint puts its places together anew.
            for (CanvasItem* item : live) {
                if (layerOf(item) != layer) continue;
                painter.setWorldTransform(item->sceneTransform() * transform_);
                item->paint(&painter, nullptr, nullptr);
            }
            painter.resetTransform();
        }
        hooks_.paintAbove(painter, ratio);
    }
    QPainter painter(view_.viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(rect), frame_, QRectF(pixels));
}

void LayerCache::paintScaled(double sharpDueInMs) {
    scaledShown_ = true;
    if (!sharpTimer_->isActive()) sharpTimer_->start(static_cast<int>(std::ceil(sharpDueInMs)));
    // The whole viewport: a scaled frame moves every pixel.
    const QRect rect = view_.viewport()->rect();
    const double ratio = view_.viewport()->devicePixelRatioF();
    const QRect pixels = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    const QTransform transform = layerTransform();
    // From the pictures' pixels to the canvas and on to the view's pixels.
    const QTransform scaling = transform_.inverted() * transform;
    updateBelow();
    if (frame_.size() != size_) frame_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    std::vector<CanvasItem*> live(liveItems_.begin(), liveItems_.end());
    std::sort(live.begin(), live.end(),
              [](const CanvasItem* a, const CanvasItem* b) { return a->zValue() < b->zValue(); });
    const auto paintLive = [&](QPainter& painter, int lowest, int highest) {
        for (CanvasItem* item : live) {
            const int layer = layerOf(item);
            if (layer < lowest || layer > highest || !item->isVisible()) continue;
            painter.setWorldTransform(item->sceneTransform() * transform);
            item->paint(&painter, nullptr, nullptr);
        }
        painter.resetTransform();
    };
    {
        QPainter painter(&frame_);
        painter.setClipRect(pixels);
        // The backdrop at the new zoom shows where a zoom out uncovers what
        // the pictures never held. It is painted as into the frames'
        // picture: over nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(pixels, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.scale(ratio, ratio);
        hooks_.paintBackdrop(painter, rect);
        painter.resetTransform();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setWorldTransform(scaling);
        painter.drawImage(QPointF(0, 0), below_);
        painter.resetTransform();
        paintLive(painter, 0, 1);
        painter.setWorldTransform(scaling);
        painter.drawImage(QPointF(0, 0), images_[2]);
        painter.resetTransform();
        paintLive(painter, 2, 2);
        hooks_.paintAbove(painter, ratio);
    }
    QPainter painter(view_.viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The paint event's region clips this to the places asked for.
    painter.drawImage(QRectF(rect), frame_, QRectF(pixels));
}

}  // namespace quillory
