// The canvas view's connection handles: which nodes show them and how, the
// hover over them, the line a handle drag draws, and connect mode.

#include <unordered_set>

#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/LayerCache.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/paint/ConnectionHandleDrawing.h"

namespace quillory {

namespace {

// The line of a handle drag lies above every node.
constexpr double kHandlePreviewLayer = 1e6;
// The connect-mode chip's box lies this far below the canvas's top.
constexpr int kConnectChipTop = 14;

}  // namespace

// --- Handles ------------------------------------------------------------------

HandlePointerState CanvasView::handlePointerState() const {
    return {session_->connectMode(), hoveredNode_, hoveredHandle_, dropHighlight_,
            handleDrag() ? handleDrag()->aimed() : std::nullopt};
}

std::unordered_map<std::string, HandleDisplay> CanvasView::wantedHandles() const {
    const HandlePointerState state = handlePointerState();
    std::unordered_map<std::string, HandleDisplay> wanted;
    // A rubber band may select every node: each is looked up once.
    for (const std::string& id : session_->selection().nodeIds()) {
        const HandleDisplay display = handleDisplay(id, true, state);
        if (display.shown) wanted[id] = display;
    }
    const auto want = [&](const std::string& id) {
        if (wanted.contains(id)) {
            wanted[id] = handleDisplay(id, true, state);
            return;
        }
        const HandleDisplay display = handleDisplay(id, false, state);
        if (display.shown) wanted[id] = display;
    };
    if (hoveredNode_) want(*hoveredNode_);
    if (dropHighlight_) want(dropHighlight_->nodeId);
    if (handleDrag() && handleDrag()->aimed()) want(*handleDrag()->aimed());
    return wanted;
}

HandleDisplay CanvasView::handleDisplayOf(const std::string& nodeId) const {
    const auto found = drawnHandles_.find(nodeId);
    return found == drawnHandles_.end() ? HandleDisplay{} : found->second;
}

void CanvasView::markScene(CanvasScene& scene, SceneDiff& diff) {
    std::unordered_map<std::string, HandleDisplay> wanted = wantedHandles();
    // The handles borrow the app's colours: another app theme redraws them.
    const bool recolour = session_->appTheme() != drawnHandleTheme_;
    std::unordered_set<std::string> changed;
    for (const auto& [id, display] : wanted) {
        const auto drawn = drawnHandles_.find(id);
        if (recolour || drawn == drawnHandles_.end() || !(drawn->second == display)) changed.insert(id);
    }
    for (const auto& [id, display] : drawnHandles_) {
        if (!wanted.contains(id)) changed.insert(id);
    }
    drawnHandles_ = std::move(wanted);
    drawnHandleTheme_ = session_->appTheme();
    if (changed.empty() && !dropHighlight_ && !dropMarked_) return;

    std::vector<bool> listed(scene.nodes.size(), false);
    for (const std::size_t index : diff.changedNodes) listed[index] = true;
    dropMarked_ = false;
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        CanvasNodeEntry& entry = scene.nodes[i];
        auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (!data) continue;
        std::optional<std::string> mark;
        if (dropHighlight_ && dropHighlight_->nodeId == entry.id) mark = std::string(toString(dropHighlight_->side));
        dropMarked_ = dropMarked_ || mark.has_value();
        const bool remark = data->endpointDropHandle != mark;
        data->endpointDropHandle = std::move(mark);
        if ((remark || changed.contains(entry.id)) && !listed[i]) {
            diff.changedNodes.push_back(i);
            listed[i] = true;
        }
    }
}

void CanvasView::refreshHandles() {
    if (wantedHandles() != drawnHandles_ || session_->appTheme() != drawnHandleTheme_) rebuild();
}

void CanvasView::setDropTargetHighlight(std::optional<DropHighlight> highlight) {
    if (highlight == dropHighlight_) return;
    dropHighlight_ = std::move(highlight);
    refreshHandles();
}

