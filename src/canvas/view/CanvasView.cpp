#include "canvas/view/CanvasView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/EmptyCanvasMessage.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/LayerCache.h"
#include "canvas/tools/ConnectorEditTool.h"
#include "canvas/tools/CornerRadiusTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/NodeDragTool.h"
#include "canvas/tools/NodeResizeTool.h"
#include "canvas/tools/RubberBandTool.h"
#include "canvas/paint/ConnectionHandleDrawing.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/gestures/NodeMove.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/model/SceneDiff.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

constexpr int kChromeMargin = 15;
// Index steps of the stacking order; a million entries stay within one layer.
constexpr double kStackStep = 1e-7;
constexpr double kFrameLayer = -1;
constexpr double kConnectorLayer = 0;
constexpr double kNodeLayer = 1;
constexpr int kMaxParentDepth = 1000;
// The view never scrolls further out than this, so scroll positions stay
// within integer range even at the largest zoom.
constexpr double kViewLimit = 3e8;
constexpr double kDoubleClickZoom = 2;
constexpr const char* kMiniMapFrameColor = "#f1f5f9";
// A selected node lies above unselected ones of its parent depth, still
// beneath its own children.
constexpr double kSelectedRaise = 0.5;
// A press that moves less than this many pixels is a click.
constexpr int kClickSlop = 3;
// More changed items than this in one rebuild are painted into the pictures
// at once rather than drawn live.
constexpr std::size_t kMostLiveChanges = 300;
// The label editor: at most this share of the node's width, and this wide.
constexpr double kLabelEditorShare = 0.82;
constexpr double kLabelEditorMaxWidth = 240;

bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

