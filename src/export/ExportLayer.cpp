/*
 * Copies what the canvas shows into display lists that no longer depend on the items, and reports
 * the areas those lists need in view.
 */
#include "export/ExportLayer.h"

#include "canvas/view/CanvasCapture.h"
#include "canvas/view/CanvasItems.h"

namespace quillory {

DisplayList withoutEditingDecorations(const DisplayList& list) {
    DisplayList copy;
    copy.origin = list.origin;
    copy.bounds = list.bounds;
    copy.element = list.element;
    copy.primitives.reserve(list.primitives.size());
    for (const auto& primitive : list.primitives) {
        // Only primitives are filtered; bounds and element are carried over as they were, so they
        // are not recomputed for what was left out.
        if (!primitive.editingDecoration) copy.primitives.push_back(primitive);
    }
    return copy;
}

std::vector<Box> drawnExtents(const ExportLayer& layer) {
    std::vector<Box> boxes;
    for (const DisplayList& list : layer.lists) {
        for (const QRectF& extent : list.element.extents) {
            // Extents are relative to their list, so the origin is added to reach canvas
            // coordinates.
            const QRectF placed = extent.translated(list.origin);
            boxes.push_back({placed.x(), placed.y(), placed.width(), placed.height()});
        }
    }
    return boxes;
}

ExportLayer captureExportLayer(const CanvasCapture& view) {
    ExportLayer layer;
    const std::vector<const CanvasItem*> items = view.itemsInDrawingOrder();
    layer.lists.reserve(items.size());
    for (const CanvasItem* item : items) {
        if (!item->isVisible()) continue;
        layer.lists.push_back(withoutEditingDecorations(item->displayList()));
    }
    return layer;
}

}  // namespace quillory
