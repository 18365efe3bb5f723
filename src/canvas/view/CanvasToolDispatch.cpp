/*
 * Turns presses on the canvas into tools and carries the one in tool_ through its moves to its
 * finish or cancel. A press method tests what lies under the point and, on a hit, makes the
 * matching tool. Finishing takes the tool out of tool_, asks it for operations and commits them to
 * the store, while the overlay keeps the result drawn until the commit lands. Connect mode works
 * by clicks instead and goes to the connect tool, with its preview drawn through the context.
 */
#include "canvas/view/CanvasToolDispatch.h"

#include <algorithm>

#include <QFutureWatcher>

#include "canvas/gestures/ConnectionHandles.h"
#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/gestures/HitTest.h"
#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/ConnectorEditTool.h"
#include "canvas/tools/CornerRadiusTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/tools/NodeDragTool.h"
#include "canvas/tools/NodeResizeTool.h"
#include "canvas/tools/RubberBandTool.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/GroupFramePick.h"
#include "canvas/view/SceneSync.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

Point toPoint(QPointF point) { return {point.x(), point.y()}; }

}  // namespace

CanvasToolDispatch::CanvasToolDispatch(Rooms rooms, QObject* parent) : QObject(parent), rooms_(std::move(rooms)) {}

CanvasToolDispatch::~CanvasToolDispatch() = default;

// The order settles which control wins where several overlap: a connector's control, then a
// connection handle, then a node's radius or resize control. Evaluation stops at the first that
// takes the press, so at most one tool is made.
bool CanvasToolDispatch::pressControl(QPoint viewportPoint) {
    const QPointF scenePoint = rooms_.mapToScene(viewportPoint);
    return pressConnectorControl(scenePoint) || beginHandleDrag(scenePoint) ||
           pressNodeControl(viewportPoint, scenePoint);
}

bool CanvasToolDispatch::pressNodeControl(QPoint point, QPointF scenePoint) {
    const IndexedScene scene = rooms_.sync.indexedScene();
    const std::vector<std::string>& selected = rooms_.session.selection().nodeIds();
    const Document& document = rooms_.context.shownDocument();
    // If the control's node is not in the shown document, the search falls through to the resize
    // controls rather than ending the press.
    if (const auto control = radiusControlAt(scene, selected, toPoint(scenePoint))) {
        for (const auto& node : document.nodes) {
            if (node->id != control->first) continue;
            tool_ = std::make_unique<CornerRadiusTool>(rooms_.context, *node, control->second, point);
            return true;
        }
    }
    if (const auto control = resizeControlAt(scene, selected, toPoint(scenePoint))) {
        for (const auto& node : document.nodes) {
            if (node->id != control->first) continue;
            // The position and size at the press are kept as the box the resize starts from.
            const NodeBox start{node->position, node->size};
            tool_ = std::make_unique<NodeResizeTool>(rooms_.context, node->id, control->second, start, scenePoint);
            return true;
        }
    }
    return false;
}

// Drags the selected nodes together with the members of selected groups. With a and b selected,
// and a group holding b and c, the list becomes a, b, c, so b is not moved twice. Ids without a
// node in the shown document are left out.
void CanvasToolDispatch::startNodeDrag(QPointF scenePoint) {
    const SelectionModel& selection = rooms_.session.selection();
    std::vector<std::string> ids = selection.nodeIds();
    const Document& document = rooms_.context.shownDocument();
    for (const auto& group : document.groups) {
        if (!selection.containsGroup(group->id)) continue;
        for (const std::string& member : group->nodeIds) {
            if (std::find(ids.begin(), ids.end(), member) == ids.end()) ids.push_back(member);
        }
    }
    std::vector<std::pair<std::string, Point>> nodes;
    for (const std::string& id : ids) {
        for (const auto& node : document.nodes) {
            if (node->id != id) continue;
            nodes.emplace_back(id, node->position);
            break;
        }
    }
    tool_ = std::make_unique<NodeDragTool>(rooms_.context, scenePoint, std::move(nodes));
}

bool CanvasToolDispatch::pressGroupFrame(QPoint viewportPoint, bool toggle) {
    const QPointF scenePoint = rooms_.mapToScene(viewportPoint);
    const std::optional<std::string> group = groupFrameUnder(rooms_.sync.scene(), scenePoint, rooms_.context.zoom());
    if (!group) return false;
    SelectionModel& selection = rooms_.session.selection();
    // Toggling changes only the group's place in the selection, keeping nodes and edges, and
    // starts no drag. It still returns true, as the press has been used.
    if (toggle) {
        std::vector<std::string> groups = selection.groupIds();
        if (selection.containsGroup(*group)) {
            std::erase(groups, *group);
        } else {
            groups.push_back(*group);
        }
        selection.set(selection.nodeIds(), selection.edgeIds(), std::move(groups));
        return true;
    }
    // A group already selected keeps the whole selection, so everything selected drags along;
    // otherwise the group becomes the only thing selected. This has to come before
    // startNodeDrag(), which reads the selection.
    if (!selection.containsGroup(*group)) selection.set({}, {}, {*group});
    startNodeDrag(scenePoint);
    return true;
}