QRectF entryBox(const CanvasNodeEntry& entry) {
    return QRectF(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
}

// How many parents lie above each diagram node; a parent cycle stops at the cap.
std::unordered_map<std::string_view, int> parentDepths(const CanvasScene& scene) {
    std::unordered_map<std::string_view, const CanvasNodeEntry*> nodes;
    for (const auto& entry : scene.nodes) {
        if (kindOf(entry) == NodeEntryKind::DiagramNode) nodes.emplace(entry.id, &entry);
    }
    std::unordered_map<std::string_view, int> depths;
    for (const auto& [id, entry] : nodes) {
        int depth = 0;
        const CanvasNodeEntry* current = entry;
        while (current->parentId && depth < kMaxParentDepth) {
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

CanvasView::CanvasView(DocumentStore& store, QWidget* parent) : CanvasView(store, nullptr, parent) {}

CanvasView::CanvasView(DocumentStore& store, EditorSession& session, QWidget* parent)
    : CanvasView(store, &session, parent) {}

CanvasView::CanvasView(DocumentStore& store, EditorSession* session, QWidget* parent)
    : QGraphicsView(parent),
      store_(store),
      ownSession_(session ? nullptr : std::make_unique<EditorSession>()),
      session_(session ? session : ownSession_.get()) {
    setObjectName(QStringLiteral("canvasView"));
    graphicsScene_ = new QGraphicsScene(this);
    graphicsScene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setScene(graphicsScene_);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    // The view repaints only what the scene layer marks as changed, and its
    // pictures cover the whole viewport.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);

    LayerCache::Hooks hooks;
    hooks.paintBackdrop = [this](QPainter& painter, const QRect& rect) { paintBackdrop(painter, rect); };
    hooks.paintAbove = [this](QPainter& painter, double ratio) { paintRubberBand(painter, ratio); };
    hooks.forEachItem = [this](const std::function<void(CanvasItem*)>& visit) {
        for (const auto& [key, item] : nodeItems_) visit(item);
        for (const auto& [id, item] : connectorItems_) visit(item);
        for (const auto& [id, item] : controlItems_) visit(item);
        if (handlePreview_ && handlePreview_->scene() == graphicsScene_) visit(handlePreview_);
    };
    hooks.gestureMoving = [this] { return tool_ && tool_->movesItemsEveryStep(); };
    layers_ = new LayerCache(*this, nodeItems_, std::move(hooks));

    miniMap_ = new CanvasMiniMap(this);
    zoomControls_ = new CanvasZoomControls(this);
    emptyMessage_ = new EmptyCanvasMessage(this);
    connectChip_ = new ConnectModeChip(this);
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

    sessionObservers_ = {session_->selection().observe([this] { onSelectionChanged(); }),
                         session_->observeConnectMode([this] { onConnectModeChanged(); }),
                         session_->observeAppTheme([this] { onAppThemeChanged(); })};
    const ResolvedTheme theme = session_->appTheme();
    miniMap_->setAppTheme(theme);
    zoomControls_->setAppTheme(theme);
    emptyMessage_->setAppTheme(theme);
    connectChip_->setAppTheme(theme);

    connect(&store_, &DocumentStore::documentChanged, this, [this](const DocumentChange& change) {
        lastChangeByAgent_ = change.byAgent;
        if (!pinned()) rebuild();
        lastChangeByAgent_ = false;
        if (labelEditor_) followLabel();
    });
    rebuild();
    applyView();
    // A session shared with a shell already in connect mode.
    if (session_->connectMode()) onConnectModeChanged();
}

CanvasView::~CanvasView() {
    session_->selection().unobserve(sessionObservers_[0]);
    session_->unobserveConnectMode(sessionObservers_[1]);
    session_->unobserveAppTheme(sessionObservers_[2]);
}

void CanvasView::setAppTheme(ResolvedTheme theme) { session_->setAppTheme(theme); }

void CanvasView::onAppThemeChanged() {
    const ResolvedTheme theme = session_->appTheme();
    miniMap_->setAppTheme(theme);
    zoomControls_->setAppTheme(theme);
    emptyMessage_->setAppTheme(theme);
    connectChip_->setAppTheme(theme);
    placeChrome();
    rebuild();
    // The workspace behind a transparent canvas follows the app theme.
    layers_->invalidate();
}

void CanvasView::pinDocument(Document document, std::optional<Theme> themeOverride,
                             std::optional<Background> backgroundOverride) {
    panFrom_.reset();
    pinned_ = Pin{std::move(document), themeOverride, std::move(backgroundOverride)};
    rebuild();
}

void CanvasView::unpin() {
    if (!pinned_) return;
    pinned_.reset();
    rebuild();
}

const Document& CanvasView::shownDocument() const { return pinned_ ? pinned_->document : store_.document(); }


void CanvasView::rebuild() {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    const bool asStored = !overlay_.changesNodes();
    const Document dragged = asStored ? Document() : overlay_.applied(shownDocument());
    const Document& document = asStored ? shownDocument() : dragged;
    const std::optional<Theme> themeOverride = pinned_ ? pinned_->themeOverride : std::nullopt;
    const std::optional<Background> backgroundOverride = pinned_ ? pinned_->backgroundOverride : std::nullopt;
    const ResolvedTheme theme = resolveTheme(themeOverride.value_or(document.appearance.theme), session_->appTheme());
    auto background = resolveBackgroundColor(document.appearance, session_->appTheme(), backgroundOverride, themeOverride);
    // The background and its dots are repainted only when they change; the
    // items repaint their own regions.
    const bool backgroundChanged = !built_ || background != background_ || theme != theme_;
    background_ = std::move(background);

    CanvasSceneOptions options;
    options.theme = theme;

    // Items draw theme colours of their own (chips, fallbacks): a theme
    // switch redraws every item, keeping the items themselves.
    const bool redrawAll = !built_ || theme != theme_;
    if (redrawAll) {
        sceneSource_.reset();
        layers_->forgetLiveItems();
        layers_->invalidate();
    }
    theme_ = theme;
    // Nodes changed in place are brought up to date in the scene itself;
    // anything else builds the scene anew and compares the two.
    std::optional<SceneDiff> update;
    if (sceneSource_) update = updateCanvasSceneNodes(scene_, *sceneSource_, document, options);
    CanvasScene rebuilt;
    if (!update) rebuilt = buildCanvasScene(document, options);
    SceneDiff diff = update ? std::move(*update) : diffCanvasScenes(scene_, rebuilt);
    CanvasScene& next = update ? scene_ : rebuilt;
    if (redrawAll) {
        diff.changedNodes.resize(next.nodes.size());
        std::iota(diff.changedNodes.begin(), diff.changedNodes.end(), std::size_t{0});
        diff.changedConnectors.resize(next.connectors.size());
        std::iota(diff.changedConnectors.begin(), diff.changedConnectors.end(), std::size_t{0});
        diff.stackingChanged = true;
        diff.connectorOrderChanged = true;
    }
    applySelection(next, diff);
    applyHandleDisplays(next, diff);
    // A new stacking order holds for the layers' pictures too: every item
    // drawn live goes back into them first.
    if (diff.stackingChanged || diff.connectorOrderChanged) layers_->settleLiveItems();
    layers_->allowLive(diff.changedNodes.size() + diff.changedConnectors.size() <= kMostLiveChanges);
    // The scene's index takes items out and back one by one as they change,
    // which costs with every item there is; many changes at once rebuild it
    // once afterwards instead.
    const bool reindex = !layers_->liveAllowed() && graphicsScene_->itemIndexMethod() == QGraphicsScene::BspTreeIndex;
    if (reindex) graphicsScene_->setItemIndexMethod(QGraphicsScene::NoIndex);

    for (const auto& key : diff.removedNodeKeys) {
        const auto it = nodeItems_.find(key);
        if (it == nodeItems_.end()) continue;
        layers_->dropItem(it->second);
        delete it->second;
        nodeItems_.erase(it);
    }
    for (const auto& id : diff.removedConnectorIds) {
        const auto it = connectorItems_.find(id);
        if (it == connectorItems_.end()) continue;
        layers_->dropItem(it->second);
        delete it->second;
        connectorItems_.erase(it);
    }

    for (const std::size_t index : diff.changedNodes) {
        const CanvasNodeEntry& entry = next.nodes[index];
        const NodeEntryKey key = nodeEntryKey(entry);
        auto it = nodeItems_.find(key);
        const bool created = it == nodeItems_.end();
        if (created) {
            CanvasItem* item = nullptr;
            if (kindOf(entry) == NodeEntryKind::GroupFrame) {
                item = new GroupFrameItem(entry.id);
            } else if (kindOf(entry) == NodeEntryKind::FreeEndpoint) {
                item = new AnchorItem(entry.id);
            } else {
                item = new NodeItem(entry.id);
            }
            graphicsScene_->addItem(item);
            it = nodeItems_.emplace(key, item).first;
        }
        CanvasItem* item = it->second;
        layers_->beginChange(item, created);
        if (kindOf(entry) == NodeEntryKind::GroupFrame) {
            item->setDisplayList(groupFrameDisplayList(entry, theme));
        } else if (kindOf(entry) == NodeEntryKind::FreeEndpoint) {
            item->setDisplayList(anchorDisplayList(entry));
        } else {
            DisplayList list = nodeDisplayList(entry, theme);
            const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
            if (entry.selected) {
                addNodeSelectionControls(list, entry.width, entry.height);
                if (data) addCornerRadiusControls(list, data->nodeType, entry.width, entry.height, data->cornerRadius);
            }
            if (const auto handles = drawnHandles_.find(entry.id); handles != drawnHandles_.end()) {
                addConnectionHandles(list, entry.width, entry.height, handles->second, appChromeColors(session_->appTheme()));
            }
            item->setDisplayList(std::move(list));
            static_cast<NodeItem*>(item)->setHitBox(QRectF(0, 0, entry.width, entry.height));
            item->setToolTip(data && data->description ? QString::fromStdString(*data->description) : QString());
        }
        layers_->endChange(item);
    }

    // Connector ends by id, the first entry with an id winning. Entries keep
    // their places when the scene is updated in place.
    if (!update) {
        endIndex_.clear();
        endIndex_.reserve(next.nodes.size());
        for (std::size_t i = 0; i < next.nodes.size(); ++i) endIndex_.emplace(next.nodes[i].id, i);
    }
    const auto endEntry = [this, &next](const std::string& id) -> const CanvasNodeEntry* {
        const auto it = endIndex_.find(id);
        return it == endIndex_.end() ? nullptr : &next.nodes[it->second];
    };
    for (const std::size_t index : diff.changedConnectors) {
        const ConnectorEntry& entry = next.connectors[index];
        auto it = connectorItems_.find(entry.id);
        const bool created = it == connectorItems_.end();
        if (created) {
            auto* item = new ConnectorItem(entry.id);
            graphicsScene_->addItem(item);
            it = connectorItems_.emplace(entry.id, item).first;
        }
        drawConnector(*it->second, created, entry, endEntry(entry.source), endEntry(entry.target));
    }
    syncConnectorControls(next);

    // Stacking: frames beneath everything, connectors beneath nodes, a child
    // above its parent, and otherwise the scene's own order.
    if (diff.stackingChanged) {
        const auto depths = parentDepths(next);
        for (std::size_t i = 0; i < next.nodes.size(); ++i) {
            const CanvasNodeEntry& entry = next.nodes[i];
            const auto it = nodeItems_.find(nodeEntryKey(entry));
            if (it == nodeItems_.end()) continue;
            double z = static_cast<double>(i) * kStackStep;
            if (kindOf(entry) == NodeEntryKind::GroupFrame) {
                z += kFrameLayer;
            } else {
                const auto depth = depths.find(entry.id);
                z += kNodeLayer + (depth == depths.end() ? 0 : depth->second) + (entry.selected ? kSelectedRaise : 0);
            }
            if (it->second->zValue() != z) {
                it->second->setZValue(z);
                layers_->invalidateSceneRect(it->second->sceneBoundingRect(), layerOf(it->second));
            }
        }
    }
    if (diff.connectorOrderChanged) {
        for (std::size_t i = 0; i < next.connectors.size(); ++i) {
            const auto it = connectorItems_.find(next.connectors[i].id);
            const double z = kConnectorLayer + static_cast<double>(i) * kStackStep;
            if (it != connectorItems_.end() && it->second->zValue() != z) {
                it->second->setZValue(z);
                layers_->invalidateSceneRect(it->second->sceneBoundingRect(), layerOf(it->second));
            }
        }
    }

    if (reindex) graphicsScene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    const bool nodesChanged = !built_ || !diff.changedNodes.empty() || !diff.removedNodeKeys.empty();
    if (!update) scene_ = std::move(rebuilt);
    sceneSource_ = document;
    built_ = true;

    if (nodesChanged) {
        contentBounds_ = QRectF();
        std::vector<CanvasMiniMap::Box> boxes;
        boxes.reserve(scene_.nodes.size());
        // Most nodes share a few fills; each is read once.
        std::unordered_map<std::string_view, QColor> colors;
        const QColor frameColor = QColor::fromString(QLatin1String(kMiniMapFrameColor));
        for (const auto& entry : scene_.nodes) {
            const QRectF box = entryBox(entry);
            if (!finite(box)) continue;
            contentBounds_ = contentBounds_.isNull() ? box : contentBounds_.united(box);
            QColor color = frameColor;
            if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
                auto found = colors.find(data->style.fill);
                if (found == colors.end()) {
                    found =
                        colors.emplace(data->style.fill, canvasColor(data->style.fill, themePalette(theme).nodeFill))
                            .first;
                }
                color = found->second;
            }
            boxes.push_back({box, color});
        }
        miniMap_->setBoxes(std::move(boxes), contentBounds_);
    }
    emptyMessage_->setVisible(document.nodes.empty() && document.edges.empty());

    stamp_.stamp = RenderStamp{document.id, document.revision, theme, background_};
    stamp_.pinned = pinned();
    ++stamp_.displayGeneration;
    if (nodesChanged) updateSceneRect();
    if (backgroundChanged) layers_->invalidate();
    layers_->settleLater();
    Q_EMIT renderStampChanged();
    settleFirstFit(false);
}

void CanvasView::applySelection(CanvasScene& scene, SceneDiff& diff) {
    const QColor accent = appChromeColors(session_->appTheme()).accent;
    const bool recolour = accent != selectionAccent_;
    selectionAccent_ = accent;
    const bool anySelected = !session_->selection().nodeIds().empty() || !session_->selection().edgeIds().empty();
    if (!anySelected && !sceneHasSelection_) return;
    const std::unordered_set<std::string_view> nodes(session_->selection().nodeIds().begin(), session_->selection().nodeIds().end());
    const std::unordered_set<std::string_view> edges(session_->selection().edgeIds().begin(), session_->selection().edgeIds().end());
    std::vector<bool> changedNode(scene.nodes.size(), false);
    for (const std::size_t index : diff.changedNodes) changedNode[index] = true;
    std::vector<bool> changedConnector(scene.connectors.size(), false);
    for (const std::size_t index : diff.changedConnectors) changedConnector[index] = true;
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        CanvasNodeEntry& entry = scene.nodes[i];
        const bool want = kindOf(entry) == NodeEntryKind::DiagramNode && nodes.contains(entry.id);
        if (entry.selected == want && !(want && recolour)) continue;
        entry.selected = want;
        if (!changedNode[i]) diff.changedNodes.push_back(i);
    }
    for (std::size_t i = 0; i < scene.connectors.size(); ++i) {
        ConnectorEntry& entry = scene.connectors[i];
        const bool want = edges.contains(entry.id);
        if (entry.selected == want && !(want && recolour)) continue;
        entry.selected = want;
        if (!changedConnector[i]) diff.changedConnectors.push_back(i);
    }
    sceneHasSelection_ = anySelected;
    // A selected node is stacked above the others: a new set of selected
    // nodes restacks.
    std::vector<std::string> stacked = session_->selection().nodeIds();
    std::sort(stacked.begin(), stacked.end());
    if (stacked != stackedSelection_) {
        diff.stackingChanged = true;
        stackedSelection_ = std::move(stacked);
    }
}

void CanvasView::setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    std::erase_if(nodeIds, [](const std::string& id) { return isInternalId(id); });
    session_->selection().set(std::move(nodeIds), std::move(edgeIds));
}

void CanvasView::onSelectionChanged() {
    rebuild();
    Q_EMIT selectionChanged();
}

RenderSnapshot CanvasView::renderSnapshot() const {
    return readRenderSnapshot(toText(stamp_.stamp), drawnNodeIds(), drawnConnectorPaths());
}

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

const NodeItem* CanvasView::nodeItem(const std::string& id) const {
    const auto it = nodeItems_.find(NodeEntryKey{NodeEntryKind::DiagramNode, id});
    return it == nodeItems_.end() ? nullptr : static_cast<const NodeItem*>(it->second);
}

const GroupFrameItem* CanvasView::groupFrameItem(const std::string& id) const {
    const auto it = nodeItems_.find(NodeEntryKey{NodeEntryKind::GroupFrame, id});
    return it == nodeItems_.end() ? nullptr : static_cast<const GroupFrameItem*>(it->second);
}

const AnchorItem* CanvasView::anchorItem(const std::string& id) const {
    const auto it = nodeItems_.find(NodeEntryKey{NodeEntryKind::FreeEndpoint, id});
    return it == nodeItems_.end() ? nullptr : static_cast<const AnchorItem*>(it->second);
}

const ConnectorItem* CanvasView::connectorItem(const std::string& id) const {
    const auto it = connectorItems_.find(id);
    return it == connectorItems_.end() ? nullptr : it->second;
}

// --- View -------------------------------------------------------------------

QRectF CanvasView::visibleCanvasRect() const {
    const QSizeF size(viewport()->width() / zoom_, viewport()->height() / zoom_);
    return QRectF(centre_ - QPointF(size.width() / 2, size.height() / 2), size);
}

void CanvasView::setZoom(double zoom, std::optional<QPointF> viewportAnchor) {
    if (!std::isfinite(zoom)) return;
    fitAnimation_->stop();
    const double clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (viewportAnchor) {
        const QPointF offset = *viewportAnchor - QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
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
    const double width = std::max(bounds.width(), 1.0) * (1 + padding);
    const double height = std::max(bounds.height(), 1.0) * (1 + padding);
    const double zoom =
        std::clamp(std::min(viewport()->width() / width, viewport()->height() / height), kMinZoom, kMaxZoom);
    const QPointF centre = bounds.center();
    fitAnimation_->stop();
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
    QRectF rect = visible.adjusted(-visible.width(), -visible.height(), visible.width(), visible.height());
    const QRectF content = contentBounds();
    if (!content.isNull()) rect = rect.united(content);
    rect = rect.intersected(limit);
    if (rect != sceneRect()) setSceneRect(rect);
}

void CanvasView::applyView() {
    centre_.setX(std::clamp(std::isfinite(centre_.x()) ? centre_.x() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    centre_.setY(std::clamp(std::isfinite(centre_.y()) ? centre_.y() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    setTransform(QTransform::fromScale(zoom_, zoom_));
    updateSceneRect();
    centerOn(centre_);
    viewport()->update();
    miniMap_->setVisibleRect(visibleCanvasRect());
    placeLabelEditor();
    Q_EMIT viewChanged();
}

void CanvasView::placeChrome() {
    const QRect area = viewport()->geometry();
    miniMap_->move(area.right() - kChromeMargin - miniMap_->width(),
                   area.bottom() - kChromeMargin - miniMap_->height());
    zoomControls_->adjustSize();
    zoomControls_->move(area.left() + kChromeMargin, area.bottom() - kChromeMargin - zoomControls_->height());
    emptyMessage_->adjustSize();
    emptyMessage_->move(area.center() - QPoint(emptyMessage_->width() / 2, emptyMessage_->height() / 2));
    placeConnectChip();
    miniMap_->raise();
    zoomControls_->raise();
    emptyMessage_->raise();
    connectChip_->raise();
}

bool CanvasView::emptyMessageVisible() const { return emptyMessage_->isVisibleTo(this); }

// --- Painting ---------------------------------------------------------------

void CanvasView::paintEvent(QPaintEvent* event) { layers_->paint(event); }

void CanvasView::paintRubberBand(QPainter& painter, double ratio) {
    if (!rubberBand_) return;
    // The band is an editing control: drawn on the screen only.
    const QColor accent = appChromeColors(session_->appTheme()).accent;
    QColor fill = accent;
    fill.setAlphaF(0.08f);
    painter.scale(ratio, ratio);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(fill);
    painter.drawRect(mapFromScene(*rubberBand_).boundingRect());
}

void CanvasView::paintBackdrop(QPainter& painter, const QRect& rect) {
    const AppChromeColors& chrome = appChromeColors(session_->appTheme());
    QColor base = chrome.workspace;
    if (background_) {
        // An unreadable custom colour fills nothing: the workspace shows.
        if (auto color = readCanvasColor(*background_)) {
            painter.fillRect(rect, base);
            base = *color;
        }
    }
    painter.fillRect(rect, base);

    const double spacing = kGridDotSpacing * zoom_;
    // Below a few pixels apart the dots would only grey the canvas.
    if (spacing < 4) return;
    const QColor dot = canvasColor(themePalette(theme_).grid, "#94a3b8");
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
    painter.fillRect(rect, brush);
}

bool CanvasView::onEmptyCanvas(QPoint viewportPoint) const {
    for (const QGraphicsItem* item : items(viewportPoint)) {
        if (item->type() == kNodeItemType || item->type() == kConnectorItemType) return false;
    }
    return true;
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (pinned()) return;
    if (event->modifiers() & Qt::ControlModifier) {
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0) setZoom(zoom_ * std::pow(kZoomStep, steps), event->position());
        return;
    }
    const QPointF delta =
        !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0 * 40.0;
    centre_ -= delta / zoom_;
    applyView();
}

CanvasItem* CanvasView::pickItem(QPoint viewportPoint) const {
    for (QGraphicsItem* item : items(viewportPoint)) {
        if (item->type() == kNodeItemType || item->type() == kConnectorItemType) return static_cast<CanvasItem*>(item);
    }
    return nullptr;
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    event->accept();
    if (pinned() || event->button() != Qt::LeftButton || gestureUnderWay()) return;
    const QPoint point = event->position().toPoint();
    const QPointF scenePoint = mapToScene(point);
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (labelEditor_) closeLabelEditor(true);
    if (session_->connectMode()) {
        connectClick(point);
        return;
    }
    // A selected connector's controls lie above every node, and so above
    // the handle an end dot sits on.
    if (!toggle && pressConnectorControl(scenePoint)) return;
    if (!toggle && beginHandleDrag(point)) return;
    if (!toggle) {
        if (const auto control = radiusControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint))) {
            for (const auto& node : shownDocument().nodes) {
                if (node->id != control->first) continue;
                tool_ = std::make_unique<CornerRadiusTool>(toolContext(), *node, control->second, point);
                return;
            }
        }
        if (const auto control = resizeControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint))) {
            for (const auto& node : shownDocument().nodes) {
                if (node->id != control->first) continue;
                const NodeBox start{node->position, node->size};
                tool_ = std::make_unique<NodeResizeTool>(toolContext(), node->id, control->second, start, scenePoint);
                return;
            }
        }
    }
    CanvasItem* item = pickItem(point);
    if (!item) {
        if (event->modifiers() & Qt::ShiftModifier) {
            tool_ = std::make_unique<RubberBandTool>(toolContext(), scenePoint, selectedNodeIds(), selectedEdgeIds());
            return;
        }
        panFrom_ = point;
        clickFrom_ = point;
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const bool isNode = item->type() == kNodeItemType;
    const bool selected = isNode ? session_->selection().containsNode(item->id()) : session_->selection().containsEdge(item->id());
    if (toggle) {
        std::vector<std::string> nodes = session_->selection().nodeIds();
        std::vector<std::string> edges = session_->selection().edgeIds();
        std::vector<std::string>& list = isNode ? nodes : edges;
        if (selected) {
            std::erase(list, item->id());
        } else {
            list.push_back(item->id());
        }
        setSelection(std::move(nodes), std::move(edges));
        return;
    }
    if (!selected) {
        setSelection(isNode ? std::vector<std::string>{item->id()} : std::vector<std::string>{},
                        isNode ? std::vector<std::string>{} : std::vector<std::string>{item->id()});
    }
    if (!isNode) return;
    // Every selected node moves with the grabbed one.
    std::vector<std::pair<std::string, Point>> nodes;
    const Document& document = shownDocument();
    for (const std::string& id : session_->selection().nodeIds()) {
        for (const auto& node : document.nodes) {
            if (node->id != id) continue;
            nodes.emplace_back(id, node->position);
            break;
        }
    }
    tool_ = std::make_unique<NodeDragTool>(toolContext(), scenePoint, std::move(nodes));
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    const QPoint position = event->position().toPoint();
    if (panFrom_) {
        centre_ -= QPointF(position - *panFrom_) / zoom_;
        panFrom_ = position;
        applyView();
        event->accept();
        return;
    }
    if (tool_) {
        tool_->move(mapToScene(position), position);
        event->accept();
        return;
    }
    if (!pinned() && !session_->connectMode()) {
        updateHover(position);
        if (!hoverConnectorControl(mapToScene(position))) showControlCursor(mapToScene(position));
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (panFrom_) {
        panFrom_.reset();
        viewport()->unsetCursor();
        // A click on empty canvas, not a pan, clears the selection.
        if (clickFrom_ && (event->position().toPoint() - *clickFrom_).manhattanLength() < kClickSlop) {
            setSelection({}, {});
        }
        clickFrom_.reset();
        return;
    }
    if (tool_) finishTool(event->position().toPoint());
}

void CanvasView::finishTool(QPoint viewportPoint) {
    // The gesture has ended before its last move and its batch are worked
    // out, as a gesture begun meanwhile would see it.
    const std::unique_ptr<CanvasTool> tool = std::move(tool_);
    const bool handleDrag = dynamic_cast<const HandleDragTool*>(tool.get()) != nullptr;
    std::vector<Operation> operations;
    std::optional<QString> failure;
    try {
        operations = tool->finish(mapToScene(viewportPoint), viewportPoint);
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (handleDrag) afterHandleDrag(viewportPoint);
    if (failure) {
        Q_EMIT editFailed(*failure);
        return;
    }
    if (!operations.empty()) commitDrawnGesture(std::move(operations));
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !tool_) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // Escape takes back what the gesture drew; nothing is committed, and
    // the release that follows finds no gesture.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    const std::unique_ptr<CanvasTool> tool = std::move(tool_);
    tool->cancel();
    if (dynamic_cast<const HandleDragTool*>(tool.get())) afterHandleDrag(viewport()->mapFromGlobal(QCursor::pos()));
    event->accept();
}



void CanvasView::commitDrawnGesture(std::vector<Operation> operations) {
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::optional<QString> failure = failureOf(watcher->future());
        // A gesture begun meanwhile keeps drawing its own state.
        if (!gestureUnderWay()) {
            overlay_.positions.clear();
            overlay_.sizes.clear();
            overlay_.radii.clear();
            clearConnectorWorkingState();
            rebuild();
        }
        if (failure) Q_EMIT editFailed(*failure);
    });
    watcher->setFuture(store_.commit(std::move(operations)));
}

void CanvasView::showControlCursor(QPointF scenePoint) {
    if (hoveredHandle_) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    if (radiusControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint))) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    const auto control = resizeControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint));
    if (!control) {
        viewport()->unsetCursor();
        return;
    }
    switch (control->second) {
        case ResizeControl::TopLeft:
        case ResizeControl::BottomRight: viewport()->setCursor(Qt::SizeFDiagCursor); break;
        case ResizeControl::TopRight:
        case ResizeControl::BottomLeft: viewport()->setCursor(Qt::SizeBDiagCursor); break;
        case ResizeControl::Left:
        case ResizeControl::Right: viewport()->setCursor(Qt::SizeHorCursor); break;
        case ResizeControl::Top:
        case ResizeControl::Bottom: viewport()->setCursor(Qt::SizeVerCursor); break;
    }
}






