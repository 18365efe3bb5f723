#pragma once

// One pointer gesture on the canvas as an object of its own. The view makes
// the tool a press picks, feeds it the moves, asks it at the release for
// the one batch to commit, and on Escape cancels it: what it drew goes and
// the document is drawn as stored, with nothing committed. What a tool
// draws lives in the view's GestureOverlay, so it stays drawn after the
// release until the batch has landed.

#include <optional>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include "canvas/gestures/ConnectorEndDrop.h"
#include "canvas/gestures/GestureOverlay.h"
#include "canvas/gestures/SmartGuides.h"
#include "canvas/model/CanvasScene.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// What a tool reads and draws through: the view it runs in.
class ToolContext {
public:
    virtual ~ToolContext() = default;

    // The document shown, and the store's: batches are measured against
    // the stored one.
    virtual const Document& shownDocument() const = 0;
    virtual const Document& storedDocument() const = 0;
    // The scene drawn now; `entry` finds a diagram node's entry by id.
    virtual const CanvasScene& scene() const = 0;
    virtual const CanvasNodeEntry* diagramEntry(const std::string& id) const = 0;
    virtual double zoom() const = 0;

    virtual GestureOverlay& overlay() = 0;
    // Draws the document again with the overlay's nodes.
    virtual void redrawNodes() = 0;
    // Draws one connector again with the overlay's bends and dragged end.
    virtual void redrawConnector(const std::string& edgeId) = 0;
    // The node whose handles show with the receiving side lit, or none.
    virtual void setDropTargetHighlight(std::optional<DropHighlight> highlight) = 0;
    // The line a handle drag draws from a handle to the pointer, lit when
    // it ends on a handle; none takes it away.
    virtual void showConnectionPreview(std::optional<std::pair<Point, Point>> line, bool onHandle) = 0;
    // The node the pointer aims at during a handle drag shows its handles.
    virtual void handlesChanged() = 0;
    // Replaces the selection.
    virtual void select(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) = 0;
    // The rubber band drawn, in canvas units, or none.
    virtual void showRubberBand(std::optional<QRectF> band) = 0;
    // The smart guides a drag or resize snapped to, in canvas units; none
    // takes them away. An editing decoration: drawn on the screen only.
    virtual void showGuides(std::vector<GuideLine> guides) = 0;
    virtual void setPointerShape(std::optional<Qt::CursorShape> shape) = 0;

protected:
    ToolContext() = default;
    ToolContext(const ToolContext&) = default;
    ToolContext& operator=(const ToolContext&) = default;
};

class CanvasTool {
public:
    virtual ~CanvasTool() = default;

    // A move with the button held, in canvas and viewport units.
    virtual void move(QPointF scenePoint, QPoint viewportPoint) = 0;
    // The release: the batch to commit, empty for none. A tool that
    // commits nothing has taken back what it drew. May throw for a gesture
    // whose batch cannot be made; nothing is drawn then either.
    virtual std::vector<Operation> finish(QPointF scenePoint, QPoint viewportPoint) = 0;
    // Escape: what the tool drew goes, and nothing is committed.
    virtual void cancel() = 0;

    // False for a gesture that only selects: another gesture's batch may
    // land and clear the overlay meanwhile.
    virtual bool editsDocument() const { return true; }
    // True while the items it changes change again with every move, so
    // they stay drawn live.
    virtual bool movesItemsEveryStep() const { return false; }

protected:
    CanvasTool() = default;
    CanvasTool(const CanvasTool&) = default;
    CanvasTool& operator=(const CanvasTool&) = default;
};

}  // namespace quillory
