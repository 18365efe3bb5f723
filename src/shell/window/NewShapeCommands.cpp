/*
 * Turns palette clicks, palette drops and connectors let go into store commits that add a node.
 * The constructor does the wiring: a click or a drop ends in addShapeAt, a shape picked from the
 * popup in connectNewShape. Both take the new node's id from the operations before they commit,
 * then leave selectToName to onCommandFinished, so selecting and naming wait for the commit's
 * outcome.
 */
#include "shell/window/NewShapeCommands.h"

#include <exception>
#include <variant>
#include <vector>

#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "shell/model/QuickConnect.h"
#include "shell/model/ShapePlacement.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/QuickConnectMenu.h"
#include "shell/window/ShapePalette.h"

namespace quillory {

NewShapeCommands::NewShapeCommands(DocumentStore& store, EditorSession& session, CanvasView& canvas,
                                   ShapePalette& palette, QWidget* window)
    : QObject(window), store_(store), session_(session), canvas_(canvas) {
    quickConnect_ = new QuickConnectMenu(window);
    connect(&palette, &ShapePalette::shapeChosen, this, [this](const PaletteShape& shape) { addShape(shape); });
    connect(&palette, &ShapePalette::shapeDragged, this, [this](const PaletteShape& shape, QPoint globalPoint) {
        // Dropped on the canvas: the shape goes where it was let go.
        const QPoint point = canvas_.viewport()->mapFromGlobal(globalPoint);
        // The button reports a release anywhere on the screen, so one outside the viewport, or
        // over a hidden or pinned canvas, adds nothing. The test is in viewport coordinates, which
        // is why the point is mapped first.
        if (!canvas_.isVisible() || canvas_.pinned() || !canvas_.viewport()->rect().contains(point)) return;
        const QPointF dropped = canvas_.mapToScene(point);
        addShapeAt(shape, Point{dropped.x(), dropped.y()});
    });
    connect(
        &canvas_.rooms().tools(), &CanvasToolDispatch::connectorDroppedOnCanvas, quickConnect_,
        [this](const HandleRef& start, QPointF point, QPoint viewportPoint) {
            // The offer needs two points: the scene point says where the node belongs, the screen
            // point where the popup opens.
            quickConnect_->offer(start, Point{point.x(), point.y()}, canvas_.viewport()->mapToGlobal(viewportPoint));
        });
    // The line let go goes with the offer, chosen or not.
    connect(quickConnect_, &QMenu::aboutToHide, this,
            [this] { canvas_.rooms().handles().showPreview(std::nullopt, false); });
    connect(
        quickConnect_, &QuickConnectMenu::shapeChosen, this,
        [this](const HandleRef& start, Point drop, const PaletteShape& shape) { connectNewShape(start, drop, shape); });
}

void NewShapeCommands::addShape(const PaletteShape& shape) {
    Point centre = kDefaultCanvasCenter;
    // A hidden or empty viewport has no useful middle, so the default centre stands in.
    if (canvas_.isVisible() && !canvas_.viewport()->size().isEmpty()) {
        const QPointF middle = canvas_.visibleCanvasRect().center();
        centre = Point{middle.x(), middle.y()};
    }
    // Only this path looks for a clear place; a dropped shape goes straight to addShapeAt and may
    // cover others.
    addShapeAt(shape, clearShapeCentre(store_.document(), centre, shape.size));
}

void NewShapeCommands::addShapeAt(const PaletteShape& shape, Point centre) {
    session_.setConnectMode(false);
    const Operation operation = addShapeOperation(shape, centre);
    // std::get throws if the operation is not an AddNode. The id is copied because the callback
    // can run after this function has returned.
    const std::string id = std::get<op::AddNode>(operation.body).node.id;
    onCommandFinished(store_, store_.commit(std::vector<Operation>{operation}), this, [this, id] { selectToName(id); });
}

void NewShapeCommands::connectNewShape(const HandleRef& start, Point drop, const PaletteShape& shape) {
    std::vector<Operation> batch;
    try {
        batch = quickConnectOperations(store_.document(), start, drop, shape);
    } catch (const std::exception& error) {
        // A connection that cannot be built is reported in the status and commits nothing.
        store_.setStatus(error.what());
        return;
    }
    if (batch.empty()) return;
    // Must come before the next line, which moves the batch away.
    const std::string id = quickConnectNodeId(batch);
    onCommandFinished(store_, store_.commit(std::move(batch)), this, [this, id] { selectToName(id); });
}

void NewShapeCommands::selectToName(const std::string& nodeId) {
    session_.selection().set({nodeId}, {});
    canvas_.rooms().editLabel(nodeId);
}

}  // namespace quillory