void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    if (pinned()) {
        event->accept();
        return;
    }
    if (session_->connectMode()) {
        // The second click of a quick pair is a click of its own.
        event->accept();
        if (event->button() == Qt::LeftButton) connectClick(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && !gestureUnderWay() &&
        removeBendAt(mapToScene(event->position().toPoint()))) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && onEmptyCanvas(event->position().toPoint())) {
        setZoom(zoom_ * kDoubleClickZoom, event->position());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !gestureUnderWay()) {
        const QPointF scenePoint = mapToScene(event->position().toPoint());
        CanvasItem* item = pickItem(event->position().toPoint());
        if (item && item->type() == kNodeItemType && !isInternalId(item->id()) && !resizeControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint)) &&
            !radiusControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint)) && !shownHandleAt(event->position().toPoint())) {
            openLabelEditor(item->id());
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CanvasView::leaveEvent(QEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    QGraphicsView::leaveEvent(event);
    if (!dynamic_cast<const HandleDragTool*>(tool_.get())) clearHover();
    if (!dynamic_cast<const ConnectorEditTool*>(tool_.get())) hoverConnectorControl(std::nullopt);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    placeChrome();
    applyView();
}

void CanvasView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    placeChrome();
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
    if (firstFitDone_ || !firstFitArmed_ || pinned()) return;
    if (contentBounds().isNull()) {
        // Still nothing to fit: wait for what comes into this document.
        firstFitDocumentId_ = shownDocument().id;
        return;
    }
    // Drawn into by hand, the view stays where the person has it. An agent
    // that creates a document opens it empty and then fills it: that counts
    // as opening it.
    const bool drawnByHand = !atShow && shownDocument().id == firstFitDocumentId_ && !lastChangeByAgent_;
    firstFitDone_ = true;
    if (!drawnByHand) fitView(kFirstFitPadding);
}