void CanvasToolDispatch::startRubberBand(QPointF scenePoint) {
    const SelectionModel& selection = rooms_.session.selection();
    // The tool gets the nodes and edges selected at the press; group ids are not handed to it.
    tool_ = std::make_unique<RubberBandTool>(rooms_.context, scenePoint, selection.nodeIds(), selection.edgeIds());
}

void CanvasToolDispatch::move(QPoint viewportPoint) {
    if (tool_) tool_->move(rooms_.mapToScene(viewportPoint), viewportPoint);
}

void CanvasToolDispatch::finish(QPoint viewportPoint) {
    if (!tool_) return;
    // The gesture has ended before its last move and its batch are worked
    // out, as a gesture begun meanwhile would see it.
    const std::unique_ptr<CanvasTool> tool = std::move(tool_);
    // Points into the tool that the local owner above keeps until the function returns, so it
    // stays valid for the uses below.
    const auto* handleDrag = dynamic_cast<const HandleDragTool*>(tool.get());
    std::vector<Operation> operations;
    std::optional<QString> failure;
    // An exception becomes a message instead of leaving the function, so the handles are still
    // told that their drag has ended before the failure is reported.
    try {
        operations = tool->finish(rooms_.mapToScene(viewportPoint), viewportPoint);
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (handleDrag) rooms_.handles.afterDrag(rooms_.mapToScene(viewportPoint));
    if (failure) {
        Q_EMIT editFailed(*failure);
        return;
    }
    if (!operations.empty()) {
        commitDrawnGesture(std::move(operations));
        return;
    }
    // With nothing to commit, the gesture is over, except for a connector dragged from a handle
    // and let go over empty canvas. Emptiness is judged by the stored document.
    const QPointF scenePoint = rooms_.mapToScene(viewportPoint);
    if (handleDrag && dropsOnEmptyCanvas(rooms_.context.storedDocument(), toPoint(scenePoint))) {
        // The line stays where it was let go while the node to make there
        // is chosen; whoever offers the choice takes it away.
        rooms_.context.showConnectionPreview(std::pair{handleDrag->from(), toPoint(scenePoint)}, false);
        Q_EMIT connectorDroppedOnCanvas(handleDrag->start(), scenePoint, viewportPoint);
    }
}

// The pointer is in scene coordinates and is used only after a handle drag, for the handles to
// pick up from there.
void CanvasToolDispatch::cancel(QPointF pointer) {
    if (!tool_) return;
    const std::unique_ptr<CanvasTool> tool = std::move(tool_);
    tool->cancel();
    if (dynamic_cast<const HandleDragTool*>(tool.get())) rooms_.handles.afterDrag(pointer);
}

// Discards the tool without calling its finish or cancel, so the caller has to clear the preview
// and the handles' state, as CanvasRooms::connectModeChanged() does. Other tools are left alone,
// and the result says whether a drag was dropped.
bool CanvasToolDispatch::dropHandleDrag() {
    if (!handleDrag()) return false;
    tool_.reset();
    return true;
}

// Commits in the background and leaves the overlay in place meanwhile, so the nodes do not jump
// back to their stored places before the change lands. Success and failure both clear it, so after
// a failed commit the canvas shows the document's state again.
void CanvasToolDispatch::commitDrawnGesture(std::vector<Operation> operations) {
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::optional<QString> failure = failureOf(watcher->future());
        // A gesture begun meanwhile keeps drawing its own state.
        if (!gestureUnderWay()) {
            GestureOverlay& overlay = rooms_.context.overlay();
            overlay.positions.clear();
            overlay.sizes.clear();
            overlay.radii.clear();
            rooms_.controls.clearWorkingState();
            rooms_.rebuild();
        }
        if (failure) Q_EMIT editFailed(*failure);
    });
    // Set only after the handler is connected, so a commit that is already done is not missed.
    watcher->setFuture(rooms_.store.commit(std::move(operations)));
}

// --- Editing a selected connector -------------------------------------------

const ConnectorEditTool* CanvasToolDispatch::connectorEdit() const {
    return dynamic_cast<const ConnectorEditTool*>(tool_.get());
}

bool CanvasToolDispatch::pressConnectorControl(QPointF scenePoint) {
    ConnectorControls& controls = rooms_.controls;
    auto found = controls.controlAt(scenePoint);
    if (!found) return false;
    const auto& [edgeId, control] = *found;
    std::vector<Point> polyline;
    // Only a press on a segment's band needs the drawn line; for other controls the tool gets an
    // empty polyline.
    if (control.kind == ConnectorControlKind::SegmentBand) polyline = controls.polyline(edgeId);
    auto edit = std::make_unique<ConnectorEditTool>(rooms_.context, edgeId, control, toPoint(scenePoint), polyline);
    // Takes the control from the tool, not the one that was hit, because making the tool can add a
    // bend.
    controls.press(edgeId, edit->control());
    // Read before the tool is moved into tool_, which leaves edit empty. A new bend changes the
    // connector and needs a redraw, while a plain press only needs a repaint.
    const bool madeBend = edit->madeBend();
    tool_ = std::move(edit);
    if (madeBend) {
        controls.redraw(edgeId);
    } else {
        controls.repaint(edgeId);
    }
    return true;
}

