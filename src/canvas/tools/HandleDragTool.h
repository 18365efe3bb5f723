#pragma once

// Dragging from a connection handle: a line runs from the handle to the
// pointer, or to the handle a release would connect to, which lights up;
// the node under the pointer shows its handles. The release makes one
// connector, to that handle or to a free point.

#include <optional>
#include <string>

#include "canvas/gestures/NewConnector.h"
#include "canvas/tools/CanvasTool.h"

namespace quillory {

class HandleDragTool : public CanvasTool {
public:
    // `from` is the pressed handle's centre.
    HandleDragTool(ToolContext& context, HandleRef start, Point from);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;

    const HandleRef& start() const { return start_; }
    // The pressed handle's centre, where the line starts.
    Point from() const { return from_; }
    // The node under the pointer, which shows its handles to aim at.
    const std::optional<std::string>& aimed() const { return aimed_; }

private:
    // Takes the line and the lit handle away.
    void clear();

    ToolContext& context_;
    HandleRef start_;
    Point from_;
    std::optional<std::string> aimed_;
};

}  // namespace quillory
