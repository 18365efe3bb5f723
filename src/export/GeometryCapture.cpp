/*
 * Turns what the canvas has drawn into plain geometry in two steps. The capture walks the canvas
 * items and copies connector routes, label chips and node label boxes into a GeometrySource. The
 * measuring step then needs only that copy: it samples each route into points and collects the IDs
 * of nodes whose label fails the content check.
 */
#include "export/GeometryCapture.h"

#include <unordered_map>
#include <variant>

#include "canvas/view/CanvasCapture.h"
#include "canvas/view/CanvasItems.h"
#include "export/PathSampling.h"

namespace quillory {

namespace {

Box toBox(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// The box of the first text a node draws: its label.
std::optional<QRectF> labelBox(const DisplayList& list) {
    for (const auto& primitive : list.primitives) {
        if (primitive.editingDecoration) continue;
        if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
            // The first text decides even when it has no lines: a node with an empty label gives
            // no box, rather than the box of some later text.
            if (text->lines.empty()) return std::nullopt;
            // The text box is relative to the list's origin, so it is moved to compare with the
            // node's box.
            return text->box.translated(list.origin);
        }
    }
    return std::nullopt;
}

}  // namespace

ConnectorPath routeFromPainterPath(const QPainterPath& path) {
    ConnectorPath route;
    const auto at = [&path](int index) {
        const auto element = path.elementAt(index);
        return Point{element.x, element.y};
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        RouteCommand command;
        switch (element.type) {
            case QPainterPath::MoveToElement:
                command.type = PathCommandType::Move;
                command.to = at(i);
                break;
            case QPainterPath::LineToElement:
                command.type = PathCommandType::Line;
                command.to = at(i);
                break;
            case QPainterPath::CurveToElement:
                // Qt stores a cubic as three elements: the first control point here, then two data
                // elements with the second control point and the end. All three become one
                // command, and the extra step of 2 skips the data elements. A curve cut short ends
                // the route with the commands gathered so far.
                if (i + 2 >= path.elementCount()) return route;
                command.type = PathCommandType::Cubic;
                command.control1 = at(i);
                command.control2 = at(i + 1);
                command.to = at(i + 2);
                i += 2;
                break;
            case QPainterPath::CurveToDataElement: continue;
        }
        route.commands.push_back(command);
    }
    return route;
}

GeometrySource captureGeometrySource(const CanvasCapture& view) {
    GeometrySource source;
    // Keys and pointers refer into the shown scene, so the map is good only while that scene stays
    // unchanged; the source returned holds its own strings and boxes.
    std::unordered_map<std::string_view, const CanvasNodeEntry*> nodes;
    for (const auto& entry : view.shownScene().nodes) {
        if (entry.type == kDiagramNodeEntryType) nodes.emplace(entry.id, &entry);
    }
    for (const CanvasItem* item : view.itemsInDrawingOrder()) {
        if (item->type() == kConnectorItemType) {
            const auto* connector = static_cast<const ConnectorItem*>(item);
            if (!connector->drawn()) continue;
            source.connectors.push_back({connector->id(), connector->route(), connector->labelBounds()});
        } else if (item->type() == kNodeItemType) {
            const auto entry = nodes.find(item->id());
            // An item is paired with its scene entry by ID, because the label text, type and box
            // come from the entry and the text's place from the item's display list.
            if (entry == nodes.end()) continue;
            const auto* data = std::get_if<DiagramNodeEntryData>(&entry->second->data);
            if (!data || data->label.empty()) continue;
            const auto label = labelBox(item->displayList());
            if (!label) continue;
            const CanvasNodeEntry& node = *entry->second;
            source.nodeLabels.push_back(
                {node.id, data->nodeType, QRectF(node.position.x, node.position.y, node.width, node.height), *label});
        }
    }
    return source;
}

RenderedGeometry measureGeometry(const GeometrySource& source) {
    RenderedGeometry geometry;
    geometry.edges.reserve(source.connectors.size());
    for (const DrawnConnector& connector : source.connectors) {
        RenderedEdge edge;
        edge.id = connector.id;
        edge.points = samplePath(routeFromPainterPath(connector.route));
        // A chip without a size was not really drawn.
        if (connector.labelBounds && connector.labelBounds->width() != 0 && connector.labelBounds->height() != 0) {
            edge.labelBounds = toBox(*connector.labelBounds);
        }
        geometry.edges.push_back(std::move(edge));
    }
    for (const DrawnNodeLabel& label : source.nodeLabels) {
        // Only failing nodes are recorded, in drawing order; a node that passes leaves no trace in
        // the result.
        if (hasNodeContentIssue(label.type, toBox(label.label), toBox(label.node))) {
            geometry.nodeContentIssueIds.push_back(label.id);
        }
    }
    return geometry;
}

}  // namespace quillory
