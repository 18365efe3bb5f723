// The canvas view's tools: the label editor and the connect tool wired to
// the view, the tool dispatch, the pointer over a control, and the
// connector controls the scene sync draws through.

#include <QCursor>

#include "canvas/gestures/HitTest.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/ConnectorEditTool.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"

namespace quillory {

// Builds the label editor, then the connect tool, then the dispatch. The dispatch takes a
// reference to the connect tool, so connect_ has to exist first. The hint handler reads dispatch_
// when the signal arrives, so the connect tool must emit no hint before the end of this method.
void CanvasView::makeTools() {
    LabelEditor::Host editorHost;
    editorHost.entry = [this](const std::string& id) { return indexedScene().entry(id); };
    // Gives the entry and its label point for a connector that is drawn, and null otherwise;
    // labelPoint is written only when an entry is returned. The pointer leads into the scene's own
    // list and must not be kept past a change of that list.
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
    // The view maps to whole viewport pixels, so the point returned here is already rounded.
    editorHost.mapFromScene = [this](QPointF point) { return QPointF(mapFromScene(point)); };
    editorHost.zoom = [this] { return zoom_; };
    editorHost.theme = [this] { return sync_->theme(); };
    editorHost.appTheme = [this] { return session_->appTheme(); };
    editorHost.refocus = [this] { setFocus(Qt::OtherFocusReason); };
    labelEditor_ = new LabelEditor(*viewport(), store_, std::move(editorHost), this);
    connect(labelEditor_, &LabelEditor::editFailed, this, &CanvasView::editFailed);

    connect_ = new ConnectTool(store_, this);
    connect(connect_, &ConnectTool::hintChanged, this, [this] {
        chrome_->connectChip().setText(connect_->hint());
        chrome_->placeConnectChip(viewport()->geometry());
        // The chosen source shows at once, its line from where the pointer is.
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        // Without a source the empty optional takes the preview line away, so a dropped source
        // leaves nothing drawn.
        dispatch_->followConnectPointer(connect_->source() ? std::optional(pointer) : std::nullopt);
    });
    connect(connect_, &ConnectTool::statusReported, this, &CanvasView::statusReported);
    connect(connect_, &ConnectTool::editFailed, this, &CanvasView::editFailed);
    connect(connect_, &ConnectTool::completed, this, &CanvasView::connectionToolCompleted);

    // The braces fill CanvasToolDispatch::Rooms by position, so their order must follow the order
    // of its members.
    dispatch_ = new CanvasToolDispatch(
        {store_, *session_, *sync_, *tools_, *controls_, *handles_, *connect_,
         [this](QPoint point) { return mapToScene(point); }, [this](QPoint point) { return pickItem(point); },
         [this] { return pinned(); }, [this] { rebuild(); }},
        this);
    connect(dispatch_, &CanvasToolDispatch::editFailed, this, &CanvasView::editFailed);
    connect(dispatch_, &CanvasToolDispatch::connectorDroppedOnCanvas, this, &CanvasView::connectorDroppedOnCanvas);
}

void CanvasView::editLabel(const std::string& nodeId) {
    if (!pinned()) labelEditor_->open(nodeId, shownDocument());
}

// Asks for a handle first, then a corner radius control, then a resize control, and the first hit
// sets the cursor. A press looks for a handle before a node's controls too, so the cursor over an
// overlap must keep this order to announce what a press would start.
void CanvasView::showControlCursor(QPointF scenePoint) {
    if (handles_->hoveredHandle()) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    if (radiusControlAt(indexedScene(), session_->selection().nodeIds(), toPoint(scenePoint))) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    const auto control = resizeControlAt(indexedScene(), session_->selection().nodeIds(), toPoint(scenePoint));
    if (!control) {
        // Without this the cursor of the last control would stay on after the pointer has left it.
        viewport()->unsetCursor();
        return;
    }
    // Opposite corners share a cursor, since both resize along the same diagonal: top left to
    // bottom right is the F diagonal, top right to bottom left the B one.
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

// --- Editing a selected connector -------------------------------------------

// --- The tools' state -------------------------------------------------------

const std::optional<QRectF>& CanvasView::rubberBand() const { return tools_->rubberBand(); }

}  // namespace quillory
