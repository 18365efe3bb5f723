/*
 * Builds the graphics scene and the parts that draw and edit it, then joins them. The constructor
 * runs from the scene sync through the layer cache, handles, context and controls to the tools,
 * because the later parts take references to the earlier ones. Where two parts need each other,
 * the earlier one gets a lambda that reads the member when it is called. Painting comes back
 * through the layer cache's hooks, and the remaining methods look up items, open the label editor,
 * shape the pointer over controls and reset the tools when connect mode switches.
 */
#include "canvas/view/CanvasRooms.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include "canvas/gestures/HitTest.h"
#include "canvas/paint/CanvasBackdrop.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/EditingDecorations.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneDecorations.h"
#include "canvas/view/SceneSync.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

namespace quillory {

namespace {

Point toPoint(QPointF point) { return {point.x(), point.y()}; }

// The band is an editing control: drawn on the screen only.
void paintRubberBand(QPainter& painter, double ratio, const QGraphicsView& view, const QRectF& band,
                     ResolvedTheme appTheme) {
    // The colour comes from the app's theme, not from the drawn document's theme that the backdrop
    // also reads.
    const QColor accent = appChromeColors(appTheme).accent;
    QColor fill = accent;
    fill.setAlphaF(0.08f);
    // The band is mapped to viewport pixels, so scaling by the device ratio keeps its line one
    // logical pixel wide at any canvas zoom. Nothing here restores the painter, so the scale, pen
    // and brush stay set after the call.
    painter.scale(ratio, ratio);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(fill);
    painter.drawRect(view.mapFromScene(band).boundingRect());
}

}  // namespace

CanvasRooms::CanvasRooms(Host host) : host_(std::move(host)) {
    QGraphicsView& view = host_.view;
    EditorSession& session = host_.session;
    graphicsScene_ = new QGraphicsScene(&view);
    graphicsScene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    view.setScene(graphicsScene_);

    decorations_ = std::make_unique<SceneDecorations>();
    sync_ = std::make_unique<SceneSync>(*graphicsScene_, *decorations_);
    // These hooks capture this and read members that are still null here. Those for handles_ and
    // dispatch_ are checked, but context_ and controls_ are used directly, so painting and item
    // walks have to wait until the constructor has made them.
    LayerCache::Hooks hooks;
    hooks.paintBackdrop = [this](QPainter& painter, const QRect& rect) {
        // Worked out afresh at each paint, so the grid follows scrolling and zooming. The point
        // lies half a dot spacing up and left of the scene's origin.
        const QPointF origin = host_.view.mapFromScene(QPointF(-kGridDotSpacing / 2, -kGridDotSpacing / 2));
        paintCanvasBackdrop(painter, rect,
                            {host_.session.appTheme(), sync_->theme(), sync_->background(), host_.zoom(), origin});
    };
    hooks.paintAbove = [this](QPainter& painter, double ratio) {
        const ResolvedTheme appTheme = host_.session.appTheme();
        paintEditingDecorations(painter, ratio, host_.view.viewportTransform(), context_->guides(),
                                context_->selectedFrames(), appChromeColors(appTheme).accent);
        if (context_->rubberBand()) paintRubberBand(painter, ratio, host_.view, *context_->rubberBand(), appTheme);
    };
    hooks.forEachItem = [this](const std::function<void(CanvasItem*)>& visit) {
        for (const auto& [key, item] : sync_->nodeItems()) visit(item);
        for (const auto& [id, item] : sync_->connectorItems()) visit(item);
        controls_->forEachItem(visit);
        // The connection preview belongs to neither the sync nor the controls, so it is visited
        // separately, and only while it is in this scene.
        CanvasItem* preview = handles_ ? handles_->preview() : nullptr;
        if (preview && preview->scene() == graphicsScene_) visit(preview);
    };
    hooks.gestureMoving = [this] { return dispatch_ && dispatch_->movesItemsEveryStep(); };
    layers_ = new LayerCache(view, sync_->nodeItems(), std::move(hooks));
    handles_ = std::make_unique<ConnectionHandlesController>(ConnectionHandlesController::Host{
        *graphicsScene_, *layers_, session, host_.pinned,
        [this](const std::string& id) { return context_->diagramEntry(id); },
        [this] { return dispatch_ ? dispatch_->handleDrag() : nullptr; }, host_.rebuild});
    context_ = std::make_unique<CanvasToolContext>(CanvasToolContext::Rooms{
        host_.store, session, *sync_, *layers_, *handles_, *view.viewport(), host_.shownDocument, host_.zoom,
        host_.rebuild, [this](const std::string& edgeId) { controls_->redraw(edgeId); }});
    controls_ = new ConnectorControls(
        {*graphicsScene_, *layers_, *sync_, context_->overlay(), session.selection(),
         [this] { return host_.session.appTheme(); }, [this] { return dispatch_ && dispatch_->connectorEdit(); },
         [this](Qt::CursorShape shape) { host_.view.viewport()->setCursor(shape); }},
        &view);
    // The decorations were handed to the scene sync before the handles and controls existed, and
    // get them only now.
    decorations_->attach(*handles_, *controls_);
    makeTools();
    chrome_ = std::make_unique<CanvasChrome>(view);
}

// Defined here, where the forward-declared types are complete, as unique_ptr needs the full type
// to delete what it holds.
CanvasRooms::~CanvasRooms() = default;

// Runs once from the constructor, after the context, controls and handles are made, since the
// dispatch keeps references to them.
void CanvasRooms::makeTools() {
    QGraphicsView& view = host_.view;
    LabelEditor::Host editorHost;
    editorHost.entry = [this](const std::string& id) { return sync_->indexedScene().entry(id); };
    // Answers with the entry only for a connector that has an item and is drawn. The label point
    // is written just on that path, so a caller must not read it after a null.
    editorHost.connector = [this](const std::string& id, QPointF& labelPoint) -> const ConnectorEntry* {
        const ConnectorItem* item = sync_->connectorItem(id);
        if (!item || !item->drawn()) return nullptr;
        for (const ConnectorEntry& entry : sync_->scene().connectors) {
            if (entry.id != id) continue;
            labelPoint = item->labelPoint();
            return &entry;
        }
        return nullptr;
    };
    editorHost.mapFromScene = [&view](QPointF point) { return QPointF(view.mapFromScene(point)); };
    editorHost.zoom = host_.zoom;
    editorHost.theme = [this] { return sync_->theme(); };
    editorHost.appTheme = [this] { return host_.session.appTheme(); };
    editorHost.refocus = [&view] { view.setFocus(Qt::OtherFocusReason); };
    labelEditor_ = new LabelEditor(*view.viewport(), host_.store, std::move(editorHost), &view);

    // Made before the dispatch, which takes a reference to it. The hint's handler uses dispatch_
    // and chrome_, so a hint may change only once the constructor has finished.
    connect_ = new ConnectTool(host_.store, &view);
    QObject::connect(connect_, &ConnectTool::hintChanged, &view, [this] {
        chrome_->connectChip().setText(connect_->hint());
        chrome_->placeConnectChip(host_.view.viewport()->geometry());
        // The chosen source shows at once, its line from where the pointer is.
        const QPoint pointer = host_.view.viewport()->mapFromGlobal(QCursor::pos());
        // Without a chosen source, the empty point clears the preview line and the highlight.
        dispatch_->followConnectPointer(connect_->source() ? std::optional(pointer) : std::nullopt);
    });

    dispatch_ = new CanvasToolDispatch({host_.store, host_.session, *sync_, *context_, *controls_, *handles_, *connect_,
                                        [&view](QPoint point) { return view.mapToScene(point); },
                                        [this](QPoint point) { return pickItem(point); }, host_.pinned, host_.rebuild},
                                       &view);
}

const NodeItem* CanvasRooms::nodeItem(const std::string& id) const {
    // The lookup is limited to diagram nodes, which is what the cast to NodeItem relies on. A null
    // result passes through the cast as null.
    return static_cast<const NodeItem*>(sync_->nodeItem(NodeEntryKind::DiagramNode, id));
}

const ConnectorItem* CanvasRooms::connectorItem(const std::string& id) const { return sync_->connectorItem(id); }

void CanvasRooms::editLabel(const std::string& nodeId) {
    // Does nothing while the view is pinned, for an internal id or for a node that is not drawn.
    // The editor opens on the shown document.
    if (!host_.pinned() && !isInternalId(nodeId) && nodeItem(nodeId)) labelEditor_->open(nodeId, host_.shownDocument());
}

CanvasItem* CanvasRooms::pickItem(QPoint viewportPoint) const {
    // The view lists items from the topmost down, so the first node or connector found is the one
    // on top. Items of other types are passed over and do not block what lies beneath them.
    for (QGraphicsItem* item : host_.view.items(viewportPoint)) {
        if (item->type() == kNodeItemType || item->type() == kConnectorItemType) return static_cast<CanvasItem*>(item);
    }
    return nullptr;
}

// Tries connection handles, then radius controls, then resize controls, the same order in which
// CanvasToolDispatch tries them on a press. Keep the two in step, or the pointer would promise
// another drag than the press starts.
void CanvasRooms::showControlCursor(QPointF scenePoint) {
    QWidget& viewport = *host_.view.viewport();
    if (handles_->hoveredHandle()) {
        viewport.setCursor(Qt::CrossCursor);
        return;
    }
    const IndexedScene scene = sync_->indexedScene();
    const std::vector<std::string>& selected = host_.session.selection().nodeIds();
    if (radiusControlAt(scene, selected, toPoint(scenePoint))) {
        viewport.setCursor(Qt::PointingHandCursor);
        return;
    }
    const auto control = resizeControlAt(scene, selected, toPoint(scenePoint));
    if (!control) {
        viewport.unsetCursor();
        return;
    }
    // Opposite corners and opposite sides share a shape: the top-left and bottom-right corners
    // both get the diagonal running down to the right.
    switch (control->second) {
        case ResizeControl::TopLeft:
        case ResizeControl::BottomRight: viewport.setCursor(Qt::SizeFDiagCursor); break;
        case ResizeControl::TopRight:
        case ResizeControl::BottomLeft: viewport.setCursor(Qt::SizeBDiagCursor); break;
        case ResizeControl::Left:
        case ResizeControl::Right: viewport.setCursor(Qt::SizeHorCursor); break;
        case ResizeControl::Top:
        case ResizeControl::Bottom: viewport.setCursor(Qt::SizeVerCursor); break;
    }
}

void CanvasRooms::connectModeChanged() {
    const bool on = host_.session.connectMode();
    connect_->modeChanged(on);
    // The drag is dropped without being finished or cancelled, so what it left on the screen is
    // cleared by the calls that follow. The handles are told whether there was a drag to forget.
    const bool handleDragEnded = dispatch_->dropHandleDrag();
    handles_->forgetPointer(handleDragEnded);
    dispatch_->followConnectPointer(std::nullopt);
    QWidget& viewport = *host_.view.viewport();
    if (on) {
        viewport.setCursor(Qt::CrossCursor);
    } else {
        viewport.unsetCursor();
    }
    chrome_->connectChip().setText(connect_->hint());
    chrome_->connectChip().setVisible(on);
    chrome_->placeConnectChip(viewport.geometry());
    // Comes last, so the handles are worked out again with the drag gone and the pointer
    // forgotten.
    handles_->refresh();
}

}  // namespace quillory
