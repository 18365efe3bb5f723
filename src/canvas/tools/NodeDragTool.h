#pragma once

// Dragging the selected nodes: every selected node moves with the grabbed
// one, snapped to the grid, and one batch moves them all at the release.

#include <string>
#include <utility>
#include <vector>

#include "canvas/tools/CanvasTool.h"

namespace quillory {

class NodeDragTool : public CanvasTool {
public:
    // `nodes` are the dragged nodes with their stored positions.
    NodeDragTool(ToolContext& context, QPointF from, std::vector<std::pair<std::string, Point>> nodes);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;
    bool movesItemsEveryStep() const override { return true; }

private:
    ToolContext& context_;
    QPointF from_;
    std::vector<std::pair<std::string, Point>> nodes_;
    bool moved_ = false;
};

}  // namespace quillory
