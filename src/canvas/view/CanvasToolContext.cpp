/*
 * Passes the tools' requests on to the scene sync, the session, the handles and the layer cache,
 * and keeps the temporary shapes drawn over the canvas. Each change to such a shape repaints the
 * place it leaves and the place it takes, so the old one is erased without redrawing the whole
 * view.
 */
#include "canvas/view/CanvasToolContext.h"

#include <algorithm>

#include <QWidget>

#include "canvas/model/CanvasScene.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneSync.h"

namespace quillory {

CanvasToolContext::CanvasToolContext(Rooms rooms) : rooms_(std::move(rooms)) {}

const CanvasScene& CanvasToolContext::scene() const { return rooms_.sync.scene(); }

const CanvasNodeEntry* CanvasToolContext::diagramEntry(const std::string& id) const {
    const CanvasNodeEntry* entry = rooms_.sync.indexedScene().entry(id);
    // An entry counts only if it is a diagram node whose own id equals the one asked for;
    // otherwise the answer is null, as for an unknown id.
    return entry && kindOf(*entry) == NodeEntryKind::DiagramNode && entry->id == id ? entry : nullptr;
}

void CanvasToolContext::setDropTargetHighlight(std::optional<DropHighlight> highlight) {
    rooms_.handles.setDropTargetHighlight(std::move(highlight));
}

void CanvasToolContext::showConnectionPreview(std::optional<std::pair<Point, Point>> line, bool onHandle) {
    rooms_.handles.showPreview(std::move(line), onHandle);
}

void CanvasToolContext::handlesChanged() { rooms_.handles.refresh(); }

void CanvasToolContext::select(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    std::erase_if(nodeIds, [](const std::string& id) { return isInternalId(id); });
    rooms_.session.selection().set(std::move(nodeIds), std::move(edgeIds));
}

void CanvasToolContext::showRubberBand(std::optional<QRectF> band) {
    // The old band's place has to be marked before the member is overwritten, as its rectangle is
    // lost afterwards. An empty band just erases the old one.
    if (rubberBand_) rooms_.layers.repaintSceneRect(*rubberBand_);
    rubberBand_ = band;
    if (rubberBand_) rooms_.layers.repaintSceneRect(*rubberBand_);
}

void CanvasToolContext::showGuides(std::vector<GuideLine> guides) {
    if (guides.empty() && guides_.empty()) return;
    // A little wider than the line, for its antialiased edge at any zoom.
    auto repaint = [this](const std::vector<GuideLine>& lines) {
        for (const GuideLine& line : lines) {
            const QRectF box = QRectF(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y)).normalized();
            // The padding is four screen pixels in canvas units: 2 at zoom 2 and 8 at zoom 0.5. It
            // also gives a level or upright line, whose box has no height or width, an area to
            // repaint. The floor of 0.01 avoids a division by zero and caps the padding at 400.
            const double pad = 4 / std::max(zoom(), 0.01);
            rooms_.layers.repaintSceneRect(box.adjusted(-pad, -pad, pad, pad));
        }
    };
    repaint(guides_);
    guides_ = std::move(guides);
    repaint(guides_);
}

void CanvasToolContext::showSelectedFrames(std::vector<QRectF> frames) {
    // The frames are handed over after each sync, so unchanged ones return here without a repaint.
    if (frames == selectedFrames_) return;
    const double pad = 6 / std::max(zoom(), 0.01);
    for (const QRectF& frame : selectedFrames_) rooms_.layers.repaintSceneRect(frame.adjusted(-pad, -pad, pad, pad));
    selectedFrames_ = std::move(frames);
    for (const QRectF& frame : selectedFrames_) rooms_.layers.repaintSceneRect(frame.adjusted(-pad, -pad, pad, pad));
}

void CanvasToolContext::setPointerShape(std::optional<Qt::CursorShape> shape) {
    if (shape) {
        rooms_.viewport.setCursor(*shape);
    } else {
        rooms_.viewport.unsetCursor();
    }
}

}  // namespace quillory
