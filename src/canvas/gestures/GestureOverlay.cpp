/*
 * Lays a running gesture's node positions, sizes and radii over a copy of the document, cloning
 * just the nodes whose drawn values differ; connector bends and ends are not applied here.
 */
#include "canvas/gestures/GestureOverlay.h"

#include <memory>

namespace quillory {

Document GestureOverlay::applied(const Document& shown) const {
    Document document = shown;
    for (auto& node : document.nodes) {
        const auto position = positions.find(node->id);
        const auto size = sizes.find(node->id);
        const auto radius = radii.find(node->id);
        const bool moved = position != positions.end() && node->position != position->second;
        const bool resized = size != sizes.end() && node->size != size->second;
        const bool rounded = radius != radii.end() && node->data.cornerRadius != radius->second;
        if (!moved && !resized && !rounded) continue;
        // The copied document still points at the records of the shown one, so writing without
        // this clone would change the original.
        auto drawn = std::make_shared<DiagramNode>(*node);
        if (moved) drawn->position = position->second;
        if (resized) drawn->size = size->second;
        if (rounded) drawn->data.cornerRadius = radius->second;
        node = std::move(drawn);
    }
    return document;
}

}  // namespace quillory
