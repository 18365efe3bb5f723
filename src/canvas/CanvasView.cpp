/*
 * Draws a diagram document on a zoomable canvas and keeps the drawing in step with it. A document
 * change, a theme change or a pin leads to rebuild, which builds a scene description, diffs it
 * against the last one and touches just the items that differ. The view state is centre_ and
 * zoom_; pan, zoom, fit and resize change these or the viewport and then go through applyView,
 * which hands them to Qt and the mini map. While a document is pinned, store changes and the
 * user's view gestures are ignored, so the picture holds still until unpin.
 */
#include "canvas/CanvasView.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "canvas/CanvasChrome.h"
#include "canvas/CanvasItems.h"
#include "canvas/ItemDisplayLists.h"
#include "canvas/SceneDiff.h"

namespace quillory {

namespace {

constexpr int kChromeMargin = 15;
// Index steps of the stacking order; a million entries stay within one layer.
constexpr double kStackStep = 1e-7;
// Layers lie one unit apart and the index steps fill the gap between them: a node at index 3 with
// two parents above it gets 1 + 2 + 0.0000003, over both parents whatever their indexes.
constexpr double kFrameLayer = -1;
constexpr double kConnectorLayer = 0;
constexpr double kNodeLayer = 1;
constexpr int kMaxParentDepth = 1000;
// The view never scrolls further out than this, so scroll positions stay
// within integer range even at the largest zoom.
constexpr double kViewLimit = 3e8;
constexpr double kDoubleClickZoom = 2;
constexpr const char* kMiniMapFrameColor = "#f1f5f9";

bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// Negative sizes become zero. The 0.0 must stay the first argument of std::max: the comparison
// with NaN is false, so a NaN size also gives zero. An infinite size or a position that is not
// finite still comes through, which is why callers test the box with finite().
QRectF entryBox(const CanvasNodeEntry& entry) {
    return QRectF(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
}

// How many parents lie above each diagram node; a parent cycle stops at the cap.
std::unordered_map<std::string_view, int> parentDepths(const CanvasScene& scene) {
    // The keys are views into the ids of the scene's entries, here and in the returned map, so the
    // scene must outlive the result and must not be moved while it is in use.
    std::unordered_map<std::string_view, const CanvasNodeEntry*> nodes;
    for (const auto& entry : scene.nodes) {
        if (entry.type == kDiagramNodeEntryType) nodes.emplace(entry.id, &entry);
    }
    std::unordered_map<std::string_view, int> depths;
    for (const auto& [id, entry] : nodes) {
        int depth = 0;
        const CanvasNodeEntry* current = entry;
        while (current->parentId && depth < kMaxParentDepth) {
            // Only diagram nodes are in the map, so a parent that is a group, or an id that
            // matches nothing, ends the count. A node directly inside a group therefore has depth
            // 0.
            const auto parent = nodes.find(*current->parentId);
            if (parent == nodes.end()) break;
            current = parent->second;
            ++depth;
        }
        depths.emplace(id, depth);
    }
    return depths;
}

}  // namespace

CanvasView::CanvasView(DocumentStore& store, QWidget* parent) : QGraphicsView(parent), store_(store) {
    setObjectName(QStringLiteral("canvasView"));
    graphicsScene_ = new QGraphicsScene(this);
    graphicsScene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setScene(graphicsScene_);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // applyView alone decides what is in the middle of the viewport. With an anchor set, Qt would
    // scroll on its own at each transform or resize and drift away from centre_.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // With DontSavePainterState Qt does not restore the painter between items, so an item's
    // painting has to put back the painter state it changes.
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setMouseTracking(true);

    miniMap_ = new CanvasMiniMap(this);
    zoomControls_ = new CanvasZoomControls(this);
    emptyMessage_ = new EmptyCanvasMessage(this);
    // centreOn, setZoom and fitView do not look at the pin themselves, so each handler for a user
    // gesture has to test pinned() first.
    connect(miniMap_, &CanvasMiniMap::centreRequested, this, [this](QPointF point) {
        if (!pinned()) centreOn(point);
    });
    connect(miniMap_, &CanvasMiniMap::zoomRequested, this, [this](double factor) {
        if (!pinned()) setZoom(zoom_ * factor);
    });
    connect(zoomControls_, &CanvasZoomControls::zoomInClicked, this, &CanvasView::zoomIn);
    connect(zoomControls_, &CanvasZoomControls::zoomOutClicked, this, &CanvasView::zoomOut);
    connect(zoomControls_, &CanvasZoomControls::fitViewClicked, this, [this] {
        if (!pinned()) fitView(kFitPadding, true);
    });
    fitAnimation_ = new QVariantAnimation(this);
    fitAnimation_->setDuration(kFitAnimationMs);
    fitAnimation_->setEasingCurve(QEasingCurve::InOutCubic);

    // Changes made while pinned are not queued. unpin rebuilds from the store, so it picks up the
    // latest document in one step.
    connect(&store_, &DocumentStore::documentChanged, this, [this] {
        if (!pinned()) rebuild();
    });
    // The scene has to exist before applyView, which sizes the scene rectangle from its contents.
    rebuild();
    applyView();
}

CanvasView::~CanvasView() = default;

void CanvasView::setAppTheme(ResolvedTheme theme) {
    // The built_ test lets a first call through even when the theme equals the initial value.
    if (theme == appTheme_ && built_) return;
    appTheme_ = theme;
    miniMap_->setAppTheme(theme);
    zoomControls_->setAppTheme(theme);
    emptyMessage_->setAppTheme(theme);
    placeChrome();
    rebuild();
    // The workspace behind a transparent canvas follows the app theme.
    viewport()->update();
}

// Takes the document over by value, so later edits in the store cannot reach what is shown. The
// overrides, where given, win over the document's own appearance in rebuild. Pinning again
// replaces the earlier pin.
void CanvasView::pinDocument(Document document, std::optional<Theme> themeOverride,
                             std::optional<Background> backgroundOverride) {
    // Ends a drag in progress. mouseMoveEvent looks at panFrom_ and not at the pin, so the drag
    // would otherwise go on moving the pinned view.
    panFrom_.reset();
    pinned_ = Pin{std::move(document), themeOverride, std::move(backgroundOverride)};
    rebuild();
}

void CanvasView::unpin() {
    if (!pinned_) return;
    pinned_.reset();
    rebuild();
}

// The reference points into the pin or the store, so it must not be kept across pinDocument, unpin
// or a change of the store.
const Document& CanvasView::shownDocument() const { return pinned_ ? pinned_->document : store_.document(); }

// Brings the items in line with the shown document. The order matters: the changes are worked out
// against the old scene_, background_, theme_ and built_ before these are overwritten, and the
// mini map and bounds are computed after scene_ holds the new scene.
void CanvasView::rebuild() {
    const Document& document = shownDocument();
    const std::optional<Theme> themeOverride = pinned_ ? pinned_->themeOverride : std::nullopt;
    const std::optional<Background> backgroundOverride = pinned_ ? pinned_->backgroundOverride : std::nullopt;
    const ResolvedTheme theme = resolveTheme(themeOverride.value_or(document.appearance.theme), appTheme_);
    auto background = resolveBackgroundColor(document.appearance, appTheme_, backgroundOverride, themeOverride);
    // The background and its dots are repainted only when they change; the
    // items repaint their own regions.
    const bool backgroundChanged = !built_ || background != background_ || theme != theme_;
    background_ = std::move(background);

    CanvasSceneOptions options;
    options.theme = theme;
    CanvasScene next = buildCanvasScene(document, options);
    // Items draw theme colours of their own (chips, fallbacks): a theme
    // switch redraws everything.
    if (!built_ || theme != theme_) {
        // Deleting a graphics item also takes it out of its QGraphicsScene. The maps and scene_
        // are emptied together with it, so that the diff below starts from nothing and no entry
        // counts as unchanged while its item is gone.
        for (auto& [key, item] : nodeItems_) delete item;
        for (auto& [id, item] : connectorItems_) delete item;
        nodeItems_.clear();
        connectorItems_.clear();
        scene_ = CanvasScene{};
    }
    theme_ = theme;
    const SceneDiff diff = diffCanvasScenes(scene_, next);

    for (const auto& key : diff.removedNodeKeys) {
        const auto it = nodeItems_.find(key);
        if (it == nodeItems_.end()) continue;
        delete it->second;
        nodeItems_.erase(it);
    }
    for (const auto& id : diff.removedConnectorIds) {
        const auto it = connectorItems_.find(id);
        if (it == connectorItems_.end()) continue;
        delete it->second;
        connectorItems_.erase(it);
    }

    // The diff gives indexes into next, so next must stay whole until the items, the stacking and
    // the connector ends have been dealt with.
    for (const std::size_t index : diff.changedNodes) {
        const CanvasNodeEntry& entry = next.nodes[index];
        // The key joins type and id, so a group and a node with the same id have separate items,
        // and an entry that changes type gets an item of the right class.
        const std::string key = nodeEntryKey(entry);
        auto it = nodeItems_.find(key);
        if (it == nodeItems_.end()) {
            CanvasItem* item = nullptr;
            if (entry.type == kDiagramGroupEntryType) {
                item = new GroupFrameItem(entry.id);
            } else if (entry.type == kFreeEndpointEntryType) {
                item = new AnchorItem(entry.id);
            } else {
                item = new NodeItem(entry.id);
            }
            // The graphics scene owns the item from here on; nodeItems_ holds a plain pointer,
            // which has to be erased wherever the item is deleted.
            graphicsScene_->addItem(item);
            it = nodeItems_.emplace(key, item).first;
        }
        CanvasItem* item = it->second;
        if (entry.type == kDiagramGroupEntryType) {
            item->setDisplayList(groupFrameDisplayList(entry, theme));
        } else if (entry.type == kFreeEndpointEntryType) {
            item->setDisplayList(anchorDisplayList(entry));
        } else {
            item->setDisplayList(nodeDisplayList(entry, theme));
            const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
            // Set even when there is no description, because the item is reused and would
            // otherwise keep the tooltip of its earlier content.
            item->setToolTip(data && data->description ? QString::fromStdString(*data->description) : QString());
        }
    }

    // Finds the entries at a connector's two ends by id alone, whatever their type. emplace keeps
    // the first entry if an id occurs twice, and an end that matches nothing is passed on as null.
    std::unordered_map<std::string_view, const CanvasNodeEntry*> ends;
    ends.reserve(next.nodes.size());
    for (const auto& entry : next.nodes) ends.emplace(entry.id, &entry);
    const auto endEntry = [&ends](const std::string& id) -> const CanvasNodeEntry* {
        const auto it = ends.find(id);
        return it == ends.end() ? nullptr : it->second;
    };
    for (const std::size_t index : diff.changedConnectors) {
        const ConnectorEntry& entry = next.connectors[index];
        auto it = connectorItems_.find(entry.id);
        if (it == connectorItems_.end()) {
            auto* item = new ConnectorItem(entry.id);
            graphicsScene_->addItem(item);
            it = connectorItems_.emplace(entry.id, item).first;
        }
        ConnectorDrawing drawing = connectorDrawing(entry, endEntry(entry.source), endEntry(entry.target), theme);
        // The hit band belongs to the item's box.
        const QRectF band = drawing.path.boundingRect().adjusted(-10, -10, 10, 10);
        // The bounds have to grow before the list is moved into the item. A straight horizontal
        // path has a box of no height; ten units on each side make it 20 high. A band that is not
        // finite is left out, so it cannot spoil the item's box.
        if (drawing.drawn && finite(band)) drawing.list.bounds = drawing.list.bounds.united(band);
        it->second->setDisplayList(std::move(drawing.list));
        it->second->setRoute(drawing.drawn, std::move(drawing.path), std::move(drawing.pathText), drawing.labelBounds);
    }

    // Stacking: frames beneath everything, connectors beneath nodes, a child
    // above its parent, and otherwise the scene's own order.
    if (diff.stackingChanged) {
        // Depths are needed for the whole scene, not just the changed nodes, since inserting or
        // moving one entry shifts the index, and so the height, of those after it.
        const auto depths = parentDepths(next);
        for (std::size_t i = 0; i < next.nodes.size(); ++i) {
            const CanvasNodeEntry& entry = next.nodes[i];
            const auto it = nodeItems_.find(nodeEntryKey(entry));
            if (it == nodeItems_.end()) continue;
            double z = static_cast<double>(i) * kStackStep;
            if (entry.type == kDiagramGroupEntryType) {
                z += kFrameLayer;
            } else {
                const auto depth = depths.find(entry.id);
                z += kNodeLayer + (depth == depths.end() ? 0 : depth->second);
            }
            // Setting a new z value makes Qt sort and repaint, so items already at the right
            // height are left alone.
            if (it->second->zValue() != z) it->second->setZValue(z);
        }
    }
    if (diff.connectorOrderChanged) {
        for (std::size_t i = 0; i < next.connectors.size(); ++i) {
            const auto it = connectorItems_.find(next.connectors[i].id);
            const double z = kConnectorLayer + static_cast<double>(i) * kStackStep;
            if (it != connectorItems_.end() && it->second->zValue() != z) it->second->setZValue(z);
        }
    }

    // Read before built_ is set below, so the first build counts as a change even for an empty
    // document and the mini map and scene rectangle get their first values.
    const bool nodesChanged = !built_ || !diff.changedNodes.empty() || !diff.removedNodeKeys.empty();
    scene_ = std::move(next);
    built_ = true;

    if (nodesChanged) {
        std::vector<CanvasMiniMap::Box> boxes;
        boxes.reserve(scene_.nodes.size());
        for (const auto& entry : scene_.nodes) {
            const QRectF box = entryBox(entry);
            // One box that is not finite would stretch the mini map without limit, so it is left
            // out here just as contentBounds leaves it out.
            if (!finite(box)) continue;
            QColor color = QColor::fromString(QLatin1String(kMiniMapFrameColor));
            if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
                color = canvasColor(data->style.fill, themePalette(theme).nodeFill);
            }
            boxes.push_back({box, color});
        }
        miniMap_->setBoxes(std::move(boxes), contentBounds());
    }
    emptyMessage_->setVisible(document.nodes.empty() && document.edges.empty());

