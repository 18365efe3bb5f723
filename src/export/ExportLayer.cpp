#include "export/ExportLayer.h"

#include "canvas/view/CanvasCapture.h"
#include "canvas/view/CanvasItems.h"

namespace quillory {

DisplayList withoutEditingDecorations(const DisplayList& list) {
    DisplayList copy;
    copy.origin = list.origin;
    copy.bounds = list.bounds;
    copy.primitives.reserve(list.primitives.size());
    for (const auto& primitive : list.primitives) {
        if (!primitive.editingDecoration) copy.primitives.push_back(primitive);
    }
    return copy;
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