// --- What the tools draw through ---------------------------------------------

const Document& CanvasView::storedDocument() const { return store_.document(); }

const CanvasNodeEntry* CanvasView::diagramEntry(const std::string& id) const {
    const CanvasNodeEntry* entry = indexedScene().entry(id);
    return entry && kindOf(*entry) == NodeEntryKind::DiagramNode && entry->id == id ? entry : nullptr;
}

void CanvasView::select(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    setSelection(std::move(nodeIds), std::move(edgeIds));
}

void CanvasView::showRubberBand(std::optional<QRectF> band) {
    if (rubberBand_) layers_->repaintSceneRect(*rubberBand_);
    rubberBand_ = band;
    if (rubberBand_) layers_->repaintSceneRect(*rubberBand_);
}

void CanvasView::setPointerShape(std::optional<Qt::CursorShape> shape) {
    if (shape) {
        viewport()->setCursor(*shape);
    } else {
        viewport()->unsetCursor();
    }
}

// --- The in-place label editor ---------------------------------------------

namespace {

const DiagramNode* findNode(const Document& document, const std::string& id) {
    for (const auto& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

}  // namespace

void CanvasView::openLabelEditor(const std::string& nodeId) {
    if (labelEditor_) closeLabelEditor(true);
    const DiagramNode* node = findNode(shownDocument(), nodeId);
    if (!node) return;
    // A label just committed but not yet stored is the one to go on from.
    const auto pending = pendingLabels_.find(nodeId);
    labelEditorBase_ = pending != pendingLabels_.end() ? pending->second : node->label;
    labelEditorNode_ = nodeId;
    labelEditor_ = new QPlainTextEdit(viewport());
    labelEditor_->setAccessibleName(QStringLiteral("Node label"));
    labelEditor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelEditor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelEditor_->setTabChangesFocus(true);
    labelEditor_->setFrameShape(QFrame::NoFrame);
    labelEditor_->document()->setDocumentMargin(0);
    styleLabelEditor();
    labelEditor_->setPlainText(QString::fromStdString(labelEditorBase_));
    labelEditor_->selectAll();
    labelEditor_->installEventFilter(this);
    placeLabelEditor();
    labelEditor_->show();
    labelEditor_->setFocus(Qt::MouseFocusReason);
}

void CanvasView::styleLabelEditor() {
    const auto found = endIndex_.find(labelEditorNode_);
    if (!labelEditor_ || found == endIndex_.end() || found->second >= scene_.nodes.size()) return;
    const auto* data = std::get_if<DiagramNodeEntryData>(&scene_.nodes[found->second].data);
    if (!data) return;
    // The node's own text over its fill, ringed in the accent colour.
    QColor fill = canvasColor(data->style.fill, themePalette(theme_).nodeFill);
    fill.setAlphaF(0.92F);
    const QColor text = canvasColor(data->style.textColor, themePalette(theme_).text);
    const QColor accent = appChromeColors(session_->appTheme()).accent;
    labelEditor_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                       " padding: 3px 6px; }")
            .arg(fill.name(QColor::HexArgb), text.name(), accent.name()));
    QTextOption option = labelEditor_->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    labelEditor_->document()->setDefaultTextOption(option);
}

