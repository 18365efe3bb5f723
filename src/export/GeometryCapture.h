#pragma once

// Rendered geometry measured from the drawn items rather than worked out
// again from the document, so that the check proves what the canvas shows.
// Taking the source is a quick copy on the GUI thread; measuring it (route
// sampling for thousands of connectors) runs on any thread.
//
// Everything is measured in canvas units at zoom 1, whatever zoom the
// person looks at: an agent's review must not depend on the view.

#include <optional>
#include <string>
#include <vector>

#include <QPainterPath>
#include <QRectF>

#include "canvas/model/ConnectorPath.h"
#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

class CanvasCapture;

struct DrawnConnector {
    std::string id;
    QPainterPath route;                 // canvas coordinates
    std::optional<QRectF> labelBounds;  // the drawn label chip, canvas coordinates
};

struct DrawnNodeLabel {
    std::string id;
    NodeType type = NodeType::Rectangle;
    QRectF node;   // the node's box
    QRectF label;  // the laid-out label text's box, from real font metrics
};

struct GeometrySource {
    std::vector<DrawnConnector> connectors;  // drawing order
    std::vector<DrawnNodeLabel> nodeLabels;  // drawing order, nodes that show a label
};

// Copies what measuring needs from the drawn items of `view`.
GeometrySource captureGeometrySource(const CanvasCapture& view);

// Samples every route and checks every node label.
RenderedGeometry measureGeometry(const GeometrySource& source);

// A painter path's commands as a route (Qt keeps quadratic curves as cubic ones).
ConnectorPath routeFromPainterPath(const QPainterPath& path);

}  // namespace quillory
