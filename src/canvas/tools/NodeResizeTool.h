#pragma once

// Resizing a selected node by a side or corner control: the box follows
// the snapped pointer, its dragged sides snap to the smart guides of the
// other nodes, and one batch resizes (and for the left and top
// controls moves) the node at the release.

#include <string>

#include "canvas/gestures/NodeResize.h"
#include "canvas/tools/CanvasTool.h"

namespace quillory {

class NodeResizeTool : public CanvasTool {
public:
    // `start` is the node's stored box, `from` the pressed point.
    NodeResizeTool(ToolContext& context, std::string id, ResizeControl control, NodeBox start, QPointF from);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;

private:
    ToolContext& context_;
    std::string id_;
    ResizeControl control_;
    NodeBox start_;
    QPointF from_;
    NodeBox box_;
    SnapTargets targets_;
    bool drew_ = false;
};

}  // namespace quillory