void CanvasView::placeLabelEditor() {
    if (!labelEditor_) return;
    const auto found = endIndex_.find(labelEditorNode_);
    if (found == endIndex_.end() || found->second >= scene_.nodes.size()) return;
    const CanvasNodeEntry& entry = scene_.nodes[found->second];
    const QRectF box = entryBox(entry);
    if (!finite(box)) return;
    // The node's text size, at the view's zoom.
    if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
        const double size = data->style.fontSize.value_or(kNodeDefaultFontSize);
        const QFont font =
            canvasFont((std::isfinite(size) && size > 0 ? size : kNodeDefaultFontSize) * zoom_, kNodeLabelWeight);
        if (labelEditor_->font() != font) labelEditor_->setFont(font);
    }
    const double width = std::min(box.width() * kLabelEditorShare, kLabelEditorMaxWidth) * zoom_;
    const int lines = std::max(1, labelEditor_->document()->blockCount());
    // Every line shows: padding 3 above and below, the 1-unit outline and
    // a little room for the cursor.
    const double height = labelEditor_->fontMetrics().lineSpacing() * lines + 2 * 3 + 2 + 4;
    const QPointF centre = mapFromScene(box.center());
    labelEditor_->setGeometry(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height).toRect());
}

void CanvasView::followLabel() {
    const DiagramNode* node = findNode(store_.document(), labelEditorNode_);
    if (!node) {
        // Its node was deleted meanwhile: there is nothing left to label.
        closeLabelEditor(false);
        return;
    }
    // The echo of the editor's own commit, or no change to the label.
    if (node->label == labelEditorBase_ || pendingLabels_.contains(labelEditorNode_)) {
        placeLabelEditor();
        return;
    }
    // Changed from outside: followed while the person has not typed; once
    // they have, their text wins.
    if (labelEditor_->toPlainText().toStdString() == labelEditorBase_) {
        labelEditor_->setPlainText(QString::fromStdString(node->label));
        labelEditor_->selectAll();
        labelEditorBase_ = node->label;
    }
    placeLabelEditor();
}