const CanvasItem* CanvasView::nodeItemAt(QPointF scenePoint) const {
    // Nodes lie above every connector, so the topmost node under the point
    // is found from the items' boxes alone, without testing the connectors'
    // stroked shapes.
    for (const QGraphicsItem* item :
         graphicsScene_->items(scenePoint, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        if (item->type() != kNodeItemType || !item->isVisible()) continue;
        if (item->shape().contains(item->mapFromScene(scenePoint))) return static_cast<const CanvasItem*>(item);
    }
    return nullptr;
}

std::optional<HandleRef> CanvasView::shownHandleAt(QPoint viewportPoint) const {
    if (session_->connectMode() || pinned()) return std::nullopt;
    const QPointF scenePoint = mapToScene(viewportPoint);
    return shownHandleAt(scenePoint, nodeItemAt(scenePoint));
}

std::optional<HandleRef> CanvasView::shownHandleAt(QPointF scenePoint, const CanvasItem* underPointer) const {
    if (session_->connectMode() || pinned()) return std::nullopt;
    const Point point{scenePoint.x(), scenePoint.y()};
    // Handles take the pointer only where they show: on the hovered and the
    // selected nodes, and on the node the pointer has just come onto.
    std::vector<std::string> candidates;
    if (hoveredNode_) candidates.push_back(*hoveredNode_);
    candidates.insert(candidates.end(), session_->selection().nodeIds().rbegin(), session_->selection().nodeIds().rend());
    if (underPointer) candidates.push_back(underPointer->id());
    for (const std::string& id : candidates) {
        const CanvasNodeEntry* entry = diagramEntry(id);
        if (!entry) continue;
        if (const auto side = handleAt(entry->position, {entry->width, entry->height}, point)) {
            return HandleRef{id, std::string(toString(*side))};
        }
    }
    return std::nullopt;
}

void CanvasView::updateHover(QPoint viewportPoint) {
    const QPointF scenePoint = mapToScene(viewportPoint);
    const CanvasItem* underPointer = nodeItemAt(scenePoint);
    std::optional<std::string> node;
    std::optional<HandleSide> side;
    if (const auto handle = shownHandleAt(scenePoint, underPointer)) {
        node = handle->nodeId;
        side = parseHandleSide(handle->handle);
    } else if (underPointer && !isInternalId(underPointer->id())) {
        node = underPointer->id();
    }
    if (node == hoveredNode_ && side == hoveredHandle_) return;
    hoveredNode_ = std::move(node);
    hoveredHandle_ = side;
    refreshHandles();
}

void CanvasView::clearHover() {
    if (!hoveredNode_ && !hoveredHandle_) return;
    hoveredNode_.reset();
    hoveredHandle_.reset();
    refreshHandles();
}

void CanvasView::decorateNode(DisplayList& list, const CanvasNodeEntry& entry) {
    if (const auto handles = drawnHandles_.find(entry.id); handles != drawnHandles_.end()) {
        addConnectionHandles(list, entry.width, entry.height, handles->second, appChromeColors(session_->appTheme()));
    }
}

// --- Handle drags ----------------------------------------------------------------

std::optional<HandleRef> CanvasView::handleDragStart() const {
    if (!handleDrag()) return std::nullopt;
    return handleDrag()->start();
}

bool CanvasView::beginHandleDrag(QPoint viewportPoint) {
    const std::optional<HandleRef> handle = shownHandleAt(viewportPoint);
    if (!handle) return false;
    const CanvasNodeEntry* entry = diagramEntry(handle->nodeId);
    const std::optional<HandleSide> side = parseHandleSide(handle->handle);
    if (!entry || !side) return false;
    const Point centre = handleCentre(entry->position, {entry->width, entry->height}, *side);
    tool_ = std::make_unique<HandleDragTool>(toolContext(), *handle, centre);
    // The handle the drag began at stays lit until it ends.
    hoveredNode_ = handle->nodeId;
    hoveredHandle_ = side;
    refreshHandles();
    return true;
}

const HandleDragTool* CanvasView::handleDrag() const { return dynamic_cast<const HandleDragTool*>(tool_.get()); }

void CanvasView::showConnectionPreview(std::optional<std::pair<Point, Point>> line, bool onHandle) {
    if (!line) {
        if (!handlePreview_) return;
        layers_->dropItem(handlePreview_);
        delete handlePreview_;
        handlePreview_ = nullptr;
        return;
    }
    if (!handlePreview_) {
        handlePreview_ = new CanvasItem("handle drag");
        handlePreview_->setZValue(kHandlePreviewLayer);
        graphicsScene_->addItem(handlePreview_);
    }
    // Drawn live while it follows the pointer.
    layers_->beginChange(handlePreview_, false);
    handlePreview_->setDisplayList(connectionPreviewDisplayList(QPointF(line->first.x, line->first.y),
                                                                QPointF(line->second.x, line->second.y),
                                                                appChromeColors(session_->appTheme()).accent, onHandle));
    layers_->endChange(handlePreview_);
}

void CanvasView::afterHandleDrag(QPoint viewportPoint) {
    hoveredHandle_.reset();
    updateHover(viewportPoint);
    refreshHandles();
}

// --- Connect mode ---------------------------------------------------------------

void CanvasView::setConnectMode(bool on) { session_->setConnectMode(on); }

void CanvasView::onConnectModeChanged() {
    const bool on = session_->connectMode();
    connect_->modeChanged(on);
    if (handleDrag()) {
        tool_.reset();
        showConnectionPreview(std::nullopt, false);
        dropHighlight_.reset();
    }
    hoveredNode_.reset();
    hoveredHandle_.reset();
    panFrom_.reset();
    clickFrom_.reset();
    if (on) {
        viewport()->setCursor(Qt::CrossCursor);
    } else {
        viewport()->unsetCursor();
    }
    connectChip_->setText(connect_->hint());
    connectChip_->setVisible(on);
    placeConnectChip();
    refreshHandles();
}

void CanvasView::placeConnectChip() {
    const QRect area = viewport()->geometry();
    connectChip_->placeAt(area.center().x(), area.top() + kConnectChipTop);
}

void CanvasView::connectClick(QPoint viewportPoint) {
    if (pinned() || connect_->committing()) return;
    CanvasItem* item = pickItem(viewportPoint);
    // Clicks on connectors choose nothing.
    if (item && item->type() == kConnectorItemType) return;
    std::optional<std::string> nodeId;
    if (item) nodeId = item->id();
    connect_->click(shownDocument(), toPoint(mapToScene(viewportPoint)), nodeId);
}

}  // namespace quillory
