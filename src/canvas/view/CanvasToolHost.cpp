// The canvas view as the tools' context: the presses that pick a tool, what
// the tools read and draw through, and the release that asks the tool under
// way for its batch and commits it.

#include <QFutureWatcher>

#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/ConnectorEditTool.h"
#include "canvas/tools/CornerRadiusTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/tools/NodeDragTool.h"
#include "canvas/tools/NodeResizeTool.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/LayerCache.h"
#include "store/FutureWatch.h"

namespace quillory {

void CanvasView::makeTools() {
    LabelEditor::Host editorHost;
    editorHost.entry = [this](const std::string& id) { return indexedScene().entry(id); };
    editorHost.mapFromScene = [this](QPointF point) { return QPointF(mapFromScene(point)); };
    editorHost.zoom = [this] { return zoom_; };
    editorHost.theme = [this] { return sync_->theme(); };
    editorHost.appTheme = [this] { return session_->appTheme(); };
    editorHost.refocus = [this] { setFocus(Qt::OtherFocusReason); };
    labelEditor_ = new LabelEditor(*viewport(), store_, std::move(editorHost), this);
    connect(labelEditor_, &LabelEditor::editFailed, this, &CanvasView::editFailed);

    connect_ = new ConnectTool(store_, this);
    connect(connect_, &ConnectTool::hintChanged, this, [this] {
        connectChip_->setText(connect_->hint());
        placeConnectChip();
    });
    connect(connect_, &ConnectTool::statusReported, this, &CanvasView::statusReported);
    connect(connect_, &ConnectTool::editFailed, this, &CanvasView::editFailed);
    connect(connect_, &ConnectTool::completed, this, &CanvasView::connectionToolCompleted);
}

bool CanvasView::pressNodeControl(QPoint point, QPointF scenePoint) {
    if (const auto control = radiusControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint))) {
        for (const auto& node : shownDocument().nodes) {
            if (node->id != control->first) continue;
            tool_ = std::make_unique<CornerRadiusTool>(toolContext(), *node, control->second, point);
            return true;
        }
    }
    if (const auto control = resizeControlAt(indexedScene(), selectedNodeIds(), toPoint(scenePoint))) {
        for (const auto& node : shownDocument().nodes) {
            if (node->id != control->first) continue;
            const NodeBox start{node->position, node->size};
            tool_ = std::make_unique<NodeResizeTool>(toolContext(), node->id, control->second, start, scenePoint);
            return true;
        }
    }
    return false;
}

void CanvasView::startNodeDrag(QPointF scenePoint) {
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
    if (handleDrag) handles_->afterDrag(mapToScene(viewportPoint));
    if (failure) {
        Q_EMIT editFailed(*failure);
        return;
    }
    if (!operations.empty()) commitDrawnGesture(std::move(operations));
}

void CanvasView::commitDrawnGesture(std::vector<Operation> operations) {
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::optional<QString> failure = failureOf(watcher->future());
        // A gesture begun meanwhile keeps drawing its own state.
        if (!gestureUnderWay()) {
            tools_->overlay().positions.clear();
            tools_->overlay().sizes.clear();
            tools_->overlay().radii.clear();
            controls_->clearWorkingState();
            rebuild();
        }
        if (failure) Q_EMIT editFailed(*failure);
    });
    watcher->setFuture(store_.commit(std::move(operations)));
}

void CanvasView::showControlCursor(QPointF scenePoint) {
    if (handles_->hoveredHandle()) {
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

// --- Editing a selected connector -------------------------------------------

const ConnectorEditTool* CanvasView::connectorEdit() const {
    return dynamic_cast<const ConnectorEditTool*>(tool_.get());
}

const std::optional<DropHighlight>& CanvasView::endDropTarget() const {
    static const std::optional<DropHighlight> none;
    const ConnectorEditTool* edit = connectorEdit();
    return edit ? edit->endDropTarget() : none;
}

bool CanvasView::pressConnectorControl(QPointF scenePoint) {
    auto found = controls_->controlAt(scenePoint);
    if (!found) return false;
    const auto& [edgeId, control] = *found;
    std::vector<Point> polyline;
    if (control.kind == ConnectorControlKind::SegmentBand) polyline = controls_->polyline(edgeId);
    auto edit = std::make_unique<ConnectorEditTool>(toolContext(), edgeId, control, toPoint(scenePoint), polyline);
    controls_->press(edgeId, edit->control());
    const bool madeBend = edit->madeBend();
    tool_ = std::move(edit);
    if (madeBend) {
        controls_->redraw(edgeId);
    } else {
        controls_->repaint(edgeId);
    }
    return true;
}

bool CanvasView::removeBendAt(QPointF scenePoint) {
    const auto found = controls_->controlAt(scenePoint);
    if (!found || found->second.kind != ConnectorControlKind::BendDot) return false;
    const std::string& edgeId = found->first;
    std::optional<std::vector<Point>> pending;
    if (const auto drawn = tools_->overlay().bends.find(edgeId); drawn != tools_->overlay().bends.end())
        pending = drawn->second;
    std::vector<Point> bends = removeBend(workingBends(toolContext(), edgeId), found->second.index);
    std::vector<Operation> operations =
        controlPointsOperations(bendsBaseline(toolContext(), edgeId, pending), edgeId, bends);
    controls_->clearHover();
    tools_->overlay().bends[edgeId] = std::move(bends);
    controls_->redraw(edgeId);
    if (operations.empty()) {
        restoreWorkingBends(toolContext(), edgeId, pending);
        return true;
    }
    commitDrawnGesture(std::move(operations));
    return true;
}

void CanvasView::drawConnector(ConnectorItem& item, bool created, const ConnectorEntry& entry,
                               const CanvasNodeEntry* source, const CanvasNodeEntry* target) {
    controls_->draw(item, created, entry, source, target);
}

void CanvasView::connectorsDrawn(const IndexedScene& scene) { controls_->connectorsDrawn(scene); }

// --- The tools' state -------------------------------------------------------

ToolContext& CanvasView::toolContext() { return *tools_; }

const std::optional<QRectF>& CanvasView::rubberBand() const { return tools_->rubberBand(); }

QPlainTextEdit* CanvasView::labelEditor() const { return labelEditor_->editor(); }

const std::string& CanvasView::labelEditorNodeId() const { return labelEditor_->nodeId(); }

const std::optional<DropTarget>& CanvasView::connectSource() const { return connect_->source(); }

}  // namespace quillory