void CanvasView::closeLabelEditor(bool keep) {
    if (!labelEditor_) return;
    QPlainTextEdit* editor = std::exchange(labelEditor_, nullptr);
    const std::string nodeId = std::exchange(labelEditorNode_, std::string());
    const std::string text = editor->toPlainText().toStdString();
    const std::string base = std::exchange(labelEditorBase_, std::string());
    editor->removeEventFilter(this);
    editor->hide();
    // Enter or Escape hand the keyboard back to the canvas; focus taken
    // elsewhere stays there.
    if (editor->hasFocus()) setFocus(Qt::OtherFocusReason);
    editor->deleteLater();
    if (!keep || text == base) return;
    const DiagramNode* node = findNode(store_.document(), nodeId);
    if (!node || node->label == text) return;
    op::UpdateNode update{nodeId, {}};
    update.patch.label = text;
    std::vector<Operation> operations;
    operations.emplace_back(std::move(update));
    pendingLabels_[nodeId] = text;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, nodeId, text] {
        watcher->deleteLater();
        const auto pending = pendingLabels_.find(nodeId);
        if (pending != pendingLabels_.end() && pending->second == text) pendingLabels_.erase(pending);
        if (const auto failure = failureOf(watcher->future())) Q_EMIT editFailed(*failure);
    });
    watcher->setFuture(store_.commit(std::move(operations)));
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (!labelEditor_ || watched != labelEditor_) return QGraphicsView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeLabelEditor(false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter breaks the line; Enter alone commits.
            if (key->modifiers() & Qt::ShiftModifier) {
                labelEditor_->insertPlainText(QStringLiteral("\n"));
                placeLabelEditor();
            } else {
                closeLabelEditor(true);
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A menu or another window taking focus for a moment is not leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) closeLabelEditor(true);
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Presses inside the field stay there.
        event->accept();
    }
    return QGraphicsView::eventFilter(watched, event);
}

}  // namespace quillory
