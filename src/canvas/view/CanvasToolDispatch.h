#pragma once

// The canvas's tool of the gesture under way. A press picks the tool (a
// connector control, a handle, a node's corner radius or resize control, a
// node drag or a rubber band), the moves feed it, the release asks it for
// its batch and commits it, and Escape cancels it, leaving the document as
// stored. Connect-mode clicks and double-clicks on bend dots land here too.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointF>

#include "canvas/gestures/NewConnector.h"
#include "canvas/model/DropTarget.h"
#include "canvas/tools/CanvasTool.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

namespace quillory {

class CanvasItem;
class CanvasToolContext;
class ConnectTool;
class ConnectionHandlesController;
class ConnectorControls;
class ConnectorEditTool;
class HandleDragTool;
class SceneSync;

class CanvasToolDispatch final : public QObject {
    Q_OBJECT

public:
    // Every member must outlive the dispatch.
    struct Rooms {
        DocumentStore& store;
        EditorSession& session;
        const SceneSync& sync;
        CanvasToolContext& context;
        ConnectorControls& controls;
        ConnectionHandlesController& handles;
        ConnectTool& connect;
        std::function<QPointF(QPoint)> mapToScene;
        // The node or connector item under a viewport point, topmost first.
        std::function<CanvasItem*(QPoint)> pickItem;
        std::function<bool()> pinned;
        // Syncs the scene again with the overlay's nodes.
        std::function<void()> rebuild;
    };
    CanvasToolDispatch(Rooms rooms, QObject* parent);
    ~CanvasToolDispatch() override;

    // A press on a control starts its tool: a selected connector's controls
    // first (they lie above every node, and so above the handle an end dot
    // sits on), then a shown handle, then a selected node's corner radius or
    // resize control. False when the press is on none.
    bool pressControl(QPoint viewportPoint);
    // Every selected node moves with the grabbed one, and so do the members
    // of every selected group.
    void startNodeDrag(QPointF scenePoint);
    // A press on a group frame's outline or label selects the group (or,
    // with `toggle`, adds it to the selection or takes it out) and, without
    // toggle, starts dragging its members. False when the press is on no
    // frame.
    bool pressGroupFrame(QPoint viewportPoint, bool toggle);
    void startRubberBand(QPointF scenePoint);

    // True while a tool runs; only then do move(), finish() and cancel() act.
    bool active() const { return tool_ != nullptr; }
    // A tool that edits the document is under way.
    bool gestureUnderWay() const { return tool_ && tool_->editsDocument(); }
    bool movesItemsEveryStep() const { return tool_ && tool_->movesItemsEveryStep(); }
    void move(QPoint viewportPoint);
    // The release of the tool's button: its batch is committed.
    void finish(QPoint viewportPoint);
    // Escape: what the tool drew goes and nothing is committed; the release
    // that follows finds no tool. `pointer` is where the pointer is now.
    void cancel(QPointF pointer);
    // Connect mode has switched: a handle drag under way ends without a
    // batch. True when one did.
    bool dropHandleDrag();

    // A double-click on a bend dot removes the bend; false elsewhere.
    bool removeBendAt(QPointF scenePoint);
    // One connect-mode click (or the second click of a double-click).
    void connectClick(QPoint viewportPoint);
    // Connect mode's preview: once a source is chosen, a line from it to
    // the pointer at `viewportPoint` and the source lit; none takes both
    // away (the pointer left, the source was dropped, the mode ended).
    void followConnectPointer(std::optional<QPoint> viewportPoint);

    // The handle drag or the connector edit under way, or null.
    const HandleDragTool* handleDrag() const;
    const ConnectorEditTool* connectorEdit() const;
    // The handle a handle drag under way began at.
    std::optional<HandleRef> handleDragStart() const;
    // While a connector end is dragged: the node and side it would attach to
    // if dropped now; none over empty canvas and when no end is dragged.
    const std::optional<DropHighlight>& endDropTarget() const;
    // The first point chosen in connect mode, if any.
    const std::optional<DropTarget>& connectSource() const;

Q_SIGNALS:
    // A gesture's commit was refused; the message is for the status line.
    void editFailed(const QString& message);
    // A handle drag from `start` was let go on empty canvas at
    // `canvasPoint`: nothing is made unless the node to go to is chosen.
    // Its line stays drawn until the handles' preview is taken away.
    void connectorDroppedOnCanvas(const quillory::HandleRef& start, QPointF canvasPoint, QPoint viewportPoint);

private:
    bool pressConnectorControl(QPointF scenePoint);
    bool beginHandleDrag(QPointF scenePoint);
    bool pressNodeControl(QPoint viewportPoint, QPointF scenePoint);
    // Commits a gesture's batch; what the gesture drew stays until the batch
    // has landed (or failed), so nothing jumps back while the store works.
    void commitDrawnGesture(std::vector<Operation> operations);

    Rooms rooms_;
    std::unique_ptr<CanvasTool> tool_;
};

}  // namespace quillory
