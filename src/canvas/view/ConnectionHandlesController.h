#pragma once

// The connection handles as the canvas shows them: the node and handle
// under the pointer, the drop-target highlight a dragged end or handle
// lights, which nodes' items draw handles and how, and the line a handle
// drag draws. The rule of which handles show is handleDisplay's; this keeps
// the pointer state it reads and redraws the nodes whose handles changed.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <QPointF>

#include "canvas/gestures/ConnectionHandles.h"
#include "canvas/gestures/ConnectorEndDrop.h"
#include "canvas/model/CanvasScene.h"
#include "canvas/model/SceneDiff.h"
#include "canvas/paint/DisplayList.h"
#include "session/EditorSession.h"

class QGraphicsScene;

namespace quillory {

class CanvasItem;
class HandleDragTool;
class LayerCache;

class ConnectionHandlesController {
public:
    // What the handles read of the view and draw through; every member must
    // outlive the controller.
    struct Host {
        QGraphicsScene& graphicsScene;
        LayerCache& layers;
        const EditorSession& session;
        // True while the view shows a pinned document, which takes no gestures.
        std::function<bool()> pinned;
        // The drawn diagram node entry with this id, or null.
        std::function<const CanvasNodeEntry*(const std::string&)> diagramEntry;
        // The handle drag under way, or null.
        std::function<const HandleDragTool*()> handleDrag;
        // Syncs the scene again, which asks markScene what changed.
        std::function<void()> rebuild;
    };
    explicit ConnectionHandlesController(Host host);

    // The node and handle under the pointer whose handles show.
    const std::optional<std::string>& hoveredNodeId() const { return hoveredNode_; }
    const std::optional<HandleSide>& hoveredHandle() const { return hoveredHandle_; }
    const std::optional<DropHighlight>& dropTargetHighlight() const { return dropHighlight_; }
    // Whether the node's handles are drawn, and how.
    HandleDisplay displayOf(const std::string& nodeId) const;

    // Marks the node entries whose handles look different from what their
    // items draw, and sets their `endpointDropHandle`.
    void markScene(CanvasScene& scene, SceneDiff& diff);
    // The handles a node's item draws.
    void decorateNode(DisplayList& list, const CanvasNodeEntry& entry) const;
    // Redraws the nodes whose handles changed, if any.
    void refresh();

    // Shows the node's four handles with `side` as the receiving one; nothing
    // clears it.
    void setDropTargetHighlight(std::optional<DropHighlight> highlight);
    // The shown handle under a canvas point: those of the hovered and the
    // selected nodes, and of the node under the pointer.
    std::optional<HandleRef> shownHandleAt(QPointF scenePoint) const;
    void updateHover(QPointF scenePoint);
    void clearHover();
    // A handle drag began at `handle`: it stays lit until the drag ends.
    void lightDragStart(const HandleRef& handle);
    // After a handle drag: the pointer's hover shows again.
    void afterDrag(QPointF scenePoint);
    // Connect mode switched: the pointer state is dropped, and with a handle
    // drag under way its line and highlight too.
    void forgetPointer(bool handleDragEnded);

    // The line a handle drag draws from its handle to the pointer; none
    // removes it.
    void showPreview(std::optional<std::pair<Point, Point>> line, bool onHandle);
    CanvasItem* preview() const { return preview_; }

private:
    // The pointer state the handles follow, as it is now.
    HandlePointerState pointerState() const;
    // How every node whose handles show should draw them.
    std::unordered_map<std::string, HandleDisplay> wantedHandles() const;
    std::optional<HandleRef> shownHandleAt(QPointF scenePoint, const CanvasItem* underPointer) const;
    // The topmost node item whose box holds a canvas point.
    const CanvasItem* nodeItemAt(QPointF scenePoint) const;

    Host host_;
    std::optional<std::string> hoveredNode_;
    std::optional<HandleSide> hoveredHandle_;
    std::optional<DropHighlight> dropHighlight_;
    std::unordered_map<std::string, HandleDisplay> drawnHandles_;
    ResolvedTheme drawnTheme_ = ResolvedTheme::Light;
    bool dropMarked_ = false;  // a node entry carries `endpointDropHandle`
    // Owned by the graphics scene once added.
    CanvasItem* preview_ = nullptr;
};

}  // namespace quillory
