#pragma once

// What a gesture draws while it runs and until its batch has landed: node
// positions, sizes and corner radii, and connector bends and dragged ends,
// by id. The document drawn is the shown one with these applied to a copy;
// the stored document is never touched.

#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/gestures/ConnectorEndDrop.h"
#include "document/Document.h"

namespace quillory {

struct DraggedEnd {
    ConnectorEndName end = ConnectorEndName::Source;
    Point point;
};

struct GestureOverlay {
    std::unordered_map<std::string, Point> positions;
    std::unordered_map<std::string, Size> sizes;
    std::unordered_map<std::string, double> radii;
    std::unordered_map<std::string, std::vector<Point>> bends;
    std::unordered_map<std::string, DraggedEnd> ends;

    // True when it moves, resizes or rounds any node.
    bool changesNodes() const { return !positions.empty() || !sizes.empty() || !radii.empty(); }
    bool empty() const { return !changesNodes() && bends.empty() && ends.empty(); }
    void clearNodes() {
        positions.clear();
        sizes.clear();
        radii.clear();
    }

    // `document` with the nodes' drawn positions, sizes and radii; nodes
    // drawn as stored share their records with it.
    Document applied(const Document& document) const;
};

}  // namespace quillory
