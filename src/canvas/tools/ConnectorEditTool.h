#pragma once

// Dragging a control of a selected connector: a bend dot (or an add-bend
// dot, which makes the bend and drags it on), a segment band, or an end
// dot. The working bends and a dragged end are drawn from the overlay; the
// release commits one batch for the bends or the end.

#include <optional>
#include <string>
#include <vector>

#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/tools/CanvasTool.h"

namespace quillory {

// The bends a connector is drawn with now: the overlay's, or the scene's.
std::vector<Point> workingBends(ToolContext& context, const std::string& edgeId);

// What a connector edit's batch is measured against: the stored document,
// with the connector's bends as `pending` when an earlier edit drew them
// and its batch has not landed yet. So a click on a bend just added
// commits nothing more, and a bend removed at once is not lost.
Document bendsBaseline(const ToolContext& context, const std::string& edgeId,
                       const std::optional<std::vector<Point>>& pending);

// Puts a connector's working bends back to `pending` (none: as stored) and
// draws it again.
void restoreWorkingBends(ToolContext& context, const std::string& edgeId,
                         const std::optional<std::vector<Point>>& pending);

class ConnectorEditTool : public CanvasTool {
public:
    // The press on `control` of connector `edgeId` at `pointer`; `polyline`
    // is the connector's drawn polyline, which a segment drag shifts. An
    // add-bend dot puts its bend into the overlay at once.
    ConnectorEditTool(ToolContext& context, std::string edgeId, const ConnectorControl& control, Point pointer,
                      const std::vector<Point>& polyline);

    void move(QPointF scenePoint, QPoint viewportPoint) override;
    std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) override;
    void cancel() override;

    const std::string& edgeId() const { return edgeId_; }
    // The control dragged: a pressed add-bend dot drags the bend it made.
    const ConnectorControl& control() const { return control_; }
    bool madeBend() const { return madeBend_; }
    // While an end is dragged: the node and side it would attach to if
    // dropped now.
    const std::optional<DropHighlight>& endDropTarget() const { return endDropTarget_; }

private:
    ConnectorEndName end() const;
    void leaveEndDot();

    ToolContext& context_;
    std::string edgeId_;
    ConnectorControl control_;
    std::optional<SegmentDrag> segment_;
    Point from_;
    Point last_;
    bool moved_ = false;
    bool madeBend_ = false;
    // The bends an earlier edit of this connector drew and has not seen
    // land yet: what this edit's batch is measured against.
    std::optional<std::vector<Point>> pendingBends_;
    std::optional<DropHighlight> endDropTarget_;
};

}  // namespace quillory
