#pragma once

// Dragging a corner radius button of a selected node: the radius follows
// the pointer's move in screen pixels, clamped, and one batch sets it at
// the release.

#include <string>

#include "canvas/gestures/CornerRadiusControls.h"
#include "canvas/tools/CanvasTool.h"

namespace quillory {

class CornerRadiusTool : public CanvasTool {
public:
    // Starts from the node's stored radius; `from` is the pressed viewport point.
    CornerRadiusTool(ToolContext& context, const DiagramNode& node, RadiusCorner corner, QPoint from);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;

private:
    ToolContext& context_;
    std::string id_;
    RadiusCorner corner_;
    NodeType type_;
    Size size_;
    double start_ = 0;
    QPoint from_;
    double radius_ = 0;
    bool drew_ = false;
};

}  // namespace quillory
