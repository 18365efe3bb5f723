// Editing a selected connector on the canvas: its controls, the hover and
// tooltip over them, and the five gestures they start (add, move and remove
// a bend, drag a segment, drag an end). A gesture draws its working state
// live and commits one batch on release; nothing for a press that changes
// nothing.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QGraphicsScene>
#include <QVariantAnimation>

#include "canvas/view/CanvasMiniMap.h"
#include "canvas/model/CanvasGrid.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/LayerCache.h"
#include "canvas/tools/ConnectorEditTool.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

namespace {

// Above every node, whatever its parent depth.
constexpr double kControlsLayer = 1e6;
constexpr int kTooltipFadeMs = 100;
// Controls are shown while at most this many connectors are selected. A
// selection rectangle over a large diagram takes thousands of them, and
// making and dropping an item of controls for each costs seconds per move.
constexpr std::size_t kMostConnectorControls = 50;
// Half the connector's invisible hit band, which belongs to its item's box.
constexpr double kHitBandHalf = 10;

// False as soon as one of the four numbers is NaN or infinite; drawConnector() then leaves the hit
// band out of the item's bounds.
bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// A dragged end is drawn as a free end at the pointer.
CanvasNodeEntry freeEndAt(Point point) {
    // The entry is a 1 × 1 box centred on the point: a pointer at (100, 40) gives the position
    // (99.5, 39.5).
    CanvasNodeEntry entry;
    entry.type = std::string(kFreeEndpointEntryType);
    entry.position = {point.x - 0.5, point.y - 0.5};
    entry.width = 1;
    entry.height = 1;
    entry.data = FreeEndpointEntryData{};
    return entry;
}

// A horizontal segment gets the vertical resize cursor and any other band the horizontal one: the
// arrows point across the segment.
Qt::CursorShape controlCursor(const ConnectorControl& control) {
    switch (control.kind) {
        case ConnectorControlKind::SegmentBand:
            return control.band.orientation == SegmentOrientation::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor;
        case ConnectorControlKind::AddBendDot: return Qt::CrossCursor;
        case ConnectorControlKind::BendDot: return Qt::SizeAllCursor;
        case ConnectorControlKind::EndDot: return Qt::OpenHandCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace

// Null when the connector has no controls on the canvas. The item is deleted once its controls go,
// so don't keep the pointer across a redraw.
const ConnectorControlsItem* CanvasView::connectorControlsItem(const std::string& edgeId) const {
    const auto it = controlItems_.find(edgeId);
    return it == controlItems_.end() ? nullptr : it->second;
}

std::optional<ControlTooltip> CanvasView::connectorTooltip() const {
    // A running connector edit hides the tooltip, whatever the hover says.
    if (!controlHover_ || !controlHover_->tooltip || connectorEdit()) return std::nullopt;
    const auto item = controlItems_.find(controlHover_->edgeId);
    if (item == controlItems_.end()) return std::nullopt;
    // Where the control is drawn now.
    for (const ConnectorControl& control : item->second->controls()) {
        if (sameControl(control, controlHover_->control)) return controlTooltip(control);
    }
    // The hovered control is no longer among those drawn, for instance after its connector was
    // redrawn with other bends.
    return std::nullopt;
}

// Draws `stored`, or a working copy of it while overlay_ holds bends or a dragged end for its id.
// The stored entry is not changed, so clearing the overlay and redrawing brings the stored look
// back. The controls are built from the same entry and follow the gesture.
void CanvasView::drawConnector(ConnectorItem& item, bool created, const ConnectorEntry& stored,
                               const CanvasNodeEntry* source, const CanvasNodeEntry* target) {
    const auto bends = overlay_.bends.find(stored.id);
    const auto end = overlay_.ends.find(stored.id);
    std::optional<ConnectorEntry> working;
    // Declared out here because `source` or `target` may point at it until connectorDrawing() has
    // run.
    CanvasNodeEntry draggedEnd;
    if (bends != overlay_.bends.end() || end != overlay_.ends.end()) {
        working = stored;
        if (bends != overlay_.bends.end()) working->data.controlPoints = bends->second;
        if (end != overlay_.ends.end()) {
            draggedEnd = freeEndAt(end->second.point);
            (end->second.end == ConnectorEndName::Source ? source : target) = &draggedEnd;
        }
    }
    const ConnectorEntry& entry = working ? *working : stored;
    ConnectorDrawing drawing = connectorDrawing(entry, source, target, sync_->theme());
    if (entry.selected) addConnectorHalo(drawing, appChromeColors(session_->appTheme()).accent);
    // The item's shape() is a band 20 units wide along the route, and Qt needs a shape to lie
    // within the bounding rectangle. Growing the path's box by 10 on each side makes room for it.
    // kHitBandHalf must stay half of kConnectorHitWidth.
    const QRectF band = drawing.path.boundingRect().adjusted(-kHitBandHalf, -kHitBandHalf, kHitBandHalf, kHitBandHalf);
    if (drawing.drawn && finiteRect(band)) drawing.list.bounds = drawing.list.bounds.united(band);
    layers_->beginChange(&item, created);
    item.setDisplayList(std::move(drawing.list));
    item.setRoute(drawing.drawn, std::move(drawing.path), std::move(drawing.route), drawing.labelBounds);
    layers_->endChange(&item);
    // The list, path and route have been moved out of `drawing` by now. The call reads its drawn
    // flag and its two ends, which were not moved; reading the path there would find it emptied.
    showConnectorControls(entry, drawing);
}

// Redraws one connector from the scene as it stands, overlay included. An id without an item or an
// entry is passed over. The entry is found by a linear search, so this suits single connectors
// rather than whole selections.
void CanvasView::redrawConnector(const std::string& edgeId) {
    const auto item = sync_->connectorItems().find(edgeId);
    if (item == sync_->connectorItems().end()) return;
    const auto entry = std::find_if(sync_->scene().connectors.begin(), sync_->scene().connectors.end(),
                                    [&](const ConnectorEntry& connector) { return connector.id == edgeId; });
    if (entry == sync_->scene().connectors.end()) return;
    const IndexedScene scene = indexedScene();
    drawConnector(*item->second, false, *entry, scene.entry(entry->source), scene.entry(entry->target));
}

// Brings one connector's controls in line with its drawing: makes, updates or removes them. They
// need a selected entry, a drawn route and a selection of at most 50 connectors; a 51st makes this
// remove them instead.
void CanvasView::showConnectorControls(const ConnectorEntry& entry, const ConnectorDrawing& drawing) {
    auto it = controlItems_.find(entry.id);
    if (!entry.selected || !drawing.drawn || session_->selection().edgeIds().size() > kMostConnectorControls) {
        if (it != controlItems_.end()) {
            // The layers let go of the item before it is deleted, or they would be left with a
            // dangling pointer.
            layers_->dropItem(it->second);
            delete it->second;
            controlItems_.erase(it);
        }
        // A hover must not outlive the controls it refers to.
        if (controlHover_ && controlHover_->edgeId == entry.id) controlHover_.reset();
        return;
    }
    const bool created = it == controlItems_.end();
    if (created) {
        auto* item = new ConnectorControlsItem(entry.id);
        item->setZValue(kControlsLayer);
        graphicsScene_->addItem(item);
        it = controlItems_.emplace(entry.id, item).first;
    }
    // `entry` may be the working copy, so these are the bends of a gesture under way, not
    // necessarily the stored ones.
    const auto& bends = entry.data.controlPoints;
    it->second->setControls(connectorControls(drawing.sourceEnd, drawing.targetEnd, entry.data.lineType, bends),
                            segmentCandidates(drawing.sourceEnd, drawing.targetEnd, entry.data.lineType, bends));
    repaintConnectorControls(entry.id, created);
}

// Rebuilds the display list from the controls the item already holds, so a change of hover or a
// tooltip fade step needs no new routing. `created` is passed on to the layers and is true just
// for an item made a moment ago.
void CanvasView::repaintConnectorControls(const std::string& edgeId, bool created) {
    const auto it = controlItems_.find(edgeId);
    if (it == controlItems_.end()) return;
    std::optional<ConnectorControl> hovered;
    std::optional<ControlTooltip> tooltip;
    if (controlHover_ && controlHover_->edgeId == edgeId) {
        hovered = controlHover_->control;
        tooltip = connectorTooltip();
    }
    ConnectorControlsItem* item = it->second;
    layers_->beginChange(item, created);
    item->setDisplayList(
        connectorControlsDisplayList(item->controls(), hovered, tooltip, tooltipShown_, appChromeColors(session_->appTheme())));
    layers_->endChange(item);
}

// Matches the control items to the selection after a drawing pass. The first loop removes those
// whose connector is deselected or gone, or all of them when more than 50 are selected; the rest
// finds selected connectors still without controls and draws them.
void CanvasView::connectorsDrawn(const IndexedScene& scene) {
    const bool shown = session_->selection().edgeIds().size() <= kMostConnectorControls;
    if (controlItems_.empty() && (!shown || session_->selection().edgeIds().empty())) return;
    // These views point into the session's own id strings, so the selection must not change while
    // this runs.
    const std::unordered_set<std::string_view> selected(session_->selection().edgeIds().begin(), session_->selection().edgeIds().end());
    for (auto it = controlItems_.begin(); it != controlItems_.end();) {
        if (shown && sync_->connectorItems().contains(it->first) && selected.contains(it->first)) {
            ++it;
            continue;
        }
        // The hover is compared before the erase, which destroys the key that it->first refers to.
        if (controlHover_ && controlHover_->edgeId == it->first) controlHover_.reset();
        layers_->dropItem(it->second);
        delete it->second;
        it = controlItems_.erase(it);
    }
    if (!shown) return;
    // Ids are gathered first so that one pass over the scene's connectors serves them all; calling
    // redrawConnector() for 50 ids would search the list 50 times.
    std::unordered_set<std::string_view> missing;
    for (const std::string& id : session_->selection().edgeIds()) {
        const auto item = sync_->connectorItems().find(id);
        if (item != sync_->connectorItems().end() && item->second->drawn() && !controlItems_.contains(id)) missing.insert(id);
    }
    if (missing.empty()) return;
    for (const auto& entry : scene.scene.connectors) {
        if (!entry.selected || !missing.contains(entry.id)) continue;
        drawConnector(*sync_->connectorItems().at(entry.id), false, entry, scene.entry(entry.source),
                      scene.entry(entry.target));
    }
}

std::optional<std::pair<std::string, ConnectorControl>> CanvasView::connectorControlAt(QPointF scenePoint) const {
    if (controlItems_.empty()) return std::nullopt;
    const Point point{scenePoint.x(), scenePoint.y()};
    // The connector selected last lies on top.
    for (auto id = session_->selection().edgeIds().rbegin(); id != session_->selection().edgeIds().rend(); ++id) {
        const auto item = controlItems_.find(*id);
        if (item == controlItems_.end()) continue;
        // The qualifier is needed: inside the class the plain name finds this member, not the free
        // function.
        if (auto control = quillory::connectorControlAt(item->second->controls(), point)) {
            return std::make_pair(*id, std::move(*control));
        }
    }
    return std::nullopt;
}

const ConnectorEditTool* CanvasView::connectorEdit() const {
    return dynamic_cast<const ConnectorEditTool*>(tool_.get());
}

const std::optional<DropHighlight>& CanvasView::endDropTarget() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::optional<DropHighlight> none;
    const ConnectorEditTool* edit = connectorEdit();
    return edit ? edit->endDropTarget() : none;
}

// Starts an edit on the control under the point and returns true, or returns false and changes
// nothing when there is none.
bool CanvasView::pressConnectorControl(QPointF scenePoint) {
    auto found = connectorControlAt(scenePoint);
    if (!found) return false;
    const auto& [edgeId, control] = *found;
    std::vector<Point> polyline;
    // Only a segment drag is given the polyline its bands lie on; other controls start with an
    // empty one.
    if (control.kind == ConnectorControlKind::SegmentBand) polyline = controlItems_.at(edgeId)->polyline();
    auto edit = std::make_unique<ConnectorEditTool>(toolContext(), edgeId, control, toPoint(scenePoint), polyline);
    // The pressed control keeps its hover look; its tooltip hides.
    controlHover_ = ControlHover{edgeId, edit->control(), false};
    if (tooltipFade_) tooltipFade_->stop();
    // Read before the move below, which leaves `edit` null.
    const bool madeBend = edit->madeBend();
    tool_ = std::move(edit);
    // A bend made by the press changes the route, so the whole connector is redrawn; otherwise its
    // controls suffice. Both come after tool_ is set, because connectorTooltip() looks there for a
    // running edit.
    if (madeBend) {
        redrawConnector(edgeId);
    } else {
        repaintConnectorControls(edgeId);
    }
    return true;
}

// Returns true when a bend dot lay under the point, even if removing it left nothing to commit;
// false means nothing was touched.
bool CanvasView::removeBendAt(QPointF scenePoint) {
    const auto found = connectorControlAt(scenePoint);
    if (!found || found->second.kind != ConnectorControlKind::BendDot) return false;
    const std::string& edgeId = found->first;
    std::optional<std::vector<Point>> pending;
    // Bends already in the overlay are copied before they are overwritten below: they go into the
    // baseline for the operations and are what gets restored if there are none.
    if (const auto drawn = overlay_.bends.find(edgeId); drawn != overlay_.bends.end()) pending = drawn->second;
    std::vector<Point> bends = removeBend(workingBends(toolContext(), edgeId), found->second.index);
    std::vector<Operation> operations = controlPointsOperations(bendsBaseline(toolContext(), edgeId, pending), edgeId, bends);
    // The hover named a dot by its place among the bends, and that dot is going.
    controlHover_.reset();
    // The result is put in the overlay and drawn before the commit, so the canvas shows it at
    // once.
    overlay_.bends[edgeId] = std::move(bends);
    redrawConnector(edgeId);
    if (operations.empty()) {
        restoreWorkingBends(toolContext(), edgeId, pending);
        return true;
    }
    commitDrawnGesture(std::move(operations));
    return true;
}

// Moves the hover to the control under the point, or clears it for no point, and returns whether a
// control was found. Without one the cursor is left as it is.
bool CanvasView::hoverConnectorControl(std::optional<QPointF> scenePoint) {
    if (!controlHover_ && controlItems_.empty()) return false;
    std::optional<std::pair<std::string, ConnectorControl>> found;
    if (scenePoint) found = connectorControlAt(*scenePoint);
    // Moves within one control count as the same hover, so they neither repaint nor restart the
    // fade.
    const bool same = found && controlHover_ && controlHover_->edgeId == found->first &&
                      sameControl(controlHover_->control, found->second);
    if (!same) {
        std::optional<std::string> before;
        if (controlHover_) before = controlHover_->edgeId;
        controlHover_.reset();
        if (found) controlHover_ = ControlHover{found->first, found->second, true};
        tooltipShown_ = 0;
        // The hover was replaced first, so this repaint takes the look off the old control. When
        // both controls belong to one connector it also draws the new one, and the next line skips
        // a second repaint.
        if (before) repaintConnectorControls(*before);
        if (controlHover_ && controlHover_->edgeId != before) repaintConnectorControls(controlHover_->edgeId);
        if (connectorTooltip()) {
            // The chip fades in while it rises into place.
            if (!tooltipFade_) {
                // Made on first use, then kept and restarted; the view is its parent and deletes
                // it.
                tooltipFade_ = new QVariantAnimation(this);
                tooltipFade_->setDuration(kTooltipFadeMs);
                tooltipFade_->setStartValue(0.0);
                tooltipFade_->setEndValue(1.0);
                connect(tooltipFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                    tooltipShown_ = value.toDouble();
                    if (controlHover_) repaintConnectorControls(controlHover_->edgeId);
                    // These repaints come from the animation's timer, so the layers are flushed
                    // here at each step.
                    layers_->flush();
                });
            }
            // start() does nothing on a running animation, so it is stopped first and the new
            // tooltip fades in from 0.
            tooltipFade_->stop();
            tooltipFade_->start();
        }
    }
    if (!found) return false;
    viewport()->setCursor(controlCursor(found->second));
    return true;
}

void CanvasView::clearConnectorWorkingState() {
    if (overlay_.bends.empty() && overlay_.ends.empty()) return;
    std::vector<std::string> edgeIds;
    for (const auto& [id, bends] : overlay_.bends) edgeIds.push_back(id);
    for (const auto& [id, end] : overlay_.ends) edgeIds.push_back(id);
    // The ids were copied out because drawConnector() reads the overlay: it has to be empty before
    // the redraws, or they would show the working state again.
    overlay_.bends.clear();
    overlay_.ends.clear();
    for (const std::string& id : edgeIds) redrawConnector(id);
}

}  // namespace quillory
