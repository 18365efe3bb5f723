#pragma once

// The canvas view's rooms, made and wired to each other in one place: the
// scene sync with its decorations, the layer cache, the connection handles,
// the connector controls, the tools' context and dispatch, the label
// editor, the connect tool and the chrome over the canvas. The view owns
// them through this and routes its events to them; the shell and the tests
// reach them through the view's rooms().

#include <functional>
#include <memory>
#include <string>

#include <QPoint>
#include <QPointF>

#include "document/Document.h"

class QGraphicsScene;
class QGraphicsView;

namespace quillory {

class CanvasChrome;
class CanvasItem;
class CanvasToolContext;
class CanvasToolDispatch;
class ConnectionHandlesController;
class ConnectorControls;
class ConnectorItem;
class ConnectTool;
class DocumentStore;
class EditorSession;
class LabelEditor;
class LayerCache;
class NodeItem;
class SceneDecorations;
class SceneSync;

class CanvasRooms {
public:
    // What the rooms ask of the view they serve; every member must outlive them.
    struct Host {
        QGraphicsView& view;
        DocumentStore& store;
        EditorSession& session;
        std::function<const Document&()> shownDocument;
        std::function<double()> zoom;
        std::function<bool()> pinned;
        // Syncs the scene again with what the tools draw.
        std::function<void()> rebuild;
    };
    // Makes the rooms as children of the host's view and gives it their scene.
    explicit CanvasRooms(Host host);
    ~CanvasRooms();
    CanvasRooms(const CanvasRooms&) = delete;
    CanvasRooms& operator=(const CanvasRooms&) = delete;

    // The drawn theme, background, items and render stamp.
    SceneSync& sceneSync() { return *sync_; }
    const SceneSync& sceneSync() const { return *sync_; }
    LayerCache& layers() const { return *layers_; }
    // What the tools read and draw through, with the overlay and the rubber band.
    CanvasToolContext& context() { return *context_; }
    const CanvasToolContext& context() const { return *context_; }
    // The tool of the gesture under way, and connect mode's chosen source.
    CanvasToolDispatch& tools() { return *dispatch_; }
    const CanvasToolDispatch& tools() const { return *dispatch_; }
    // The editing controls selected connectors show, and their tooltip.
    ConnectorControls& connectorControls() { return *controls_; }
    const ConnectorControls& connectorControls() const { return *controls_; }
    // The connection handles: hover, drop-target highlight, what each node draws.
    ConnectionHandlesController& handles() { return *handles_; }
    const ConnectionHandlesController& handles() const { return *handles_; }
    // The in-place label editor: its open text editor and the node it edits.
    LabelEditor& labelEditor() { return *labelEditor_; }
    const LabelEditor& labelEditor() const { return *labelEditor_; }
    ConnectTool& connectTool() { return *connect_; }
    // The mini-map, the zoom controls, the empty-state message and the connect chip.
    CanvasChrome& chrome() const { return *chrome_; }

    // Drawn items by entry id (for measuring and tests); null when not drawn.
    const NodeItem* nodeItem(const std::string& id) const;
    const ConnectorItem* connectorItem(const std::string& id) const;
    // Opens the label editor on a drawn node, as a double-click on it does.
    void editLabel(const std::string& nodeId);
    // The node or connector item under a viewport point, topmost first.
    CanvasItem* pickItem(QPoint viewportPoint) const;
    // The pointer over a control tells what dragging it does.
    void showControlCursor(QPointF scenePoint);
    // Connect mode switched: the connect tool, a handle drag, the pointer
    // and the chip follow it.
    void connectModeChanged();

private:
    void makeTools();

    Host host_;
    QGraphicsScene* graphicsScene_ = nullptr;
    // Destroyed in reverse: the chrome and the handles go before the
    // context and the scene sync they read.
    std::unique_ptr<SceneDecorations> decorations_;
    std::unique_ptr<SceneSync> sync_;
    LayerCache* layers_ = nullptr;
    std::unique_ptr<CanvasToolContext> context_;
    ConnectorControls* controls_ = nullptr;
    LabelEditor* labelEditor_ = nullptr;
    CanvasToolDispatch* dispatch_ = nullptr;
    std::unique_ptr<ConnectionHandlesController> handles_;
    ConnectTool* connect_ = nullptr;
    std::unique_ptr<CanvasChrome> chrome_;
};

}  // namespace quillory
