/*
 * Shows a document on a zoomable canvas and turns mouse, wheel and key events into view moves,
 * selection changes and tool gestures. The view is held in zoom_ and centre_: whatever changes
 * them then calls applyView(), which passes them on to Qt, the mini-map and the label editor.
 * Content goes through rebuild(), which syncs the scene with the pinned document if there is one,
 * else with the store's, and with what a gesture has moved so far. A press goes to a tool, to the
 * selection or to a pan, and the moves and the release follow that choice. While a document is
 * pinned, store changes are not synced and user input does not move the view or edit.
 */
#include "canvas/view/CanvasView.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "canvas/model/ViewFit.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasPinch.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/EditingDecorations.h"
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

Point toPoint(QPointF point) { return {point.x(), point.y()}; }

}  // namespace

// The rooms come first, since the wiring, the observers and the first rebuild() all reach through
// rooms_. The closing rebuild() fills the scene before applyView() places the view over it.
CanvasView::CanvasView(DocumentStore& store, EditorSession& session, QWidget* parent)
    : QGraphicsView(parent), store_(store), session_(&session) {
    setObjectName(QStringLiteral("canvasView"));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Qt must not shift the view on its own when the transform or the size changes; applyView()
    // puts centre_ back in the middle itself.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    // The view repaints only what the scene layer marks as changed, and its
    // pictures cover the whole viewport.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held as well, or nothing would light up under a hovering
    // pointer.
    setMouseTracking(true);

    // The document, pin and rebuild callbacks go through rooms_, which is set only once
    // CanvasRooms has been built, so its constructor must not call them.
    rooms_ = std::make_unique<CanvasRooms>(
        CanvasRooms::Host{*this, store_, *session_, [this]() -> const Document& { return shownDocument(); },
                          [this] { return zoom_; }, [this] { return pinned(); }, [this] { rebuild(); }});
    wireRooms();
    new CanvasPinch(
        *viewport(), [this] { return zoom_; },
        [this](double zoom, QPointF viewportPoint) {
            if (!pinned()) setZoom(zoom, viewportPoint);
        });
    fitAnimation_ = new QVariantAnimation(this);
    fitAnimation_->setDuration(kFitAnimationMs);
    fitAnimation_->setEasingCurve(QEasingCurve::InOutCubic);

    // The destructor takes these back by index: 0 is the selection, 1 connect mode and 2 the app
    // theme. Keep both places in the same order.
    sessionObservers_ = {session_->selection().observe([this] { onSelectionChanged(); }),
                         session_->observeConnectMode([this] { onConnectModeChanged(); }),
                         session_->observeAppTheme([this] { onAppThemeChanged(); })};
    rooms_->chrome().setAppTheme(session_->appTheme());

    connect(&store_, &DocumentStore::documentChanged, this, [this](const DocumentChange& change) {
        // A change that arrives under a pin is not synced here; unpin() rebuilds from the store
        // and so catches up with it.
        if (!pinned()) rebuild(change.byAgent);
        if (rooms_->labelEditor().editor()) rooms_->labelEditor().follow();
    });
    rebuild();
    applyView();
    // A session shared with a shell already in connect mode.
    if (session_->connectMode()) onConnectModeChanged();
}

CanvasView::~CanvasView() {
    // The observers capture this view, so they must go before it does, and the session must still
    // be alive at this point.
    session_->selection().unobserve(sessionObservers_[0]);
    session_->unobserveConnectMode(sessionObservers_[1]);
    session_->unobserveAppTheme(sessionObservers_[2]);
}

