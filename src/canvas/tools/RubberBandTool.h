#pragma once

// Shift-dragging over empty canvas: a band from the press selects the nodes
// wholly inside it while it moves, and once let go also the connectors
// attached to them. Escape puts the selection back as it was.

#include <string>
#include <vector>

#include "canvas/tools/CanvasTool.h"

namespace quillory {

class RubberBandTool : public CanvasTool {
public:
    // `selectedNodes` and `selectedEdges` are the selection at the press.
    RubberBandTool(ToolContext& context, QPointF from, std::vector<std::string> selectedNodes,
                   std::vector<std::string> selectedEdges);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;
    bool editsDocument() const override { return false; }

private:
    void select(QPointF scenePoint, bool finished);

    ToolContext& context_;
    QPointF from_;
    std::vector<std::string> nodesBefore_;
    std::vector<std::string> edgesBefore_;
};

}  // namespace quillory