// Removes the bend under the point at once, without a tool. The result says whether a bend dot was
// there, so it is true even when there turns out to be nothing to commit.
bool CanvasToolDispatch::removeBendAt(QPointF scenePoint) {
    ConnectorControls& controls = rooms_.controls;
    ToolContext& context = rooms_.context;
    const auto found = controls.controlAt(scenePoint);
    if (!found || found->second.kind != ConnectorControlKind::BendDot) return false;
    const std::string& edgeId = found->first;
    GestureOverlay& overlay = context.overlay();
    std::optional<std::vector<Point>> pending;
    // Bends already in the overlay are saved before they are overwritten. They feed the baseline
    // for the operations and are put back if no operation results; no value means that the overlay
    // had none.
    if (const auto drawn = overlay.bends.find(edgeId); drawn != overlay.bends.end()) pending = drawn->second;
    std::vector<Point> bends = removeBend(workingBends(context, edgeId), found->second.index);
    // Has to be worked out before the overlay takes the new list, as the move below empties bends.
    std::vector<Operation> operations = controlPointsOperations(bendsBaseline(context, edgeId, pending), edgeId, bends);
    controls.clearHover();
    overlay.bends[edgeId] = std::move(bends);
    controls.redraw(edgeId);
    if (operations.empty()) {
        restoreWorkingBends(context, edgeId, pending);
        return true;
    }
    commitDrawnGesture(std::move(operations));
    return true;
}

// --- Handle drags and connect mode ---------------------------------------------

const HandleDragTool* CanvasToolDispatch::handleDrag() const {
    return dynamic_cast<const HandleDragTool*>(tool_.get());
}

std::optional<HandleRef> CanvasToolDispatch::handleDragStart() const {
    if (!handleDrag()) return std::nullopt;
    return handleDrag()->start();
}

const std::optional<DropHighlight>& CanvasToolDispatch::endDropTarget() const {
    // Gives the returned reference something lasting to refer to when no connector is being
    // edited. Otherwise it refers into the current tool, so it must not be kept past the gesture.
    static const std::optional<DropHighlight> none;
    const ConnectorEditTool* edit = connectorEdit();
    return edit ? edit->endDropTarget() : none;
}

const std::optional<DropTarget>& CanvasToolDispatch::connectSource() const { return rooms_.connect.source(); }

// Fails if no shown handle is under the point, its node is not a drawn diagram node or its side
// cannot be parsed, and the press then goes on to the node's own controls. The drag starts from
// the handle's centre, not from the exact point pressed.
bool CanvasToolDispatch::beginHandleDrag(QPointF scenePoint) {
    const std::optional<HandleRef> handle = rooms_.handles.shownHandleAt(scenePoint);
    if (!handle) return false;
    const CanvasNodeEntry* entry = rooms_.context.diagramEntry(handle->nodeId);
    const std::optional<HandleSide> side = parseHandleSide(handle->handle);
    if (!entry || !side) return false;
    const Point centre = handleCentre(entry->position, {entry->width, entry->height}, *side);
    tool_ = std::make_unique<HandleDragTool>(rooms_.context, *handle, centre);
    // The handle the drag began at stays lit until it ends.
    rooms_.handles.lightDragStart(*handle);
    return true;
}

void CanvasToolDispatch::connectClick(QPoint viewportPoint) {
    // A click while the last connection is still being committed is ignored, as is one on a pinned
    // view.
    if (rooms_.pinned() || rooms_.connect.committing()) return;
    CanvasItem* item = rooms_.pickItem(viewportPoint);
    // Clicks on connectors choose nothing.
    if (item && item->type() == kConnectorItemType) return;
    std::optional<std::string> nodeId;
    if (item) nodeId = item->id();
    // A click on empty canvas is passed on too, with no node id, and the connect tool decides what
    // it means.
    rooms_.connect.click(rooms_.context.shownDocument(), toPoint(rooms_.mapToScene(viewportPoint)), nodeId);
}

// Sets both the line and the highlight on every call. Without a point, outside connect mode or on
// a pinned view both are cleared, so passing no point is the way to take the preview away.
void CanvasToolDispatch::followConnectPointer(std::optional<QPoint> viewportPoint) {
    std::optional<ConnectPreview> preview;
    if (viewportPoint && rooms_.session.connectMode() && !rooms_.pinned()) {
        preview = connectPreview(rooms_.context.shownDocument(), rooms_.connect.source(),
                                 toPoint(rooms_.mapToScene(*viewportPoint)));
    }
    rooms_.context.showConnectionPreview(preview ? std::optional(std::pair{preview->from, preview->to}) : std::nullopt,
                                         false);
    rooms_.context.setDropTargetHighlight(preview ? preview->source : std::nullopt);
}

}  // namespace quillory