// The chrome's requests move the view; the tools' messages are the view's.
void CanvasView::wireRooms() {
    CanvasChrome& chrome = rooms_->chrome();
    connect(&chrome.miniMap(), &CanvasMiniMap::centreRequested, this, [this](QPointF point) {
        if (!pinned()) centreOn(point);
    });
    connect(&chrome.miniMap(), &CanvasMiniMap::zoomRequested, this, [this](double factor) {
        if (!pinned()) setZoom(zoom_ * factor);
    });
    // zoomIn() and zoomOut() check the pin themselves and can be connected directly; the requests
    // wired through lambdas check it there.
    connect(&chrome.zoomControls(), &CanvasZoomControls::zoomInClicked, this, &CanvasView::zoomIn);
    connect(&chrome.zoomControls(), &CanvasZoomControls::zoomOutClicked, this, &CanvasView::zoomOut);
    connect(&chrome.zoomControls(), &CanvasZoomControls::fitViewClicked, this, [this] {
        if (!pinned()) fitView(kFitPadding, true);
    });
    connect(&chrome.zoomControls(), &CanvasZoomControls::actualSizeClicked, this, [this] {
        if (!pinned()) setZoom(1);
    });
    connect(this, &CanvasView::viewChanged, this, [this] { rooms_->chrome().zoomControls().setZoomLevel(zoom_); });
    connect(&rooms_->labelEditor(), &LabelEditor::editFailed, this, &CanvasView::editFailed);
    ConnectTool& connectTool = rooms_->connectTool();
    connect(&connectTool, &ConnectTool::statusReported, this, &CanvasView::statusReported);
    connect(&connectTool, &ConnectTool::editFailed, this, &CanvasView::editFailed);
    connect(&connectTool, &ConnectTool::completed, this, &CanvasView::connectionToolCompleted);
    connect(&rooms_->tools(), &CanvasToolDispatch::editFailed, this, &CanvasView::editFailed);
}

void CanvasView::onConnectModeChanged() {
    // A pan under way ends with the switch. Forgetting the press point as well keeps the coming
    // release from being taken for a click that clears the selection.
    panFrom_.reset();
    clickFrom_.reset();
    rooms_->connectModeChanged();
}

void CanvasView::onAppThemeChanged() {
    rooms_->chrome().setAppTheme(session_->appTheme());
    rooms_->chrome().place(viewport()->geometry());
    rebuild();
    // The workspace behind a transparent canvas follows the app theme.
    rooms_->layers().invalidate();
}

void CanvasView::pinDocument(Document document, std::optional<Theme> themeOverride,
                             std::optional<Background> backgroundOverride) {
    // The move handler pans without asking about the pin, so a pan under way has to end here.
    // Under the pin the input handlers hold still, but setZoom(), centreOn() and fitView() still
    // act when called directly.
    panFrom_.reset();
    rooms_->sceneSync().pin({std::move(document), themeOverride, std::move(backgroundOverride)});
    rebuild();
}

void CanvasView::unpin() {
    if (!pinned()) return;
    rooms_->sceneSync().unpin();
    rebuild();
}

bool CanvasView::pinned() const { return rooms_->sceneSync().pinned().has_value(); }

// The reference leads to the pinned document or to the store's, so it must not be held across
// pinDocument() or unpin().
const Document& CanvasView::shownDocument() const {
    const auto& pinned = rooms_->sceneSync().pinned();
    return pinned ? pinned->document : store_.document();
}

const CanvasScene& CanvasView::shownScene() const { return rooms_->sceneSync().scene(); }

void CanvasView::rebuild(bool changeByAgent) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    // With no node changed by a gesture the shown document is used without a copy. Otherwise the
    // overlay is applied to a copy, so the drawing follows the drag while the stored document
    // stays as it is.
    const bool asStored = !rooms_->context().overlay().changesNodes();
    const Document dragged = asStored ? Document() : rooms_->context().overlay().applied(shownDocument());
    // Refers to dragged during a gesture, which is why that copy lives until the end of the
    // method.
    const Document& document = asStored ? shownDocument() : dragged;
    SceneSync::Outcome outcome =
        rooms_->sceneSync().sync(document, session_->appTheme(), session_->selection(), rooms_->layers(), !asStored);
    // The boxes are moved out of the outcome here; its flags are still read below.
    if (outcome.nodesChanged)
        rooms_->chrome().miniMap().setBoxes(std::move(outcome.miniMapBoxes), rooms_->sceneSync().contentBounds());
    rooms_->context().showSelectedFrames(
        selectedFrameRects(rooms_->sceneSync().scene(), session_->selection().groupIds()));
    rooms_->chrome().emptyMessage().setVisible(document.nodes.empty() && document.edges.empty());
    // Changed nodes can change the content bounds, and the scroll range has to cover them.
    if (outcome.nodesChanged) updateSceneRect();
    if (outcome.backgroundChanged) rooms_->layers().invalidate();
    rooms_->layers().settleLater();
    Q_EMIT renderStampChanged();
    // Content may have arrived after the view was shown, so each rebuild asks again whether the
    // first fit is due.
    settleFirstFit(false, changeByAgent);
}

