/*
 * Holds the pointer state that connection handles depend on and redraws nodes when the handles it
 * calls for differ from those last drawn. A change of hover or highlight goes through `refresh`,
 * which asks the host for a rebuild only on a difference. The rebuild calls `markScene`, which
 * stores the new displays and adds the affected nodes to the diff, and `decorateNode` then draws
 * from what was stored, so marking has to come before decorating. The preview line of a handle
 * drag stays outside this cycle: it is an item of its own, changed directly.
 */
#include "canvas/view/ConnectionHandlesController.h"

#include <unordered_set>
#include <vector>

#include <QGraphicsScene>

#include "canvas/model/ThemePalette.h"
#include "canvas/paint/ConnectionHandleDrawing.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/LayerCache.h"

namespace quillory {

namespace {

// The line of a handle drag lies above every node.
constexpr double kHandlePreviewLayer = 1e6;

}  // namespace

ConnectionHandlesController::ConnectionHandlesController(Host host) : host_(std::move(host)) {}

// Put together afresh on each call, because connect mode and the aimed node belong to the session
// and the drag and can change without this class being told.
HandlePointerState ConnectionHandlesController::pointerState() const {
    const HandleDragTool* drag = host_.handleDrag();
    return {host_.session.connectMode(), hoveredNode_, hoveredHandle_, dropHighlight_,
            drag ? drag->aimed() : std::nullopt};
}

// The result holds only nodes whose handles show, so a missing id means no handles. `markScene`
// and `refresh` rely on that when they compare maps.
std::unordered_map<std::string, HandleDisplay> ConnectionHandlesController::wantedHandles() const {
    const HandlePointerState state = pointerState();
    std::unordered_map<std::string, HandleDisplay> wanted;
    // A rubber band may select every node: each is looked up once.
    for (const std::string& id : host_.session.selection().nodeIds()) {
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
    // These nodes can show handles without being selected.
    if (hoveredNode_) want(*hoveredNode_);
    if (dropHighlight_) want(dropHighlight_->nodeId);
    if (state.aimedNode) want(*state.aimedNode);
    return wanted;
}

// Answers from the last marking, not from the current pointer state, and gives a default display
// for a node without drawn handles.
HandleDisplay ConnectionHandlesController::displayOf(const std::string& nodeId) const {
    const auto found = drawnHandles_.find(nodeId);
    return found == drawnHandles_.end() ? HandleDisplay{} : found->second;
}

void ConnectionHandlesController::markScene(CanvasScene& scene, SceneDiff& diff) {
    std::unordered_map<std::string, HandleDisplay> wanted = wantedHandles();
    // The handles borrow the app's colours: another app theme redraws them.
    const bool recolour = host_.session.appTheme() != drawnTheme_;
    // With A and B drawn, and B unchanged and C wanted, A and C are changed. If the app theme
    // changed too, all three are.
    std::unordered_set<std::string> changed;
    for (const auto& [id, display] : wanted) {
        const auto drawn = drawnHandles_.find(id);
        if (recolour || drawn == drawnHandles_.end() || !(drawn->second == display)) changed.insert(id);
    }
    // Nodes that lose their handles must be redrawn as well, or their items would keep the old
    // ones.
    for (const auto& [id, display] : drawnHandles_) {
        if (!wanted.contains(id)) changed.insert(id);
    }
    // Stored only after both comparisons, which need the previous displays.
    drawnHandles_ = std::move(wanted);
    drawnTheme_ = host_.session.appTheme();
    // `dropMarked_` forces one more pass after the highlight is gone, so that the mark left on an
    // entry is cleared.
    if (changed.empty() && !dropHighlight_ && !dropMarked_) return;

    // Remembers which nodes the diff already lists, so that none is added twice. The indexes in
    // the diff must be valid for `scene.nodes`, as they are used unchecked.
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
        // Compared before the move below, which empties `mark` into the entry. Entries that are
        // not the drop target get no mark, which removes an old one.
        const bool remark = data->endpointDropHandle != mark;
        data->endpointDropHandle = std::move(mark);
        if ((remark || changed.contains(entry.id)) && !listed[i]) {
            diff.changedNodes.push_back(i);
            listed[i] = true;
        }
    }
}

void ConnectionHandlesController::decorateNode(DisplayList& list, const CanvasNodeEntry& entry) const {
    if (const auto handles = drawnHandles_.find(entry.id); handles != drawnHandles_.end()) {
        addConnectionHandles(list, entry.width, entry.height, handles->second,
                             appChromeColors(host_.session.appTheme()));
    }
}

// The rebuild is expected to reach `markScene`, which makes both comparisons equal again, so
// repeated calls without a change cost no further rebuild.
void ConnectionHandlesController::refresh() {
    if (wantedHandles() != drawnHandles_ || host_.session.appTheme() != drawnTheme_) host_.rebuild();
}

void ConnectionHandlesController::setDropTargetHighlight(std::optional<DropHighlight> highlight) {
    if (highlight == dropHighlight_) return;
    dropHighlight_ = std::move(highlight);
    refresh();
}

const CanvasItem* ConnectionHandlesController::nodeItemAt(QPointF scenePoint) const {
    // Nodes lie above every connector, so the topmost node under the point
    // is found from the items' boxes alone, without testing the connectors'
    // stroked shapes.
    for (const QGraphicsItem* item :
         host_.graphicsScene.items(scenePoint, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        // The cast below relies on this type check.
        if (item->type() != kNodeItemType || !item->isVisible()) continue;
        // The search above matches bounding boxes only. The shape, tested in the item's own
        // coordinates, decides, so a point in an empty corner of the box falls through to the next
        // item.
        if (item->shape().contains(item->mapFromScene(scenePoint))) return static_cast<const CanvasItem*>(item);
    }
    return nullptr;
}

// Checks the mode before looking up the item under the point, so that no search is made when
// handles take no gestures.
std::optional<HandleRef> ConnectionHandlesController::shownHandleAt(QPointF scenePoint) const {
    if (host_.session.connectMode() || host_.pinned()) return std::nullopt;
    return shownHandleAt(scenePoint, nodeItemAt(scenePoint));
}

std::optional<HandleRef> ConnectionHandlesController::shownHandleAt(QPointF scenePoint,
                                                                    const CanvasItem* underPointer) const {
    if (host_.session.connectMode() || host_.pinned()) return std::nullopt;
    const Point point{scenePoint.x(), scenePoint.y()};
    // Handles take the pointer only where they show: on the hovered and the
    // selected nodes, and on the node the pointer has just come onto.
    const std::vector<std::string>& selected = host_.session.selection().nodeIds();
    // The order decides which node wins where handles of several lie under the point: the hovered
    // one, then the selection from the latest to the earliest, then the node under the pointer. An
    // id may occur twice, which only repeats a test.
    std::vector<std::string> candidates;
    if (hoveredNode_) candidates.push_back(*hoveredNode_);
    candidates.insert(candidates.end(), selected.rbegin(), selected.rend());
    if (underPointer) candidates.push_back(underPointer->id());
    for (const std::string& id : candidates) {
        const CanvasNodeEntry* entry = host_.diagramEntry(id);
        // The selection can name nodes that are not drawn.
        if (!entry) continue;
        if (const auto side = handleAt(entry->position, {entry->width, entry->height}, point)) {
            return HandleRef{id, std::string(toString(*side))};
        }
    }
    return std::nullopt;
}

void ConnectionHandlesController::updateHover(QPointF scenePoint) {
    const CanvasItem* underPointer = nodeItemAt(scenePoint);
    std::optional<std::string> node;
    std::optional<HandleSide> side;
    // A handle wins over the node under the pointer, so its own node stays hovered even where
    // another node lies beneath. The item found above is passed on to avoid a second search.
    if (const auto handle = shownHandleAt(scenePoint, underPointer)) {
        node = handle->nodeId;
        side = parseHandleSide(handle->handle);
    } else if (underPointer && !isInternalId(underPointer->id())) {
        node = underPointer->id();
    }
    // Most pointer moves change neither value, and this skips working out the wanted handles for
    // them.
    if (node == hoveredNode_ && side == hoveredHandle_) return;
    hoveredNode_ = std::move(node);
    hoveredHandle_ = side;
    refresh();
}

void ConnectionHandlesController::clearHover() {
    if (!hoveredNode_ && !hoveredHandle_) return;
    hoveredNode_.reset();
    hoveredHandle_.reset();
    refresh();
}

void ConnectionHandlesController::lightDragStart(const HandleRef& handle) {
    hoveredNode_ = handle.nodeId;
    hoveredHandle_ = parseHandleSide(handle.handle);
    refresh();
}

// The lit handle is dropped first, so `updateHover` judges the pointer anew. It returns without
// redrawing if the node is the same and no handle is hit, hence the `refresh` that follows.
void ConnectionHandlesController::afterDrag(QPointF scenePoint) {
    hoveredHandle_.reset();
    updateHover(scenePoint);
    refresh();
}

// Unlike `clearHover` this does not refresh: the handles stay as drawn until the next refresh or
// rebuild. The preview line goes at once, and a drop highlight is kept unless a handle drag ended.
void ConnectionHandlesController::forgetPointer(bool handleDragEnded) {
    if (handleDragEnded) {
        showPreview(std::nullopt, false);
        dropHighlight_.reset();
    }
    hoveredNode_.reset();
    hoveredHandle_.reset();
}

void ConnectionHandlesController::showPreview(std::optional<std::pair<Point, Point>> line, bool onHandle) {
    if (!line) {
        if (!preview_) return;
        // The layer cache has to let go of the item before it is deleted. Deleting it also takes
        // it out of the graphics scene, and the null pointer lets the next line create a new one.
        host_.layers.dropItem(preview_);
        delete preview_;
        preview_ = nullptr;
        return;
    }
    if (!preview_) {
        // Created for the first line of a drag and reused for each later position until the line
        // is removed.
        preview_ = new CanvasItem("handle drag");
        preview_->setZValue(kHandlePreviewLayer);
        host_.graphicsScene.addItem(preview_);
    }
    // Drawn live while it follows the pointer.
    host_.layers.beginChange(preview_, false);
    preview_->setDisplayList(connectionPreviewDisplayList(QPointF(line->first.x, line->first.y),
                                                          QPointF(line->second.x, line->second.y),
                                                          appChromeColors(host_.session.appTheme()).accent, onHandle));
    host_.layers.endChange(preview_);
}

}  // namespace quillory
