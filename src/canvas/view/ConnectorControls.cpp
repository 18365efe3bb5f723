/*
 * Draws connectors into their items and keeps a separate item of handles for the selected ones.
 * draw merges the gesture overlay into a copy of the stored entry, fills the connector's item,
 * then hands the result to show, which makes, updates or drops the handles. repaint paints those
 * from the item's current controls and the one shared hover state, which hover and press set. The
 * layer cache can hold raw pointers to these items too, so each is dropped there before it is
 * deleted. connectorsDrawn comes after the scene's connectors and brings the handles in line with
 * the selection.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QGraphicsScene>
#include <QVariantAnimation>

#include "canvas/model/CanvasGrid.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneSync.h"
#include "session/SelectionModel.h"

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

bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// A dragged end is drawn as a free end at the pointer.
CanvasNodeEntry freeEndAt(Point point) {
    CanvasNodeEntry entry;
    entry.type = std::string(kFreeEndpointEntryType);
    // The one-unit box is centred on the pointer: a point at (100, 50) gives a box from (99.5,
    // 49.5) to (100.5, 50.5).
    entry.position = {point.x - 0.5, point.y - 0.5};
    entry.width = 1;
    entry.height = 1;
    entry.data = FreeEndpointEntryData{};
    return entry;
}

Qt::CursorShape controlCursor(const ConnectorControl& control) {
    switch (control.kind) {
        case ConnectorControlKind::SegmentBand:
            // A segment moves across its own direction, so a horizontal one gets the up-and-down
            // cursor.
            return control.band.orientation == SegmentOrientation::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor;
        case ConnectorControlKind::AddBendDot: return Qt::CrossCursor;
        case ConnectorControlKind::BendDot: return Qt::SizeAllCursor;
        case ConnectorControlKind::EndDot: return Qt::OpenHandCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace

ConnectorControls::ConnectorControls(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

// The order is that of a hash map, so it says nothing about stacking. A visitor must not add or
// drop controls, as that would change the map during the walk.
void ConnectorControls::forEachItem(const std::function<void(CanvasItem*)>& visit) const {
    for (const auto& [id, item] : controlItems_) visit(item);
}

void ConnectorControls::press(const std::string& edgeId, const ConnectorControl& control) {
    // The pressed control keeps its hover look; its tooltip hides.
    controlHover_ = ControlHover{edgeId, control, false};
    // A later hover over the same control leaves the hover state as it is, so the tooltip stays
    // away until that state is reset or another control is reached.
    if (tooltipFade_) tooltipFade_->stop();
}

std::vector<Point> ConnectorControls::polyline(const std::string& edgeId) const {
    const auto it = controlItems_.find(edgeId);
    return it == controlItems_.end() ? std::vector<Point>{} : it->second->polyline();
}

// The pointer is good only until show or connectorsDrawn drops the item, so look it up again after
// either has run.
const ConnectorControlsItem* ConnectorControls::item(const std::string& edgeId) const {
    const auto it = controlItems_.find(edgeId);
    return it == controlItems_.end() ? nullptr : it->second;
}

std::optional<ControlTooltip> ConnectorControls::tooltip() const {
    if (!controlHover_ || !controlHover_->tooltip || host_.editing()) return std::nullopt;
    const auto item = controlItems_.find(controlHover_->edgeId);
    if (item == controlItems_.end()) return std::nullopt;
    // Where the control is drawn now.
    for (const ConnectorControl& control : item->second->controls()) {
        // The remembered control may have an outdated position after a redraw. It serves only to
        // find its counterpart among the current ones, and the tooltip is placed by that; if it is
        // gone, there is no tooltip.
        if (sameControl(control, controlHover_->control)) return controlTooltip(control);
    }
    return std::nullopt;
}

void ConnectorControls::draw(ConnectorItem& item, bool created, const ConnectorEntry& stored,
                             const CanvasNodeEntry* source, const CanvasNodeEntry* target) {
    const auto bends = host_.overlay.bends.find(stored.id);
    const auto end = host_.overlay.ends.find(stored.id);
    std::optional<ConnectorEntry> working;
    // Declared out here because source or target may point to it until connectorDrawing has run.
    CanvasNodeEntry draggedEnd;
    // The entry is copied only when the overlay holds something for this connector; the stored one
    // is never changed.
    if (bends != host_.overlay.bends.end() || end != host_.overlay.ends.end()) {
        working = stored;
        if (bends != host_.overlay.bends.end()) working->data.controlPoints = bends->second;
        if (end != host_.overlay.ends.end()) {
            // The route was found for the end where it was.
            working->data.placed = {};
            draggedEnd = freeEndAt(end->second.point);
            (end->second.end == ConnectorEndName::Source ? source : target) = &draggedEnd;
        }
    }
    const ConnectorEntry& entry = working ? *working : stored;
    ConnectorDrawing drawing = connectorDrawing(entry, source, target, host_.sync.theme());
    if (entry.selected) addConnectorHalo(drawing, appChromeColors(host_.appTheme()).accent);
    // A straight horizontal route has a box of no height; with 10 added on each side it becomes 20
    // high and covers the hit band.
    const QRectF band = drawing.path.boundingRect().adjusted(-kHitBandHalf, -kHitBandHalf, kHitBandHalf, kHitBandHalf);
    // A box that is not finite is left out, because the layer cache skips the repaint of such a
    // box.
    if (drawing.drawn && finiteRect(band)) drawing.list.bounds = drawing.list.bounds.united(band);
    // The old place is marked for repaint from the item's box before the new display list replaces
    // it; endChange then marks the new place.
    host_.layers.beginChange(&item, created);
    item.setDisplayList(std::move(drawing.list));
    item.setRoute(drawing.drawn, std::move(drawing.path), std::move(drawing.route), drawing.labelBounds);
    item.setLabelPoint(QPointF(drawing.labelPoint.x, drawing.labelPoint.y));
    host_.layers.endChange(&item);
    // The list, path and route have been moved out of the drawing by now. show may read only what
    // is left, such as the drawn flag and the two ends.
    show(entry, drawing);
}

void ConnectorControls::redraw(const std::string& edgeId) {
    const auto item = host_.sync.connectorItems().find(edgeId);
    // An id without an item, or one no longer in the scene, is passed over silently, so callers
    // may hand in ids of connectors deleted meanwhile.
    if (item == host_.sync.connectorItems().end()) return;
    const auto entry = std::find_if(host_.sync.scene().connectors.begin(), host_.sync.scene().connectors.end(),
                                    [&](const ConnectorEntry& connector) { return connector.id == edgeId; });
    if (entry == host_.sync.scene().connectors.end()) return;
    const IndexedScene scene = host_.sync.indexedScene();
    draw(*item->second, false, *entry, scene.entry(entry->source), scene.entry(entry->target));
}

void ConnectorControls::show(const ConnectorEntry& entry, const ConnectorDrawing& drawing) {
    auto it = controlItems_.find(entry.id);
    // The limit counts the whole selection: with 50 connectors selected each drawn one keeps its
    // controls, with 51 each loses them when it is next drawn.
    if (!entry.selected || !drawing.drawn || host_.selection.edgeIds().size() > kMostConnectorControls) {
        if (it != controlItems_.end()) {
            // The cache reads the item's box here and forgets its pointer, so this has to come
            // before the delete.
            host_.layers.dropItem(it->second);
            delete it->second;
            controlItems_.erase(it);
        }
        if (controlHover_ && controlHover_->edgeId == entry.id) controlHover_.reset();
        return;
    }
    const bool created = it == controlItems_.end();
    if (created) {
        auto* item = new ConnectorControlsItem(entry.id);
        item->setZValue(kControlsLayer);
        // The scene takes ownership; the map only keeps a pointer for lookup. Deleting an item
        // also takes it out of the scene.
        host_.scene.addItem(item);
        it = controlItems_.emplace(entry.id, item).first;
    }
    const auto& bends = entry.data.controlPoints;
    const RouterPlacement& placed = entry.data.placed;
    // The controls are set before repaint, which builds its display list from them.
    it->second->setControls(
        connectorControls(drawing.sourceEnd, drawing.targetEnd, entry.data.lineType, bends, placed),
        segmentCandidates(drawing.sourceEnd, drawing.targetEnd, entry.data.lineType, bends, placed));
    repaint(entry.id, created);
}

void ConnectorControls::repaint(const std::string& edgeId, bool created) {
    const auto it = controlItems_.find(edgeId);
    if (it == controlItems_.end()) return;
    std::optional<ConnectorControl> hovered;
    std::optional<ControlTooltip> shownTooltip;
    if (controlHover_ && controlHover_->edgeId == edgeId) {
        hovered = controlHover_->control;
        // Worked out anew at each repaint, so the tooltip follows a control that moved and is left
        // out during an edit.
        shownTooltip = tooltip();
    }
    ConnectorControlsItem* item = it->second;
    host_.layers.beginChange(item, created);
    item->setDisplayList(connectorControlsDisplayList(item->controls(), hovered, shownTooltip, tooltipShown_,
                                                      appChromeColors(host_.appTheme())));
    host_.layers.endChange(item);
}

void ConnectorControls::connectorsDrawn(const IndexedScene& scene) {
    const bool shown = host_.selection.edgeIds().size() <= kMostConnectorControls;
    // Nothing to drop and nothing that could be shown: the common case ends here without building
    // a set.
    if (controlItems_.empty() && (!shown || host_.selection.edgeIds().empty())) return;
    const std::unordered_set<std::string_view> selected(host_.selection.edgeIds().begin(),
                                                        host_.selection.edgeIds().end());
    for (auto it = controlItems_.begin(); it != controlItems_.end();) {
        if (shown && host_.sync.connectorItems().contains(it->first) && selected.contains(it->first)) {
            ++it;
            continue;
        }
        // The hover is compared before the erase, which destroys the id that the iterator refers
        // to.
        if (controlHover_ && controlHover_->edgeId == it->first) controlHover_.reset();
        host_.layers.dropItem(it->second);
        delete it->second;
        it = controlItems_.erase(it);
    }
    if (!shown) return;
    std::unordered_set<std::string_view> missing;
    for (const std::string& id : host_.selection.edgeIds()) {
        const auto item = host_.sync.connectorItems().find(id);
        // Connectors without a drawn route are left out, since show would refuse them controls
        // anyway. When a selection shrinks from 60 to 40, the drawn ones among those 40 are
        // gathered here.
        if (item != host_.sync.connectorItems().end() && item->second->drawn() && !controlItems_.contains(id))
            missing.insert(id);
    }
    if (missing.empty()) return;
    for (const auto& entry : scene.scene.connectors) {
        if (!entry.selected || !missing.contains(entry.id)) continue;
        // The whole connector is drawn again because the controls need the ends that its drawing
        // works out. The lookup cannot fail: each missing id was just found in this map.
        draw(*host_.sync.connectorItems().at(entry.id), false, entry, scene.entry(entry.source),
             scene.entry(entry.target));
    }
}

std::optional<std::pair<std::string, ConnectorControl>> ConnectorControls::controlAt(QPointF scenePoint) const {
    if (controlItems_.empty()) return std::nullopt;
    const Point point{scenePoint.x(), scenePoint.y()};
    // The connector selected last lies on top.
    for (auto id = host_.selection.edgeIds().rbegin(); id != host_.selection.edgeIds().rend(); ++id) {
        const auto item = controlItems_.find(*id);
        if (item == controlItems_.end()) continue;
        if (auto control = quillory::connectorControlAt(item->second->controls(), point)) {
            return std::make_pair(*id, std::move(*control));
        }
    }
    return std::nullopt;
}

bool ConnectorControls::hover(std::optional<QPointF> scenePoint) {
    if (!controlHover_ && controlItems_.empty()) return false;
    std::optional<std::pair<std::string, ConnectorControl>> found;
    // Without a point, as when the pointer is nowhere over the canvas, nothing is found and an
    // earlier hover is cleared below.
    if (scenePoint) found = controlAt(*scenePoint);
    const bool same = found && controlHover_ && controlHover_->edgeId == found->first &&
                      sameControl(controlHover_->control, found->second);
    if (!same) {
        // A copy, because the reset below destroys the hovered id while its connector still has to
        // be repainted without the hover look.
        std::optional<std::string> before;
        if (controlHover_) before = controlHover_->edgeId;
        controlHover_.reset();
        if (found) controlHover_ = ControlHover{found->first, found->second, true};
        // Set to zero before the repaints, so a new tooltip does not flash at the strength the
        // last one had reached.
        tooltipShown_ = 0;
        if (before) repaint(*before);
        // Going from one dot to another on the same connector repaints its item once; going to
        // another connector repaints both.
        if (controlHover_ && controlHover_->edgeId != before) repaint(controlHover_->edgeId);
        if (tooltip()) {
            // The chip fades in while it rises into place.
            if (!tooltipFade_) {
                tooltipFade_ = new QVariantAnimation(this);
                tooltipFade_->setDuration(kTooltipFadeMs);
                tooltipFade_->setStartValue(0.0);
                tooltipFade_->setEndValue(1.0);
                connect(tooltipFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                    tooltipShown_ = value.toDouble();
                    // The animation may outlast the hover; it then goes on counting but repaints
                    // nothing.
                    if (controlHover_) repaint(controlHover_->edgeId);
                    // repaint only marks cells of the viewport; flushing here asks for their
                    // update in this step of the animation.
                    host_.layers.flush();
                });
            }
            // Starting a running animation does nothing, so it is stopped first to begin again
            // from zero.
            tooltipFade_->stop();
            tooltipFade_->start();
        }
    }
    if (!found) return false;
    // Set even when the control is unchanged. Over none, the cursor is left to the caller.
    host_.setCursor(controlCursor(found->second));
    return true;
}

void ConnectorControls::clearWorkingState() {
    if (host_.overlay.bends.empty() && host_.overlay.ends.empty()) return;
    std::vector<std::string> edgeIds;
    for (const auto& [id, bends] : host_.overlay.bends) edgeIds.push_back(id);
    for (const auto& [id, end] : host_.overlay.ends) edgeIds.push_back(id);
    // The ids are gathered and both maps emptied before the first redraw, because draw reads the
    // overlay and would otherwise show the working bends or end again. An id in both maps is drawn
    // twice, with the same result.
    host_.overlay.bends.clear();
    host_.overlay.ends.clear();
    for (const std::string& id : edgeIds) redraw(id);
}

}  // namespace quillory
