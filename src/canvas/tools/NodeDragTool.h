#pragma once

// Dragging the selected nodes: every selected node moves with the grabbed
// one, snapped to the smart guides of the other nodes near their box or else
// to the grid, and one batch moves them all at the release.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/gestures/SmartGuides.h"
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
    // How the dragged box snaps after the pointer moved by `delta`.
    GuideSnap snapFor(Point delta) const;

    ToolContext& context_;
    QPointF from_;
    std::vector<std::pair<std::string, Point>> nodes_;
    std::vector<std::string> ids_;
    std::optional<GuideBox> box_;
    SnapTargets targets_;
    bool moved_ = false;
};

}  // namespace quillory
