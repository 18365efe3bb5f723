#pragma once

// Thin graphics items of the canvas, one per drawn entry and keyed by its
// id. An item holds its display list and paints nothing else; the canvas
// view builds the lists and hands them over.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QGraphicsItem>

#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/SceneDiff.h"
#include "canvas/paint/DisplayList.h"

namespace quillory {

class CanvasItem : public QGraphicsItem {
public:
    explicit CanvasItem(std::string id);

    const std::string& id() const { return id_; }
    const DisplayList& displayList() const { return list_; }
    // Moves the item to the list's origin and repaints it.
    void setDisplayList(DisplayList list);

    QRectF boundingRect() const override;
    // Boxes in scene coordinates that hold everything the item paints:
    // for a long route far less than its bounding box.
    std::vector<QRectF> paintedSceneBoxes() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    std::string id_;
    DisplayList list_;
};

class CanvasItem;
// The items of the frames, anchors and nodes by entry key.
using NodeItemMap = std::unordered_map<NodeEntryKey, CanvasItem*, NodeEntryKeyHash>;

enum CanvasItemType {
    kNodeItemType = QGraphicsItem::UserType + 1,
    kGroupFrameItemType,
    kAnchorItemType,
    kConnectorItemType,
    kConnectorControlsItemType,
};

// A `diagramNode` entry. It takes the pointer over its node's box only,
// not over the shadow or the handles drawn around it.
class NodeItem : public CanvasItem {
public:
    explicit NodeItem(std::string id);
    int type() const override { return kNodeItemType; }

    // The node's box in the item's coordinates.
    void setHitBox(const QRectF& box);
    QPainterPath shape() const override;

private:
    std::optional<QRectF> hitBox_;
};

// A `diagramGroup` entry: behind its members, never takes the pointer.
class GroupFrameItem : public CanvasItem {
public:
    explicit GroupFrameItem(std::string id);
    int type() const override { return kGroupFrameItemType; }
};

// A free connector end's invisible 1 × 1 anchor.
class AnchorItem : public CanvasItem {
public:
    explicit AnchorItem(std::string id);
    int type() const override { return kAnchorItemType; }
};

// A `diagramEdge` entry. Its hit shape is a 20-unit band along the route.
class ConnectorItem : public CanvasItem {
public:
    explicit ConnectorItem(std::string id);
    int type() const override { return kConnectorItemType; }

    // The route and its text; `drawn` false hides the connector (an end
    // names no side).
    void setRoute(bool drawn, QPainterPath path, ConnectorPath commands, std::optional<QRectF> labelBounds);
    bool drawn() const { return drawn_; }
    // Written out on first asking: only the render snapshot reads it.
    const std::string& pathText() const;
    const QPainterPath& route() const { return route_; }
    const std::optional<QRectF>& labelBounds() const { return labelBounds_; }
    // Where the label is centred, drawn or not: the label editor opens there.
    QPointF labelPoint() const { return labelPoint_; }
    void setLabelPoint(QPointF point) { labelPoint_ = point; }

    QPainterPath shape() const override;

private:
    bool drawn_ = false;
    QPainterPath route_;
    ConnectorPath commands_;
    mutable std::optional<std::string> pathText_;
    std::optional<QRectF> labelBounds_;
    QPointF labelPoint_;
    mutable std::optional<QPainterPath> hitShape_;
};

// The editing controls of one selected connector, stacked above every node
// so that its end dots are not hidden by the nodes they sit on. Drawn on the
// screen only: images and the render snapshot take the diagram's own items.
// It takes no pointer; the view finds the control under it.
class ConnectorControlsItem : public CanvasItem {
public:
    explicit ConnectorControlsItem(std::string edgeId);
    int type() const override { return kConnectorControlsItemType; }

    // The controls drawn, in canvas coordinates and drawing order.
    void setControls(std::vector<ConnectorControl> controls, std::vector<Point> polyline) {
        controls_ = std::move(controls);
        polyline_ = std::move(polyline);
    }
    const std::vector<ConnectorControl>& controls() const { return controls_; }
    // The polyline the segment bands lie on.
    const std::vector<Point>& polyline() const { return polyline_; }

private:
    std::vector<ConnectorControl> controls_;
    std::vector<Point> polyline_;
};

}  // namespace quillory