void CanvasView::setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    rooms_->context().select(std::move(nodeIds), std::move(edgeIds));
}

void CanvasView::onSelectionChanged() {
    // The scene is synced before the signal goes out, so listeners find it in step with the new
    // selection.
    rebuild();
    Q_EMIT selectionChanged();
}

RenderSnapshot CanvasView::renderSnapshot() const { return rooms_->sceneSync().renderSnapshot(); }

std::vector<const CanvasItem*> CanvasView::itemsInDrawingOrder() const {
    return rooms_->sceneSync().itemsInDrawingOrder();
}

// --- View -------------------------------------------------------------------

QRectF CanvasView::visibleCanvasRect() const {
    // Worked out from zoom_ and centre_ rather than from Qt's scroll state, so it is right even
    // before applyView() has passed them on. An 800 by 600 viewport at zoom 2 centred on (100, 50)
    // shows 400 by 300 canvas units, from (-100, -100) to (300, 200).
    const QSizeF size(viewport()->width() / zoom_, viewport()->height() / zoom_);
    return QRectF(centre_ - QPointF(size.width() / 2, size.height() / 2), size);
}

// Keeps the canvas point under the anchor in place; without an anchor the centre stays. From zoom
// 1 to 2 in an 800 by 600 viewport centred on (0, 0), the anchor (600, 300) is 200 pixels right of
// the middle, over canvas x 200. The new centre is 200 - 200 / 2 = 100, and x 200 is again 200
// pixels right of it.
void CanvasView::setZoom(double zoom, std::optional<QPointF> viewportAnchor) {
    if (!std::isfinite(zoom)) return;
    // A fit still running would overwrite the new zoom and centre at its next step.
    fitAnimation_->stop();
    const double clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (viewportAnchor) {
        const QPointF offset = *viewportAnchor - QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
        const QPointF anchored = centre_ + offset / zoom_;
        // Uses the clamped zoom, not the one asked for, so zooming on at a limit does not make the
        // centre drift.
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
    fitCanvasRect(rooms_->sceneSync().contentBounds(), padding, animated);
}

void CanvasView::fitCanvasRect(QRectF bounds, double padding, bool animated) {
    // Null bounds mean no width and no height, so there is nothing to fit and the view stays.
    // Bounds flat in one direction still go through.
    if (bounds.isNull()) return;
    // The diagram is kept clear of the mini-map's corner.
    const QSize corner = rooms_->chrome().coveredCorner();
    const ViewFit fit = fitContent({{bounds.x(), bounds.y(), bounds.width(), bounds.height()},
                                    {double(viewport()->width()), double(viewport()->height())},
                                    padding,
                                    {double(corner.width()), double(corner.height())},
                                    kMinZoom,
                                    kMaxZoom});
    const double zoom = fit.zoom;
    const QPointF centre(fit.centre.x, fit.centre.y);
    fitAnimation_->stop();
    // Drops the handler of the previous fit. Without this each animated fit would add one more,
    // and the old ones would go on steering towards their own targets.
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
    // The handler outlives this call, so the start and target values are captured as copies.
    connect(fitAnimation_, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        // From zoom 1 to 4 the halfway step gives 1 * 4^0.5 = 2, so each half of the motion
        // doubles the scale.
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

// The scene rect bounds how far Qt lets the view scroll, so it has to reach past what is visible.
// The visible rect grows by its own size on each side, 400 by 300 becoming 1200 by 900, then takes
// in the content and is cut to the limit.
void CanvasView::updateSceneRect() {
    const QRectF limit(-kViewLimit, -kViewLimit, 2 * kViewLimit, 2 * kViewLimit);
    const QRectF visible = visibleCanvasRect();
    QRectF rect = visible.adjusted(-visible.width(), -visible.height(), visible.width(), visible.height());
    const QRectF content = rooms_->sceneSync().contentBounds();
    if (!content.isNull()) rect = rect.united(content);
    rect = rect.intersected(limit);
    // Setting an unchanged rect would only make Qt work out its scroll ranges again.
    if (rect != sceneRect()) setSceneRect(rect);
}

// Puts zoom_ and centre_ into effect. The order counts: the scene rect must cover the new place
// before centerOn(), or Qt would stop the scroll at the old edge. The mini-map, the label editor
// and the listeners come last and see the finished view.
void CanvasView::applyView() {
    // std::clamp would pass a NaN through, so a centre that is not finite becomes 0 first. Half
    // the limit leaves room around the centre inside the largest scene rect.
    centre_.setX(std::clamp(std::isfinite(centre_.x()) ? centre_.x() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    centre_.setY(std::clamp(std::isfinite(centre_.y()) ? centre_.y() : 0.0, -kViewLimit / 2, kViewLimit / 2));
    setTransform(QTransform::fromScale(zoom_, zoom_));
    updateSceneRect();
    centerOn(centre_);
    // With NoViewportUpdate Qt schedules no repaint for a scroll or a new transform, so it is
    // asked for here.
    viewport()->update();
    rooms_->chrome().miniMap().setVisibleRect(visibleCanvasRect());
    rooms_->labelEditor().place();
    Q_EMIT viewChanged();
}

// --- Painting ---------------------------------------------------------------

void CanvasView::paintEvent(QPaintEvent* event) { rooms_->layers().paint(event); }

void CanvasView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (pinned()) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units, so a delta of 240 zooms by kZoomStep squared, and a finer
        // wheel's partial notch by a matching fraction of the step.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0) setZoom(zoom_ * std::pow(kZoomStep, steps), event->position());
        return;
    }
    // Exact pixels are used where the device reports them, else 40 pixels for each notch. Dividing
    // by the zoom turns them into canvas units: one notch at zoom 2 moves the centre by 20.
    const QPointF delta =
        !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0 * 40.0;
    centre_ -= delta / zoom_;
    applyView();
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    event->accept();
    // A press of another button, or one during an editing gesture, must not start a second action
    // over the first.
    if (pinned() || event->button() != Qt::LeftButton || rooms_->tools().gestureUnderWay()) return;
    const QPoint point = event->position().toPoint();
    const QPointF scenePoint = mapToScene(point);
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (rooms_->labelEditor().editor()) rooms_->labelEditor().close(true);
    if (session_->connectMode()) {
        rooms_->tools().connectClick(point);
        return;
    }
    // With the toggle key held the controls are passed over, so the press reaches the item beneath
    // them.
    if (!toggle && rooms_->tools().pressControl(point)) return;
    CanvasItem* item = rooms_->pickItem(point);
    // A frame is tried only where no item lies, so a node inside a group can still be grabbed.
    if (!item && rooms_->tools().pressGroupFrame(point, toggle)) return;
    if (!item) {
        if (event->modifiers() & Qt::ShiftModifier) {
            rooms_->tools().startRubberBand(scenePoint);
            return;
        }
        // panFrom_ follows the pointer from move to move, while clickFrom_ keeps the press point,
        // so the release can tell a click from a pan.
        panFrom_ = point;
        clickFrom_ = point;
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const bool isNode = item->type() == kNodeItemType;
    const SelectionModel& selection = session_->selection();
    const bool selected = isNode ? selection.containsNode(item->id()) : selection.containsEdge(item->id());
    if (toggle) {
        // Both lists are copied and handed back whole, so toggling a node keeps the selected
        // connectors and the other way round.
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
    // An item that is already selected leaves the selection alone, so pressing one of several
    // selected nodes drags them all. The item's kind was read beforehand, because a selection
    // change rebuilds the scene and the item is not touched after it.
    if (!selected) {
        setSelection(isNode ? std::vector<std::string>{item->id()} : std::vector<std::string>{},
                     isNode ? std::vector<std::string>{} : std::vector<std::string>{item->id()});
    }
    if (!isNode) return;
    rooms_->tools().startNodeDrag(scenePoint);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    const QPoint position = event->position().toPoint();
    if (panFrom_) {
        // Moving the centre against the pointer drags the canvas along with it: 10 pixels to the
        // right at zoom 2 take 5 units off the centre's x.
        centre_ -= QPointF(position - *panFrom_) / zoom_;
        panFrom_ = position;
        applyView();
        event->accept();
        return;
    }
    if (rooms_->tools().active()) {
        rooms_->tools().move(position);
        event->accept();
        return;
    }
    if (session_->connectMode()) rooms_->tools().followConnectPointer(position);
    if (!pinned() && !session_->connectMode()) {
        rooms_->handles().updateHover(mapToScene(position));
        // The connector's controls are asked first, in the same order as for a press, and the
        // other cursors are set only when they report nothing.
        if (!rooms_->connectorControls().hover(mapToScene(position))) rooms_->showControlCursor(mapToScene(position));
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The distance is the sum of both directions: a release 1 pixel across and 1 down from the
    // press gives 2 and is a click, while 2 across and 1 down gives 3 and is a pan.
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
    rooms_->tools().finish(event->position().toPoint());
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !rooms_->tools().active()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // Escape takes back what the gesture drew; nothing is committed, and
    // the release that follows finds no gesture.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    // A key event carries no position, so the pointer is read from the global cursor.
    rooms_->tools().cancel(mapToScene(viewport()->mapFromGlobal(QCursor::pos())));
    event->accept();
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    // Accepted and dropped, so a double-click under a pin neither zooms nor opens an editor.
    if (pinned()) {
        event->accept();
        return;
    }
    if (session_->connectMode()) {
        // The second click of a quick pair is a click of its own.
        event->accept();
        if (event->button() == Qt::LeftButton) rooms_->tools().connectClick(event->position().toPoint());
        return;
    }
    // Qt delivers the second press of a quick pair here instead of as a press. The cases run from
    // a bend dot to empty canvas to the item under the pointer, and the first that fits takes the
    // event.
    if (event->button() == Qt::LeftButton && !rooms_->tools().gestureUnderWay() &&
        rooms_->tools().removeBendAt(mapToScene(event->position().toPoint()))) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !rooms_->pickItem(event->position().toPoint())) {
        setZoom(zoom_ * kDoubleClickZoom, event->position());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !rooms_->tools().gestureUnderWay()) {
        const QPointF scenePoint = mapToScene(event->position().toPoint());
        CanvasItem* item = rooms_->pickItem(event->position().toPoint());
        const IndexedScene scene = rooms_->sceneSync().indexedScene();
        const std::vector<std::string>& selected = session_->selection().nodeIds();
        // A node's label opens only away from its resize, radius and connection controls, so quick
        // clicks on one of those do not start an edit. Nodes with internal ids are left out too.
        if (item && item->type() == kNodeItemType && !isInternalId(item->id()) &&
            !resizeControlAt(scene, selected, toPoint(scenePoint)) &&
            !radiusControlAt(scene, selected, toPoint(scenePoint)) && !rooms_->handles().shownHandleAt(scenePoint)) {
            rooms_->labelEditor().open(item->id(), shownDocument());
            event->accept();
            return;
        }
        if (item && item->type() == kConnectorItemType) {
            rooms_->labelEditor().openConnector(item->id(), shownDocument());
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CanvasView::leaveEvent(QEvent* event) {
    // What the event changed is asked for before it returns, in the same
    // frame as anything else it changed.
    const auto flush = qScopeGuard([this] { rooms_->layers().flush(); });
    QGraphicsView::leaveEvent(event);
    // A drag can carry the pointer out of the viewport. The handles stay lit until a handle drag
    // ends, and the same holds below for a connector edit.
    if (!rooms_->tools().handleDrag()) rooms_->handles().clearHover();
    if (!rooms_->tools().connectorEdit()) rooms_->connectorControls().hover(std::nullopt);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    rooms_->chrome().place(viewport()->geometry());
    // With no resize anchor this is what keeps centre_ in the middle of the new size.
    applyView();
}

void CanvasView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    rooms_->chrome().place(viewport()->geometry());
    // Once the window has its size.
    if (firstFit_.shown(shownDocument().id)) QTimer::singleShot(0, this, [this] { settleFirstFit(true); });
}

// Called with atShow false from each rebuild and with true once the window has its size; firstFit_
// decides from the document, its content and who changed it whether to fit now. A pinned document
// leaves that decision open. fitView() changes the view without rebuilding, so this does not call
// itself again.
void CanvasView::settleFirstFit(bool atShow, bool changeByAgent) {
    if (pinned()) return;
    const bool hasContent = !rooms_->sceneSync().contentBounds().isNull();
    if (firstFit_.settle(atShow, shownDocument().id, hasContent, changeByAgent)) fitView(kFirstFitPadding);
}

}  // namespace quillory