    stamp_.stamp = RenderStamp{document.id, std::to_string(document.revision), std::string(toString(theme)),
                               background_.value_or("transparent")};
    stamp_.pinned = pinned();
    // Counts each rebuild, including one that changed no item, so two rebuilds of the same
    // revision can be told apart. The stamp is complete before the signal below goes out.
    ++stamp_.displayGeneration;
    if (nodesChanged) updateSceneRect();
    if (backgroundChanged) viewport()->update();
    Q_EMIT renderStampChanged();
    settleFirstFit(false);
}

RenderSnapshot CanvasView::renderSnapshot() const {
    return readRenderSnapshot(stamp_.stamp, drawnNodeIds(), drawnConnectorPaths());
}

// Sorts by z value, since hash map order says nothing about what is painted on top. Connectors
// that are not drawn are left out, so the lists built from this describe the picture and not the
// document.
std::vector<const CanvasItem*> CanvasView::itemsInDrawingOrder() const {
    std::vector<const CanvasItem*> items;
    items.reserve(nodeItems_.size() + connectorItems_.size());
    for (const auto& [key, item] : nodeItems_) items.push_back(item);
    for (const auto& [id, item] : connectorItems_) {
        if (item->drawn()) items.push_back(item);
    }
    std::sort(items.begin(), items.end(),
              [](const CanvasItem* a, const CanvasItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

std::vector<std::string> CanvasView::drawnNodeIds() const {
    std::vector<std::string> ids;
    for (const CanvasItem* item : itemsInDrawingOrder()) {
        // Everything except a connector counts here, so the ids of group frames and free anchors
        // are listed along with those of nodes.
        if (item->type() != kConnectorItemType) ids.push_back(item->id());
    }
    return ids;
}

std::vector<std::pair<std::string, std::optional<std::string>>> CanvasView::drawnConnectorPaths() const {
    std::vector<std::pair<std::string, std::optional<std::string>>> paths;
    for (const CanvasItem* item : itemsInDrawingOrder()) {
        if (item->type() != kConnectorItemType) continue;
        const auto* connector = static_cast<const ConnectorItem*>(item);
        paths.emplace_back(connector->id(), connector->pathText());
    }
    return paths;
}

// The key must be put together exactly as nodeEntryKey does it, because rebuild stores the items
// under that. The cast is sound since rebuild chooses the item's class from the same type that is
// in the key.
const NodeItem* CanvasView::nodeItem(const std::string& id) const {
    const auto it = nodeItems_.find(std::string(kDiagramNodeEntryType) + '\0' + id);
    return it == nodeItems_.end() ? nullptr : static_cast<const NodeItem*>(it->second);
}

const GroupFrameItem* CanvasView::groupFrameItem(const std::string& id) const {
    const auto it = nodeItems_.find(std::string(kDiagramGroupEntryType) + '\0' + id);
    return it == nodeItems_.end() ? nullptr : static_cast<const GroupFrameItem*>(it->second);
}

const AnchorItem* CanvasView::anchorItem(const std::string& id) const {
    const auto it = nodeItems_.find(std::string(kFreeEndpointEntryType) + '\0' + id);
    return it == nodeItems_.end() ? nullptr : static_cast<const AnchorItem*>(it->second);
}

const ConnectorItem* CanvasView::connectorItem(const std::string& id) const {
    const auto it = connectorItems_.find(id);
    return it == connectorItems_.end() ? nullptr : it->second;
}

// --- View -------------------------------------------------------------------

QRectF CanvasView::contentBounds() const {
    QRectF bounds;
    for (const auto& entry : scene_.nodes) {
        const QRectF box = entryBox(entry);
        if (!finite(box)) continue;
        // A rectangle with neither width nor height is null to Qt, so such entries add nothing to
        // the bounds. A null result is what callers take to mean that there is no content.
        bounds = bounds.isNull() ? box : bounds.united(box);
    }
    return bounds;
}

// Derived from centre_ and zoom_ rather than from the scroll bars: a viewport of 800 by 600 at
// zoom 2 shows 400 by 300 canvas units around centre_.
QRectF CanvasView::visibleCanvasRect() const {
    const QSizeF size(viewport()->width() / zoom_, viewport()->height() / zoom_);
    return QRectF(centre_ - QPointF(size.width() / 2, size.height() / 2), size);
}

void CanvasView::setZoom(double zoom, std::optional<QPointF> viewportAnchor) {
    // std::clamp lets NaN through, and it would then spread to centre_ and the transform.
    if (!std::isfinite(zoom)) return;
    fitAnimation_->stop();
    const double clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (viewportAnchor) {
        const QPointF offset = *viewportAnchor - QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
        // Keeps the canvas point under the anchor where it is. With centre 0, an 800 wide viewport
        // and the anchor at x 600, the offset is 200; going from zoom 1 to 2 the point is 200 and
        // the new centre 200 - 100 = 100, which puts 200 back at x 600.
        const QPointF anchored = centre_ + offset / zoom_;
        centre_ = anchored - offset / clamped;
    }
    zoom_ = clamped;
    applyView();
}

void CanvasView::zoomIn() {
    if (!pinned()) setZoom(zoom_ * kZoomStep);
}

void CanvasView::zoomOut() {
    if (!pinned()) setZoom(zoom_ / kZoomStep);
}

void CanvasView::fitView(double padding, bool animated) {
    const QRectF bounds = contentBounds();
    if (bounds.isNull()) return;
    // Content that is a straight line has no extent in one direction; the minimum of 1 avoids
    // dividing by zero. The padding is a share of the content: 0.1 on a width of 1000 gives 1100,
    // so a 550 wide viewport asks for zoom 0.5.
    const double width = std::max(bounds.width(), 1.0) * (1 + padding);
    const double height = std::max(bounds.height(), 1.0) * (1 + padding);
    const double zoom =
        std::clamp(std::min(viewport()->width() / width, viewport()->height() / height), kMinZoom, kMaxZoom);
    const QPointF centre = bounds.center();
    fitAnimation_->stop();
    // Drops the handler of the previous fit. Left connected, it would go on pulling the view
    // between its own old start and target alongside the new one.
    fitAnimation_->disconnect(this);
    if (!animated) {
        zoom_ = zoom;
        centre_ = centre;
        applyView();
        return;
    }
    // Zoom moves geometrically and the centre linearly, so the motion
    // looks even at any scale.
    const double startZoom = zoom_;
    const QPointF startCentre = centre_;
    fitAnimation_->setStartValue(0.0);
    fitAnimation_->setEndValue(1.0);
    connect(fitAnimation_, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        // At half time a fit from zoom 1 to 4 stands at 2, not 2.5, so each moment magnifies by
        // the same factor.
        zoom_ = startZoom * std::pow(zoom / startZoom, t);
        centre_ = startCentre + (centre - startCentre) * t;
        applyView();
    });
    fitAnimation_->start();
}

bool CanvasView::animating() const { return fitAnimation_->state() == QAbstractAnimation::Running; }

void CanvasView::centreOn(QPointF canvasPoint) {
    fitAnimation_->stop();
    centre_ = canvasPoint;
    applyView();
}

void CanvasView::updateSceneRect() {
    const QRectF limit(-kViewLimit, -kViewLimit, 2 * kViewLimit, 2 * kViewLimit);
    const QRectF visible = visibleCanvasRect();
    // One extra viewport on every side gives the scroll range room, so centerOn can put centre_ in
    // the middle even when it lies far outside the content.
    QRectF rect = visible.adjusted(-visible.width(), -visible.height(), visible.width(), visible.height());
    const QRectF content = contentBounds();
    if (!content.isNull()) rect = rect.united(content);
    rect = rect.intersected(limit);
    if (rect != sceneRect()) setSceneRect(rect);
}

// Each change of centre_ or zoom_ has to end here. The transform comes first and the scene
// rectangle second, because centerOn works in the current scale and can scroll no further than
// that rectangle allows.
void CanvasView::applyView() {
    // A coordinate that is not finite falls back to 0. The centre is held to half of the view
    // limit, which leaves space around it inside the limited scene rectangle.
    centre_.setX(std::clamp(std::isfinite(centre_.x()) ? centre_.x() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    centre_.setY(std::clamp(std::isfinite(centre_.y()) ? centre_.y() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    setTransform(QTransform::fromScale(zoom_, zoom_));
    updateSceneRect();
    centerOn(centre_);
    miniMap_->setVisibleRect(visibleCanvasRect());
    Q_EMIT viewChanged();
}

void CanvasView::placeChrome() {
    // The chrome widgets are children of the view and not of the viewport, so they are placed by
    // the viewport's geometry in view coordinates and raised above it.
    const QRect area = viewport()->geometry();
    miniMap_->move(area.right() - kChromeMargin - miniMap_->width(),
                   area.bottom() - kChromeMargin - miniMap_->height());
    zoomControls_->adjustSize();
    zoomControls_->move(area.left() + kChromeMargin, area.bottom() - kChromeMargin - zoomControls_->height());
    emptyMessage_->adjustSize();
    emptyMessage_->move(area.center() - QPoint(emptyMessage_->width() / 2, emptyMessage_->height() / 2));
    miniMap_->raise();
    zoomControls_->raise();
    emptyMessage_->raise();
}

// isVisibleTo reports whether the message would show once the view does, so the answer also holds
// while the window is hidden.
bool CanvasView::emptyMessageVisible() const { return emptyMessage_->isVisibleTo(this); }

void CanvasView::drawBackground(QPainter* painter, const QRectF& rect) {
    const AppChromeColors& chrome = appChromeColors(appTheme_);
    QColor base = chrome.workspace;
    if (background_) {
        // An unreadable custom colour fills nothing: the workspace shows.
        if (auto color = readCanvasColor(*background_)) {
            // The workspace goes down first and the custom colour over it in the fill below, so a
            // translucent colour blends with the workspace instead of with whatever was painted
            // before.
            painter->fillRect(rect, base);
            base = *color;
        }
    }
    painter->fillRect(rect, base);

    const double spacing = kGridDotSpacing * zoom_;
    // Below a few pixels apart the dots would only grey the canvas.
    if (spacing < 4) return;
    const QColor dot = canvasColor(themePalette(theme_).grid, "#94a3b8");
    // The tile needs a whole number of pixels. At zoom 0.63 the spacing is 12.6, the tile 13, and
    // the brush is scaled by 12.6 / 13; the dot's diameter is enlarged by the inverse to make up
    // for it.
    const int tile = std::max(4, static_cast<int>(std::lround(spacing)));
    QImage image(tile, tile, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter tilePainter(&image);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        tilePainter.setPen(Qt::NoPen);
        tilePainter.setBrush(dot);
        const double diameter = std::max(0.6, kGridDotSize * zoom_ * tile / spacing);
        tilePainter.drawEllipse(QPointF(tile / 2.0, tile / 2.0), diameter / 2, diameter / 2);
    }
    QBrush brush(image);
    // The tile is stretched a little so the dots sit exactly every 20 units.
    const QPointF origin = mapFromScene(QPointF(-kGridDotSpacing / 2, -kGridDotSpacing / 2));
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(spacing / tile, spacing / tile));
    // The brush is laid out in viewport pixels, so the scene transform is taken off for this fill
    // and restored for the items painted afterwards.
    painter->save();
    painter->resetTransform();
    painter->fillRect(viewport()->rect(), brush);
    painter->restore();
}

// Group frames and anchors do not count as obstacles, so a drag that starts inside a frame, beside
// its nodes, still pans.
bool CanvasView::onEmptyCanvas(QPoint viewportPoint) const {
    for (const QGraphicsItem* item : items(viewportPoint)) {
        if (item->type() == kNodeItemType || item->type() == kConnectorItemType) return false;
    }
    return true;
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    // Accepted even when pinned, so that the wheel does not go on to scroll a parent widget.
    event->accept();
    if (pinned()) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Qt reports 120 for one notch of a common wheel; finer devices send parts of it, and the
        // power turns a half notch into half a step, so that two of them equal a whole one.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0) setZoom(zoom_ * std::pow(kZoomStep, steps), event->position());
        return;
    }
    // Exact pixel distances are preferred where the device gives them; otherwise one notch counts
    // as 40 pixels, which at zoom 2 moves the centre by 20 canvas units.
    const QPointF delta =
        !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0 * 40.0;
    centre_ -= delta / zoom_;
    applyView();
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (pinned()) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && onEmptyCanvas(event->position().toPoint())) {
        // Being set is what marks a pan as running. It holds the last pointer position in viewport
        // pixels and moves along with each mouse move, so each step adds just the newest distance.
        panFrom_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (panFrom_) {
        const QPoint position = event->position().toPoint();
        // The centre moves against the pointer so that the canvas follows the hand: 30 pixels to
        // the right at zoom 2 take the centre 15 units to the left.
        centre_ -= QPointF(position - *panFrom_) / zoom_;
        panFrom_ = position;
        applyView();
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (panFrom_) {
        panFrom_.reset();
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (pinned()) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && onEmptyCanvas(event->position().toPoint())) {
        setZoom(zoom_ * kDoubleClickZoom, event->position());
        event->accept();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    placeChrome();
    // centre_ is unchanged by a resize, so the same canvas point returns to the middle of the new
    // viewport.
    applyView();
}

void CanvasView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    placeChrome();
    // A view can be shown again after being hidden; the flags keep that from moving the view a
    // second time.
    if (!firstFitArmed_ && !firstFitDone_) {
        firstFitArmed_ = true;
        firstFitDocumentId_ = shownDocument().id;
        // Once the window has its size.
        QTimer::singleShot(0, this, [this] { settleFirstFit(true); });
    }
}

// The whole diagram is fitted into view once, when the canvas is first
// shown. The editor usually opens its file a moment after the window
// appears, so a canvas shown empty waits for the first document that is
// opened into it; one that the person starts drawing in keeps its view.
void CanvasView::settleFirstFit(bool atShow) {
    // Reached from the timer with atShow set and from each rebuild without it. Before showEvent
    // has armed it, the call does nothing.
    if (firstFitDone_ || !firstFitArmed_ || pinned()) return;
    const bool hasContent = !contentBounds().isNull();
    const bool sameDocument = shownDocument().id == firstFitDocumentId_;
    if (sameDocument && !atShow) {
        // Drawn into by hand: the view stays where the person has it.
        if (hasContent) firstFitDone_ = true;
        return;
    }
    // Shown empty with the same document still in place: nothing is settled, and later rebuilds
    // ask again.
    if (!hasContent && sameDocument) return;
    // Another document has arrived, or the first one had content at show. An empty newcomer also
    // ends the waiting, without a fit.
    firstFitDone_ = true;
    if (hasContent) fitView(kFirstFitPadding);
}

}  // namespace quillory
