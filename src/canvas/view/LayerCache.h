#pragma once

// The canvas's raster cache. The drawn entries are painted once into
// images of the viewport and kept there; a frame copies them over the
// backdrop. Only the places whose items changed, or that a pan uncovered,
// are painted again. There are three pictures, one per stacking layer:
// group frames (over the backdrop), connectors, nodes. Items changed lately
// are left out of them and drawn live above their layer's picture until
// things settle, so a run of edits to the same items repaints only those
// items. While the zoom moves, the pictures are shown scaled and painted
// sharp at the new zoom once it has paused (see ZoomFrames.h).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTransform>

#include "canvas/view/CanvasItems.h"

class QGraphicsItem;
class QGraphicsView;
class QPainter;
class QPaintEvent;
class QTimer;

namespace quillory {

class CanvasItem;
class ShapedTextCache;

// The picture an item is kept in: 0 frames, 1 connectors, 2 nodes and anchors.
int layerOf(const QGraphicsItem* item);

class LayerCache : public QObject {
public:
    // What the cache asks of the view it paints for.
    struct Hooks {
        // Paints the workspace, background and grid dots under `rect`, in
        // viewport pixels of device-independent size.
        std::function<void(QPainter&, const QRect&)> paintBackdrop;
        // Paints the screen-only marks above everything (the rubber band);
        // the painter is in device pixels of `ratio`.
        std::function<void(QPainter&, double ratio)> paintAbove;
        // Calls its argument with every item that may be painted, in any order.
        std::function<void(const std::function<void(CanvasItem*)>&)> forEachItem;
        // True while items change again with every pointer move: the live
        // items stay live.
        std::function<bool()> gestureMoving;
    };

    // `nodeItems` are the frames, anchors and nodes by key; the map must
    // outlive the cache.
    LayerCache(QGraphicsView& view, const NodeItemMap& nodeItems, Hooks hooks);
    ~LayerCache() override;

    // Marks every picture for painting anew.
    void invalidate();
    // Marks the pictures under `sceneRect` for repainting (only the one of
    // `layer` when given: an item is painted into its own layer's picture
    // alone), and asks for a frame.
    void invalidateSceneRect(const QRectF& sceneRect, std::optional<int> layer = std::nullopt);
    // Asks for a frame over `sceneRect`.
    void repaintSceneRect(const QRectF& sceneRect);
    // Asks for a frame over what a live item paints, which for a long route
    // is a few thin strips rather than its whole box. The places are
    // gathered in cells of the viewport and asked for at once by flush().
    void repaintItem(const CanvasItem* item);
    void flush();

    // Before a rebuild's changes: whether the items it changes may be drawn
    // live (not when too many change at once). False settles every live
    // item and paints everything anew.
    void allowLive(bool allowed);
    bool liveAllowed() const { return liveAllowed_; }
    // Around a change to an item: it is drawn live from then on.
    void beginChange(CanvasItem* item, bool created);
    void endChange(CanvasItem* item);
    // Before an item is deleted.
    void dropItem(CanvasItem* item);
    // Puts every live item back into the pictures.
    void settleLiveItems();
    // Forgets the live items without painting them back (a full repaint follows).
    void forgetLiveItems();
    // After a rebuild: live items go back into the pictures once things settle.
    void settleLater();

    // The paint event's body: brings the pictures up to date and puts the
    // frame together.
    void paint(QPaintEvent* event);
    // True when the last frame showed the pictures scaled from another zoom:
    // a sharp repaint is due.
    bool scaledFrameShown() const { return scaledShown_; }

private:
    QTransform layerTransform() const;
    void liftItemsAbove(CanvasItem* item);
    void update();
    static std::vector<QRect> mergedRects(std::vector<QRect> rects);
    void paintRects(const std::array<std::vector<QRect>, 3>& rects);
    // Brings the frames-and-connectors picture up to date.
    void updateBelow();
    // The items whose boxes meet a scene area, lowest first, read off the
    // item maps; nothing when two share a stacking value.
    std::optional<QList<QGraphicsItem*>> stackedItemsIn(const QRectF& area) const;
    void settleFromTimer();
    // The whole frame as the pictures show it scaled to the view's zoom; the
    // sharp repaint is asked for `sharpDueInMs` from now.
    void paintScaled(double sharpDueInMs);

    QGraphicsView& view_;
    const NodeItemMap& nodeItems_;
    Hooks hooks_;

    std::array<QImage, 3> images_;
    QSize size_;
    QTransform transform_;                     // scene to image pixels when last painted
    std::array<std::vector<QRect>, 3> dirty_;  // image pixels to paint again, per picture
    bool valid_ = false;
    QImage frame_;  // the pictures and the live items put together
    // The frames' and connectors' pictures put together, kept while they
    // stay as they are: a drag of nodes and connectors starts each frame
    // from it. Places where either picture was repainted are put together
    // again before use.
    QImage below_;
    std::vector<QRect> belowDirty_;
    bool belowValid_ = false;
    // Viewport cells to repaint, row by row, gathered until flush().
    std::vector<bool> repaintCells_;
    int repaintColumns_ = 0;
    bool repaintQueued_ = false;
    std::unordered_set<CanvasItem*> liveItems_;
    QTimer* settleTimer_ = nullptr;
    bool liveAllowed_ = true;
    // The zoom of the last frame shown, and since when the view has been at it.
    double shownScale_ = 0;
    QElapsedTimer sinceZoomStep_;
    bool scaledShown_ = false;
    QTimer* sharpTimer_ = nullptr;
    // Labels are shaped once and drawn from their glyphs on every later
    // paint: shaping is most of the cost of drawing text.
    std::unique_ptr<ShapedTextCache> shapedText_;
};

}  // namespace quillory
