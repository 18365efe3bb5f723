#pragma once

// Shared fixtures of the document tests.

#include <string>

#include "document/Document.h"

namespace quillory::testsupport {

// A small valid document: nodes a and b, edge e1 from a to b, group g of
// both, no appearance (it is filled in by validation).
inline Json validDocumentJson() {
    return Json::parse(R"({
      "schemaVersion": 1,
      "id": "doc",
      "title": "Plan",
      "createdAt": "2024-05-01T09:30:00.000Z",
      "updatedAt": "2024-05-01T09:30:00.000Z",
      "revision": 0,
      "nodes": [
        {"id": "a", "type": "rectangle", "label": "A", "position": {"x": 0, "y": 0},
         "size": {"width": 180, "height": 90}, "style": {}, "data": {}},
        {"id": "b", "type": "ellipse", "label": "B", "position": {"x": 300, "y": 0},
         "size": {"width": 180, "height": 90}, "style": {}, "data": {}}
      ],
      "edges": [
        {"id": "e1", "sourceNodeId": "a", "targetNodeId": "b", "direction": "forward",
         "lineType": "smoothStep", "style": {}, "data": {}}
      ],
      "groups": [
        {"id": "g", "label": "G", "nodeIds": ["a", "b"], "style": {}}
      ],
      "metadata": {}
    })");
}

}  // namespace quillory::testsupport
