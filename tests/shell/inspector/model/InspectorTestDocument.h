#pragma once

// The document the inspector tests read: one node of each case the fields
// treat differently, and connectors with stored, chosen and free ends.

#include <stdexcept>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "document/Validation.h"
#include "shell/inspector/model/InspectorPanels.h"

namespace quillory::testsupport {

// Nodes (all 180 × 90 unless said):
//   rect     rectangle at (0, 0), fill "#ABCDEF", stroke rgba, fontSize 18
//   round    legacy roundedRectangle, no radius
//   diamond  diamond with radius 10.4
//   db       database with 3 stacked, a free data key, size 180.6 × 89.5
//   note     note with an empty label
//   far      rectangle at (400, 0)
//   ellipse  ellipse with description
// Connectors:
//   stored   rect "right" → far "left-target"
//   auto1    rect → far, no sides (first of the pair)
//   auto2    rect → far, no sides (second of the pair)
//   free     free source at (10, 20) → note, label "loose", dashed
//   loop     rect → rect, no sides
inline Document inspectorDocument() {
    return validateDocument(Json::parse(R"json({
      "schemaVersion": 1, "id": "doc", "title": "Plan", "description": "Weekly",
      "createdAt": "2024-05-01T09:30:00.000Z", "updatedAt": "2024-05-01T09:30:00.000Z", "revision": 7,
      "nodes": [
        {"id": "rect", "type": "rectangle", "label": "Rect", "position": {"x": 0, "y": 0},
         "size": {"width": 180, "height": 90},
         "style": {"fill": "#ABCDEF", "stroke": "rgba(1, 2, 3, 0.5)", "fontSize": 18}, "data": {}},
        {"id": "round", "type": "roundedRectangle", "label": "Round", "position": {"x": 0, "y": 200},
         "size": {"width": 180, "height": 90}, "style": {}, "data": {}},
        {"id": "diamond", "type": "diamond", "label": "Decide", "position": {"x": 0, "y": 400},
         "size": {"width": 180, "height": 90}, "style": {}, "data": {"cornerRadius": 10.4}},
        {"id": "db", "type": "database", "label": "Store", "position": {"x": 0, "y": 600},
         "size": {"width": 180.6, "height": 89.5}, "style": {"textColor": "#112233"},
         "data": {"stackCount": 3, "owner": "ops"}},
        {"id": "note", "type": "note", "label": "", "position": {"x": 0, "y": 800},
         "size": {"width": 180, "height": 120}, "style": {}, "data": {}},
        {"id": "far", "type": "rectangle", "label": "Far", "position": {"x": 400, "y": 0},
         "size": {"width": 180, "height": 90}, "style": {}, "data": {}},
        {"id": "ellipse", "type": "ellipse", "label": "Round thing", "description": "Oval",
         "position": {"x": 400, "y": 400}, "size": {"width": 180, "height": 90}, "style": {}, "data": {}}
      ],
      "edges": [
        {"id": "stored", "sourceNodeId": "rect", "targetNodeId": "far", "sourceHandle": "right",
         "targetHandle": "left-target", "direction": "forward", "lineType": "smoothStep", "style": {}, "data": {}},
        {"id": "auto1", "sourceNodeId": "rect", "targetNodeId": "far", "direction": "both",
         "lineType": "bezier", "style": {"stroke": "#ff0000", "strokeWidth": 3}, "data": {}},
        {"id": "auto2", "sourceNodeId": "rect", "targetNodeId": "far", "direction": "forward",
         "lineType": "smoothStep", "style": {}, "data": {}},
        {"id": "free", "sourcePoint": {"x": 10, "y": 20}, "targetNodeId": "note", "label": "loose",
         "direction": "none", "lineType": "straight", "style": {"dashed": true}, "data": {}},
        {"id": "loop", "sourceNodeId": "rect", "targetNodeId": "rect", "direction": "forward",
         "lineType": "smoothStep", "style": {}, "data": {}}
      ],
      "groups": [{"id": "g", "label": "Pair", "nodeIds": ["rect", "far"], "style": {}}],
      "metadata": {}
    })json"));
}

inline const DiagramNode& nodeOf(const Document& document, std::string_view id) {
    const DiagramNode* node = findNode(document, id);
    if (!node) throw std::invalid_argument("no node " + std::string(id));
    return *node;
}

inline const DiagramEdge& edgeOf(const Document& document, std::string_view id) {
    const DiagramEdge* edge = findEdge(document, id);
    if (!edge) throw std::invalid_argument("no edge " + std::string(id));
    return *edge;
}

}  // namespace quillory::testsupport
