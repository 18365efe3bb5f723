/*
 * Implements the graphics items that paint prepared display lists. A new list moves its item and
 * sets its bounds, while the node and connector items add a hit shape of their own for the
 * pointer. A connector derives its hit shape and path text from its route on demand and keeps them
 * until setRoute() brings another.
 */
#include "canvas/view/CanvasItems.h"

#include <QPainter>
#include <QPainterPathStroker>

#include "canvas/paint/PaintedArea.h"

namespace quillory {

namespace {

constexpr double kConnectorHitWidth = 20;

}  // namespace

CanvasItem::CanvasItem(std::string id) : id_(std::move(id)) {}

void CanvasItem::setDisplayList(DisplayList list) {
    // Must come before list_ changes: Qt uses the old bounds to repaint the area being left and to
    // keep the scene's index right.
    prepareGeometryChange();
    list_ = std::move(list);
    setPos(list_.origin);
    update();
}

QRectF CanvasItem::boundingRect() const { return list_.bounds; }

std::vector<QRectF> CanvasItem::paintedSceneBoxes() const {
    std::vector<QRectF> boxes = paintedBoxes(list_);
    const QTransform toScene = sceneTransform();
    // Under a rotation mapRect() gives the upright box around the turned one, so the result still
    // covers the paint but may be larger.
    for (QRectF& box : boxes) box = toScene.mapRect(box);
    return boxes;
}

void CanvasItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    paintDisplayList(*painter, list_);
}

NodeItem::NodeItem(std::string id) : CanvasItem(std::move(id)) {}

void NodeItem::setHitBox(const QRectF& box) {
    if (hitBox_ == box) return;
    prepareGeometryChange();
    hitBox_ = box;
}

QPainterPath NodeItem::shape() const {
    QPainterPath path;
    // Until a hit box is set, the whole bounding rectangle takes the pointer.
    path.addRect(hitBox_.value_or(boundingRect()));
    return path;
}

GroupFrameItem::GroupFrameItem(std::string id) : CanvasItem(std::move(id)) {
    // With no accepted buttons, presses go on to the items beneath.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

AnchorItem::AnchorItem(std::string id) : CanvasItem(std::move(id)) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

ConnectorItem::ConnectorItem(std::string id) : CanvasItem(std::move(id)) {}

ConnectorControlsItem::ConnectorControlsItem(std::string edgeId) : CanvasItem(std::move(edgeId)) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void ConnectorItem::setRoute(bool drawn, QPainterPath path, ConnectorPath commands, std::optional<QRectF> labelBounds) {
    prepareGeometryChange();
    drawn_ = drawn;
    route_ = std::move(path);
    commands_ = std::move(commands);
    pathText_.reset();
    labelBounds_ = labelBounds;
    // Both cached values come from the old route; keeping this one would leave the pointer hitting
    // where the line used to be.
    hitShape_.reset();
    setVisible(drawn_);
}

const std::string& ConnectorItem::pathText() const {
    if (!pathText_) pathText_ = quillory::pathText(commands_);
    return *pathText_;
}

QPainterPath ConnectorItem::shape() const {
    // Stroking a long path is costly and Qt may ask for the shape often, so it is done once per
    // route.
    if (!hitShape_) {
        QPainterPathStroker stroker;
        stroker.setWidth(kConnectorHitWidth);
        hitShape_ = stroker.createStroke(route_);
    }
    return *hitShape_;
}

}  // namespace quillory
