/*
 * Turns measured canvas geometry into JSON and decides whether a node's label fits the shape drawn
 * around it. The label tests are pure functions over two boxes that must share one coordinate
 * space, and hasNodeContentIssue joins them into a single verdict. All of them allow the same
 * one-unit tolerance, so a label that touches or barely passes an edge is not reported as breaking
 * out.
 */
#include "export/RenderedGeometry.h"

#include "canvas/model/ShapeOutline.h"

namespace quillory {

namespace {

constexpr double kBreakOutTolerance = 1;
constexpr double kServerTopLine = 0.18;
constexpr double kServerBottomLine = 0.82;

Json boxJson(const Box& box) {
    Json json = Json::object();
    json["x"] = box.x;
    json["y"] = box.y;
    json["width"] = box.width;
    json["height"] = box.height;
    return json;
}

}  // namespace

Json toJson(const RenderedGeometry& geometry) {
    Json edges = Json::array();
    for (const auto& edge : geometry.edges) {
        Json item = Json::object();
        item["id"] = edge.id;
        Json points = Json::array();
        for (const auto& point : edge.points) points.push_back(Json{{"x", point.x}, {"y", point.y}});
        item["points"] = std::move(points);
        // The key is left out, not written as null, when the edge has no measured label.
        if (edge.labelBounds) item["labelBounds"] = boxJson(*edge.labelBounds);
        edges.push_back(std::move(item));
    }
    Json json = Json::object();
    json["edges"] = std::move(edges);
    json["nodeContentIssueIds"] = geometry.nodeContentIssueIds;
    return json;
}

bool labelBreaksOut(const Box& label, const Box& node) {
    return label.x < node.x - kBreakOutTolerance || label.x + label.width > node.x + node.width + kBreakOutTolerance ||
           label.y < node.y - kBreakOutTolerance || label.y + label.height > node.y + node.height + kBreakOutTolerance;
}

bool labelCrossesServerLines(const Box& label, const Box& node) {
    const double bandLeft = node.x;
    const double bandRight = node.x + node.width;
    // Horizontal overlap is strict and has no tolerance: a label that only touches the node's side
    // does not count.
    if (!(label.x < bandRight && label.x + label.width > bandLeft)) return false;
    const double top = label.y - kBreakOutTolerance;
    const double bottom = label.y + label.height + kBreakOutTolerance;
    // For a node at y 0 with height 100 the lines lie at 18 and 82. A label at y 19 with height 20
    // widens to 18..40 and so collides with the upper line.
    const double topLine = node.y + node.height * kServerTopLine;
    const double bottomLine = node.y + node.height * kServerBottomLine;
    return (topLine >= top && topLine <= bottom) || (bottomLine >= top && bottomLine <= bottom);
}

bool labelLeavesShape(NodeType nodeType, const Box& label, const Box& node) {
    // The outline is built from the node's size alone, so the label is first moved into
    // coordinates relative to the node's top-left corner.
    return !boxInsideOutline(nodeType, node.width, node.height,
                             {label.x - node.x, label.y - node.y, label.width, label.height}, kBreakOutTolerance);
}

bool hasNodeContentIssue(NodeType nodeType, const Box& label, const Box& node) {
    return labelBreaksOut(label, node) || (nodeType == NodeType::Server && labelCrossesServerLines(label, node)) ||
           labelLeavesShape(nodeType, label, node);
}

}  // namespace quillory
