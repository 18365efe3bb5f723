// The canvas view's handle drags and connect mode; the handles themselves
// are the ConnectionHandlesController's.

#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"

namespace quillory {

namespace {

// The connect-mode chip's box lies this far below the canvas's top.
constexpr int kConnectChipTop = 14;

}  // namespace

// --- Handles -------------------------------------------------------------------

void CanvasView::markScene(CanvasScene& scene, SceneDiff& diff) { handles_->markScene(scene, diff); }

void CanvasView::decorateNode(DisplayList& list, const CanvasNodeEntry& entry) { handles_->decorateNode(list, entry); }

// --- Handle drags ----------------------------------------------------------------

std::optional<HandleRef> CanvasView::handleDragStart() const {
    if (!handleDrag()) return std::nullopt;
    return handleDrag()->start();
}

bool CanvasView::beginHandleDrag(QPoint viewportPoint) {
    const std::optional<HandleRef> handle = handles_->shownHandleAt(mapToScene(viewportPoint));
    if (!handle) return false;
    const CanvasNodeEntry* entry = tools_->diagramEntry(handle->nodeId);
    const std::optional<HandleSide> side = parseHandleSide(handle->handle);
    if (!entry || !side) return false;
    const Point centre = handleCentre(entry->position, {entry->width, entry->height}, *side);
    tool_ = std::make_unique<HandleDragTool>(toolContext(), *handle, centre);
    // The handle the drag began at stays lit until it ends.
    handles_->lightDragStart(*handle);
    return true;
}

const HandleDragTool* CanvasView::handleDrag() const { return dynamic_cast<const HandleDragTool*>(tool_.get()); }

// --- Connect mode ---------------------------------------------------------------

void CanvasView::setConnectMode(bool on) { session_->setConnectMode(on); }

void CanvasView::onConnectModeChanged() {
    const bool on = session_->connectMode();
    connect_->modeChanged(on);
    const bool handleDragEnded = handleDrag() != nullptr;
    if (handleDragEnded) tool_.reset();
    handles_->forgetPointer(handleDragEnded);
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
    handles_->refresh();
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
