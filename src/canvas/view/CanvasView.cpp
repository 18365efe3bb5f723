#include "canvas/view/CanvasView.h"

#include <algorithm>
#include <cmath>

#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "canvas/paint/CanvasBackdrop.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/EmptyCanvasMessage.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneDecorations.h"
#include "canvas/view/SceneSync.h"

namespace quillory {

namespace {

// The view never scrolls further out than this, so scroll positions stay
// within integer range even at the largest zoom.
constexpr double kViewLimit = 3e8;
constexpr double kDoubleClickZoom = 2;
// A press that moves less than this many pixels is a click.
constexpr int kClickSlop = 3;

}  // namespace

CanvasView::CanvasView(DocumentStore& store, EditorSession& session, QWidget* parent)
    : QGraphicsView(parent), store_(store), session_(&session) {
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

    decorations_ = std::make_unique<SceneDecorations>();
    sync_ = std::make_unique<SceneSync>(*graphicsScene_, *decorations_);
    LayerCache::Hooks hooks;
    hooks.paintBackdrop = [this](QPainter& painter, const QRect& rect) { paintBackdrop(painter, rect); };
    hooks.paintAbove = [this](QPainter& painter, double ratio) { paintRubberBand(painter, ratio); };
    hooks.forEachItem = [this](const std::function<void(CanvasItem*)>& visit) {
        for (const auto& [key, item] : sync_->nodeItems()) visit(item);
        for (const auto& [id, item] : sync_->connectorItems()) visit(item);
        controls_->forEachItem(visit);
        CanvasItem* preview = handles_ ? handles_->preview() : nullptr;
        if (preview && preview->scene() == graphicsScene_) visit(preview);
    };
    hooks.gestureMoving = [this] { return dispatch_ && dispatch_->movesItemsEveryStep(); };
    layers_ = new LayerCache(*this, sync_->nodeItems(), std::move(hooks));
    handles_ = std::make_unique<ConnectionHandlesController>(ConnectionHandlesController::Host{
        *graphicsScene_, *layers_, *session_, [this] { return pinned(); },
        [this](const std::string& id) { return tools_->diagramEntry(id); },
        [this] { return dispatch_ ? dispatch_->handleDrag() : nullptr; }, [this] { rebuild(); }});
    tools_ = std::make_unique<CanvasToolContext>(CanvasToolContext::Rooms{
        store_, *session_, *sync_, *layers_, *handles_, *viewport(),
        [this]() -> const Document& { return shownDocument(); }, [this] { return zoom_; }, [this] { rebuild(); },
        [this](const std::string& edgeId) { controls_->redraw(edgeId); }});
    controls_ = new ConnectorControls(
        {*graphicsScene_, *layers_, *sync_, tools_->overlay(), session_->selection(),
         [this] { return session_->appTheme(); }, [this] { return dispatch_ && dispatch_->connectorEdit(); },
         [this](Qt::CursorShape shape) { viewport()->setCursor(shape); }},
        this);
    decorations_->attach(*handles_, *controls_);

    makeTools();

    chrome_ = std::make_unique<CanvasChrome>(*this);
    connect(&chrome_->miniMap(), &CanvasMiniMap::centreRequested, this, [this](QPointF point) {
        if (!pinned()) centreOn(point);
    });
    connect(&chrome_->miniMap(), &CanvasMiniMap::zoomRequested, this, [this](double factor) {
        if (!pinned()) setZoom(zoom_ * factor);
    });
    connect(&chrome_->zoomControls(), &CanvasZoomControls::zoomInClicked, this, &CanvasView::zoomIn);
    connect(&chrome_->zoomControls(), &CanvasZoomControls::zoomOutClicked, this, &CanvasView::zoomOut);
    connect(&chrome_->zoomControls(), &CanvasZoomControls::fitViewClicked, this, [this] {
        if (!pinned()) fitView(kFitPadding, true);
    });
    fitAnimation_ = new QVariantAnimation(this);
    fitAnimation_->setDuration(kFitAnimationMs);
    fitAnimation_->setEasingCurve(QEasingCurve::InOutCubic);

    sessionObservers_ = {session_->selection().observe([this] { onSelectionChanged(); }),
                         session_->observeConnectMode([this] { onConnectModeChanged(); }),
                         session_->observeAppTheme([this] { onAppThemeChanged(); })};
    chrome_->setAppTheme(session_->appTheme());

    connect(&store_, &DocumentStore::documentChanged, this, [this](const DocumentChange& change) {
        lastChangeByAgent_ = change.byAgent;
        if (!pinned()) rebuild();
        lastChangeByAgent_ = false;
        if (labelEditor_->editor()) labelEditor_->follow();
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

void CanvasView::onAppThemeChanged() {
    chrome_->setAppTheme(session_->appTheme());
    chrome_->place(viewport()->geometry());
    rebuild();
    // The workspace behind a transparent canvas follows the app theme.
    layers_->invalidate();
}

void CanvasView::pinDocument(Document document, std::optional<Theme> themeOverride,
                             std::optional<Background> backgroundOverride) {
    panFrom_.reset();
    sync_->pin({std::move(document), themeOverride, std::move(backgroundOverride)});
    rebuild();
}

void CanvasView::unpin() {
    if (!pinned()) return;
    sync_->unpin();
    rebuild();
}

const Document& CanvasView::shownDocument() const {
    return sync_->pinned() ? sync_->pinned()->document : store_.document();
}

void CanvasView::rebuild() {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    const bool asStored = !tools_->overlay().changesNodes();
    const Document dragged = asStored ? Document() : tools_->overlay().applied(shownDocument());
    const Document& document = asStored ? shownDocument() : dragged;
    SceneSync::Outcome outcome = sync_->sync(document, session_->appTheme(), session_->selection(), *layers_);
    if (outcome.nodesChanged) chrome_->miniMap().setBoxes(std::move(outcome.miniMapBoxes), sync_->contentBounds());
    chrome_->emptyMessage().setVisible(document.nodes.empty() && document.edges.empty());
    if (outcome.nodesChanged) updateSceneRect();
    if (outcome.backgroundChanged) layers_->invalidate();
    layers_->settleLater();
    Q_EMIT renderStampChanged();
    settleFirstFit(false);
}

void CanvasView::setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    tools_->select(std::move(nodeIds), std::move(edgeIds));
}

void CanvasView::onSelectionChanged() {
    rebuild();
    Q_EMIT selectionChanged();
}

RenderSnapshot CanvasView::renderSnapshot() const { return sync_->renderSnapshot(); }

std::vector<const CanvasItem*> CanvasView::itemsInDrawingOrder() const { return sync_->itemsInDrawingOrder(); }

const NodeItem* CanvasView::nodeItem(const std::string& id) const {
    return static_cast<const NodeItem*>(sync_->nodeItem(NodeEntryKind::DiagramNode, id));
}

const ConnectorItem* CanvasView::connectorItem(const std::string& id) const { return sync_->connectorItem(id); }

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
    const QRectF bounds = sync_->contentBounds();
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
    const QRectF content = sync_->contentBounds();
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
    chrome_->miniMap().setVisibleRect(visibleCanvasRect());
    labelEditor_->place();
    Q_EMIT viewChanged();
}

bool CanvasView::emptyMessageVisible() const { return chrome_->emptyMessage().isVisibleTo(this); }

CanvasMiniMap* CanvasView::miniMap() const { return &chrome_->miniMap(); }

CanvasZoomControls* CanvasView::zoomControls() const { return &chrome_->zoomControls(); }

ConnectModeChip* CanvasView::connectModeChip() const { return &chrome_->connectChip(); }

// --- Painting ---------------------------------------------------------------

void CanvasView::paintEvent(QPaintEvent* event) { layers_->paint(event); }

void CanvasView::paintRubberBand(QPainter& painter, double ratio) {
    if (!tools_->rubberBand()) return;
    // The band is an editing control: drawn on the screen only.
    const QColor accent = appChromeColors(session_->appTheme()).accent;
    QColor fill = accent;
    fill.setAlphaF(0.08f);
    painter.scale(ratio, ratio);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(fill);
    painter.drawRect(mapFromScene(*tools_->rubberBand()).boundingRect());
}

void CanvasView::paintBackdrop(QPainter& painter, const QRect& rect) {
    const QPointF origin = mapFromScene(QPointF(-kGridDotSpacing / 2, -kGridDotSpacing / 2));
    paintCanvasBackdrop(painter, rect, {session_->appTheme(), sync_->theme(), sync_->background(), zoom_, origin});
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
    if (pinned() || event->button() != Qt::LeftButton || dispatch_->gestureUnderWay()) return;
    const QPoint point = event->position().toPoint();
    const QPointF scenePoint = mapToScene(point);
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (labelEditor_->editor()) labelEditor_->close(true);
    if (session_->connectMode()) {
        dispatch_->connectClick(point);
        return;
    }
    if (!toggle && dispatch_->pressControl(point)) return;
    CanvasItem* item = pickItem(point);
    if (!item) {
        if (event->modifiers() & Qt::ShiftModifier) {
            dispatch_->startRubberBand(scenePoint);
            return;
        }
        panFrom_ = point;
        clickFrom_ = point;
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const bool isNode = item->type() == kNodeItemType;
    const SelectionModel& selection = session_->selection();
    const bool selected = isNode ? selection.containsNode(item->id()) : selection.containsEdge(item->id());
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
    dispatch_->startNodeDrag(scenePoint);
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
    if (dispatch_->active()) {
        dispatch_->move(position);
        event->accept();
        return;
    }
    if (session_->connectMode()) dispatch_->followConnectPointer(position);
    if (!pinned() && !session_->connectMode()) {
        handles_->updateHover(mapToScene(position));
        if (!controls_->hover(mapToScene(position))) showControlCursor(mapToScene(position));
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
    dispatch_->finish(event->position().toPoint());
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !dispatch_->active()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // Escape takes back what the gesture drew; nothing is committed, and
    // the release that follows finds no gesture.
    const auto flush = qScopeGuard([this] { layers_->flush(); });
    dispatch_->cancel(mapToScene(viewport()->mapFromGlobal(QCursor::pos())));
    event->accept();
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
        if (event->button() == Qt::LeftButton) dispatch_->connectClick(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && !dispatch_->gestureUnderWay() &&
        dispatch_->removeBendAt(mapToScene(event->position().toPoint()))) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && onEmptyCanvas(event->position().toPoint())) {
        setZoom(zoom_ * kDoubleClickZoom, event->position());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !dispatch_->gestureUnderWay()) {
        const QPointF scenePoint = mapToScene(event->position().toPoint());
        CanvasItem* item = pickItem(event->position().toPoint());
        if (item && item->type() == kNodeItemType && !isInternalId(item->id()) &&
            !resizeControlAt(indexedScene(), session_->selection().nodeIds(), toPoint(scenePoint)) &&
            !radiusControlAt(indexedScene(), session_->selection().nodeIds(), toPoint(scenePoint)) &&
            !handles_->shownHandleAt(scenePoint)) {
            labelEditor_->open(item->id(), shownDocument());
            event->accept();
            return;
        }
        if (item && item->type() == kConnectorItemType) {
            labelEditor_->openConnector(item->id(), shownDocument());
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
    if (!dispatch_->handleDrag()) handles_->clearHover();
    if (!dispatch_->connectorEdit()) controls_->hover(std::nullopt);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    chrome_->place(viewport()->geometry());
    applyView();
}

void CanvasView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    chrome_->place(viewport()->geometry());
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
    if (sync_->contentBounds().isNull()) {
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

}  // namespace quillory
