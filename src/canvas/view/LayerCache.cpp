#include "canvas/view/LayerCache.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include "canvas/model/ZoomFrames.h"
#include "canvas/paint/DisplayList.h"
#include "canvas/paint/SelectionHalos.h"
#include "canvas/paint/ShapedTextCache.h"
#include "canvas/view/CanvasItems.h"

namespace quillory {

namespace {

// How long after the last change the items drawn live go back into the
// layers' pictures.
constexpr int kSettleDelayMs = 400;
// The side of the viewport cells a live item's repaint is gathered in, in
// pixels: small enough that a thin route asks for little more than itself,
// large enough that fifty routes make a region of a few hundred boxes.
constexpr int kRepaintCell = 16;
// An item painting more boxes than this asks for its bounding box instead.
constexpr std::size_t kMostRepaintBoxes = 64;

bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

int layerOf(const QGraphicsItem* item) {
    switch (item->type()) {
        case kGroupFrameItemType: return 0;
        case kConnectorItemType: return 1;
        default: return 2;
    }
}

LayerCache::LayerCache(QGraphicsView& view, const NodeItemMap& nodeItems, Hooks hooks)
    : QObject(&view),
      view_(view),
      nodeItems_(nodeItems),
      hooks_(std::move(hooks)),
      shapedText_(std::make_unique<ShapedTextCache>()) {
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleDelayMs);
    connect(settleTimer_, &QTimer::timeout, this, &LayerCache::settleFromTimer);
    sharpTimer_ = new QTimer(this);
    sharpTimer_->setSingleShot(true);
    // A coarse timer may fire early by a twentieth of its interval, and the
    // frame then would still be scaled and wait another round.
    sharpTimer_->setTimerType(Qt::PreciseTimer);
    connect(sharpTimer_, &QTimer::timeout, this, [this] { view_.viewport()->update(); });
}

LayerCache::~LayerCache() = default;

void LayerCache::allowLive(bool allowed) {
    liveAllowed_ = allowed;
    if (!liveAllowed_) {
        // Painting everything again costs less than tracking many places.
        settleLiveItems();
        invalidate();
    }
}

void LayerCache::forgetLiveItems() { liveItems_.clear(); }

void LayerCache::settleLater() {
    if (!liveItems_.empty()) settleTimer_->start();
}

QTransform LayerCache::layerTransform() const {
    const double ratio = view_.viewport()->devicePixelRatioF();
    return view_.viewportTransform() * QTransform::fromScale(ratio, ratio);
}

void LayerCache::invalidate() {
    valid_ = false;
    view_.viewport()->update();
}

void LayerCache::repaintSceneRect(const QRectF& sceneRect) {
    // A layer painted anew repaints the whole viewport anyway.
    if (!valid_ || !finite(sceneRect)) return;
    const QRectF device = view_.viewportTransform().mapRect(sceneRect).adjusted(-2, -2, 2, 2);
    const QRectF bounds(view_.viewport()->rect());
    if (!finite(device) || !device.intersects(bounds)) return;
    view_.viewport()->update(device.intersected(bounds).toAlignedRect());
}

void LayerCache::repaintItem(const CanvasItem* item) {
    if (!valid_) return;
    const std::vector<QRectF> boxes = item->paintedSceneBoxes();
    if (boxes.size() > kMostRepaintBoxes) {
        repaintSceneRect(item->sceneBoundingRect());
        return;
    }
    const QRect bounds = view_.viewport()->rect();
    const int columns = (bounds.width() + kRepaintCell - 1) / kRepaintCell;
    const int rows = (bounds.height() + kRepaintCell - 1) / kRepaintCell;
    if (columns <= 0 || rows <= 0) return;
    if (repaintColumns_ != columns || repaintCells_.size() != static_cast<std::size_t>(columns) * rows) {
        flush();
        repaintColumns_ = columns;
        repaintCells_.assign(static_cast<std::size_t>(columns) * rows, false);
    }
    const QTransform toViewport = view_.viewportTransform();
    bool marked = false;
    for (const QRectF& box : boxes) {
        if (!finite(box)) continue;
        const QRectF device = toViewport.mapRect(box).adjusted(-2, -2, 2, 2);
        if (!finite(device) || !device.intersects(QRectF(bounds))) continue;
        const QRect pixels = device.intersected(QRectF(bounds)).toAlignedRect().intersected(bounds);
        if (pixels.isEmpty()) continue;
        for (int row = pixels.top() / kRepaintCell; row <= pixels.bottom() / kRepaintCell; ++row) {
            for (int column = pixels.left() / kRepaintCell; column <= pixels.right() / kRepaintCell; ++column) {
                repaintCells_[static_cast<std::size_t>(row) * columns + column] = true;
            }
        }
        marked = true;
    }
    if (marked && !repaintQueued_) {
        repaintQueued_ = true;
        QMetaObject::invokeMethod(this, &LayerCache::flush, Qt::QueuedConnection);
    }
}

void LayerCache::flush() {
    repaintQueued_ = false;
    if (repaintColumns_ <= 0) return;
    const QRect bounds = view_.viewport()->rect();
    // Runs of cells row by row: sorted, of one height per row and never
    // touching side by side, as a region is made of.
    std::vector<QRect> runs;
    const int rows = static_cast<int>(repaintCells_.size()) / repaintColumns_;
    for (int row = 0; row < rows; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * repaintColumns_;
        for (int column = 0; column < repaintColumns_;) {
            if (!repaintCells_[start + column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < repaintColumns_ && repaintCells_[start + column]) repaintCells_[start + column++] = false;
            const QRect run =
                QRect(first * kRepaintCell, row * kRepaintCell, (column - first) * kRepaintCell, kRepaintCell)
                    .intersected(bounds);
            if (!run.isEmpty()) runs.push_back(run);
        }
    }
    if (runs.empty()) return;
    // Strips that cover most of their box are asked for as the box: one
    // rectangle is put together and copied to the window on Qt's fast paths.
    QRect box;
    qint64 area = 0;
    for (const QRect& run : runs) {
        box = box.united(run);
        area += static_cast<qint64>(run.width()) * run.height();
    }
    if (2 * area > static_cast<qint64>(box.width()) * box.height()) {
        view_.viewport()->update(box);
        return;
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    view_.viewport()->update(region);
}

void LayerCache::invalidateSceneRect(const QRectF& sceneRect, std::optional<int> layer) {
    repaintSceneRect(sceneRect);
    if (!valid_ || !finite(sceneRect)) return;
    // Two pixels more for antialiasing that spills over the item's box.
    const QRectF device = transform_.mapRect(sceneRect).adjusted(-2, -2, 2, 2);
    const QRectF bounds(QPointF(0, 0), QSizeF(size_));
    if (!finite(device) || !device.intersects(bounds)) return;
    const QRect pixels = device.intersected(bounds).toAlignedRect();
    for (std::size_t index = 0; index < dirty_.size(); ++index) {
        if (!layer || *layer == static_cast<int>(index)) dirty_[index].push_back(pixels);
    }
}

void LayerCache::beginChange(CanvasItem* item, bool created) {
    // A new item, or one of many changed at once, goes straight into the
    // pictures: drawing many items live would cost more than repainting.
    if (created || !liveAllowed_) {
        if (!liveItems_.contains(item)) {
            if (item->isVisible()) invalidateSceneRect(item->sceneBoundingRect(), layerOf(item));
            return;
        }
    }
    if (liveItems_.insert(item).second) {
        // Out of the pictures from now on: its old place there is painted
        // again without it, and anything stacked above it in the same
        // picture is drawn live too, so it stays above.
        if (item->isVisible()) invalidateSceneRect(item->sceneBoundingRect(), layerOf(item));
        liftItemsAbove(item);
    } else if (item->isVisible()) {
        repaintItem(item);
    }
}

void LayerCache::endChange(CanvasItem* item) {
    if (!item->isVisible()) return;
    if (!liveItems_.contains(item)) {
        invalidateSceneRect(item->sceneBoundingRect(), layerOf(item));
        return;
    }
    repaintItem(item);
    liftItemsAbove(item);
}

void LayerCache::liftItemsAbove(CanvasItem* item) {
    // Connectors cross each other everywhere; within their picture a live
    // one is simply drawn above the rest until it settles.
    if (layerOf(item) == 1 || !item->isVisible()) return;
    // Only frames, anchors and nodes can lie above it, and all of them are
    // in the node map. Going through it is cheaper than asking the scene's
    // index, which would also hand back every long connector whose box
    // crosses the item's.
    std::vector<CanvasItem*> pending{item};
    while (!pending.empty()) {
        CanvasItem* lower = pending.back();
        pending.pop_back();
        const QRectF box = lower->sceneBoundingRect();
        const int layer = layerOf(lower);
        for (const auto& [key, upper] : nodeItems_) {
            if (upper == lower || !upper->isVisible() || layerOf(upper) != layer ||
                upper->zValue() <= lower->zValue() || !upper->sceneBoundingRect().intersects(box)) {
                continue;
            }
            if (!liveItems_.insert(upper).second) continue;
            invalidateSceneRect(upper->sceneBoundingRect(), layer);
            pending.push_back(upper);
        }
    }
}

void LayerCache::dropItem(CanvasItem* item) {
    if (liveItems_.erase(item) > 0) {
        if (item->isVisible()) repaintItem(item);
    } else if (item->isVisible()) {
        invalidateSceneRect(item->sceneBoundingRect(), layerOf(item));
    }
}

void LayerCache::settleFromTimer() {
    // Not in the middle of a drag: its items change again with the next move.
    if (hooks_.gestureMoving() && !liveItems_.empty()) {
        settleTimer_->start();
        return;
    }
    settleLiveItems();
}

void LayerCache::settleLiveItems() {
    settleTimer_->stop();
    const auto live = std::move(liveItems_);
    liveItems_.clear();
    for (CanvasItem* item : live) {
        if (item->isVisible()) invalidateSceneRect(item->sceneBoundingRect(), layerOf(item));
    }
}

void LayerCache::update() {
    const double ratio = view_.viewport()->devicePixelRatioF();
    const QSize size = (QSizeF(view_.viewport()->size()) * ratio).toSize().expandedTo(QSize(1, 1));
    const QTransform transform = layerTransform();
    const QRect all(QPoint(0, 0), size);
    if (!valid_ || size_ != size) {
        for (QImage& image : images_) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        belowValid_ = false;
        size_ = size;
        for (auto& rects : dirty_) rects = {all};
        valid_ = true;
    } else if (transform != transform_) {
        // A pan moves what is painted by whole pixels: keep it and paint
        // only the uncovered strips. A zoom paints everything again.
        const QPointF shift(transform.dx() - transform_.dx(), transform.dy() - transform_.dy());
        const QPoint whole = shift.toPoint();
        const bool scrolled = transform.m11() == transform_.m11() && transform.m22() == transform_.m22() &&
                              transform.m12() == 0 && transform.m21() == 0 && std::abs(shift.x() - whole.x()) < 1e-6 &&
                              std::abs(shift.y() - whole.y()) < 1e-6 && std::abs(whole.x()) < size.width() &&
                              std::abs(whole.y()) < size.height();
        if (scrolled) {
            belowValid_ = false;
            for (QImage& image : images_) {
                QImage moved(size, QImage::Format_ARGB32_Premultiplied);
                moved.fill(Qt::transparent);
                QPainter painter(&moved);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(whole, image);
                painter.end();
                image = std::move(moved);
            }
            const QRegion uncovered = QRegion(all) - QRegion(all.translated(whole));
            for (auto& rects : dirty_) {
                for (QRect& rect : rects) rect = rect.translated(whole).intersected(all);
                for (const QRect& rect : uncovered) rects.push_back(rect);
            }
        } else {
            for (auto& rects : dirty_) rects = {all};
        }
    }
    transform_ = transform;
    std::array<std::vector<QRect>, 3> rects;
    bool any = false;
    for (std::size_t index = 0; index < rects.size(); ++index) {
        rects[index] = mergedRects(std::move(dirty_[index]));
        dirty_[index].clear();
        any = any || !rects[index].empty();
    }
    if (any) paintRects(rects);
}

std::vector<QRect> LayerCache::mergedRects(std::vector<QRect> rects) {
    // Overlapping rectangles become one, so no place is painted twice.
    std::vector<QRect> merged;
    for (QRect rect : rects) {
        if (rect.isEmpty()) continue;
        bool grown = true;
        while (grown) {
            grown = false;
            for (auto it = merged.begin(); it != merged.end(); ++it) {
                if (it->intersects(rect)) {
                    rect = rect.united(*it);
                    merged.erase(it);
                    grown = true;
                    break;
                }
            }
        }
        merged.push_back(rect);
    }
    return merged;
}

std::optional<QList<QGraphicsItem*>> LayerCache::stackedItemsIn(const QRectF& area) const {
    std::vector<std::pair<double, QGraphicsItem*>> items;
    items.reserve(nodeItems_.size());
    const auto consider = [&](CanvasItem* item) {
        // As the scene's index does: a box without width or height still
        // meets what crosses it.
        QRectF box = item->boundingRect();
        if (box.width() == 0) box.adjust(-0.00001, 0, 0.00001, 0);
        if (box.height() == 0) box.adjust(0, -0.00001, 0, 0.00001);
        if (area.intersects(item->sceneTransform().mapRect(box))) items.emplace_back(item->zValue(), item);
    };
    hooks_.forEachItem(consider);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QGraphicsItem*> ordered;
    ordered.reserve(static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items of one stacking value lie in the order they were added,
        // which only the scene knows.
        if (i > 0 && items[i].first == items[i - 1].first) return std::nullopt;
        ordered.push_back(items[i].second);
    }
    return ordered;
}

void LayerCache::paintRects(const std::array<std::vector<QRect>, 3>& rects) {
    for (std::size_t layer = 0; layer < 2; ++layer) {
        belowDirty_.insert(belowDirty_.end(), rects[layer].begin(), rects[layer].end());
    }
    bool invertible = false;
    const QTransform toScene = transform_.inverted(&invertible);
    const double ratio = view_.viewport()->devicePixelRatioF();
    // The scene's index sorts what it finds by stacking, which costs much
    // with thousands of items: a rectangle that several pictures repaint
    // (all of them, after a zoom or a theme switch) is looked up once.
    std::vector<std::pair<QRect, QList<QGraphicsItem*>>> found;
    const auto itemsIn = [&](const QRect& rect) -> const QList<QGraphicsItem*>& {
        for (const auto& [area, items] : found) {
            if (area == rect) return items;
        }
        const QRectF area = toScene.mapRect(QRectF(rect).adjusted(-1, -1, 1, 1));
        // Over most of the view nearly every item is found, and sorting them
        // is the costly part: the stacking values are read straight off the
        // items instead.
        const bool wide = 4 * static_cast<qint64>(rect.width()) * rect.height() >=
                          static_cast<qint64>(size_.width()) * size_.height();
        std::optional<QList<QGraphicsItem*>> stacked;
        if (wide) stacked = stackedItemsIn(area);
        found.emplace_back(rect, stacked
                                     ? std::move(*stacked)
                                     : view_.scene()->items(area, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder));
        return found.back().second;
    };
    SelectionHalos halos;
    for (std::size_t layer = 0; layer < rects.size(); ++layer) {
        if (rects[layer].empty()) continue;
        QPainter painter(&images_[layer]);
        // Painting under a clip of many rectangles is far slower than under
        // one, so each rectangle is painted on its own.
        for (const QRect& rect : rects[layer]) {
            // The clip is given in pixels, not in the last item's units.
            painter.resetTransform();
            painter.setClipRect(rect);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (layer == 0) {
                // The backdrop lies under the frames, in the same picture.
                painter.scale(ratio, ratio);
                hooks_.paintBackdrop(
                    painter, QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio).toAlignedRect());
                painter.resetTransform();
            }
            if (!invertible) continue;
            std::vector<QGraphicsItem*> painted;
            for (QGraphicsItem* item : itemsIn(rect)) {
                if (static_cast<std::size_t>(layerOf(item)) == layer && item->isVisible() &&
                    !liveItems_.contains(static_cast<CanvasItem*>(item))) {
                    painted.push_back(item);
                }
            }
            // The selected connectors' halos go beneath them as one picture.
            std::optional<QColor> halosApart;
            if (layer == 1) {
                std::vector<HaloSource> sources;
                sources.reserve(painted.size());
                for (QGraphicsItem* item : painted) {
                    sources.push_back(
                        {&static_cast<CanvasItem*>(item)->displayList(), item->sceneTransform() * transform_});
                }
                halosApart = halos.paint(painter, rect, sources);
            }
            const PaintHalosApart apart(halosApart);
            for (QGraphicsItem* item : painted) {
                painter.setWorldTransform(item->sceneTransform() * transform_);
                item->paint(&painter, nullptr, nullptr);
            }
        }
    }
}

}  // namespace quillory
