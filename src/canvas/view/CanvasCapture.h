#pragma once

// What export reads off the canonical canvas, and no more: the app theme it
// resolves against, a pin that shows a document for as long as an export
// needs it, the snapshot the readiness check reads, and the drawn scene and
// items whose display lists and routes the image is made from.

#include <optional>
#include <vector>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/RenderSnapshot.h"
#include "document/Document.h"

namespace quillory {

class CanvasItem;

class CanvasCapture {
public:
    virtual ~CanvasCapture() = default;

    // The effective app theme: a document with theme "app" follows it.
    virtual ResolvedTheme appTheme() const = 0;
    // Shows `document` instead of the store's, with optional overrides,
    // until unpin(). The store is not touched.
    virtual void pinDocument(Document document, std::optional<Theme> themeOverride,
                             std::optional<Background> backgroundOverride) = 0;
    // Back to the store's document.
    virtual void unpin() = 0;
    // The stamp's fields, the drawn node entries and the drawn connectors'
    // path texts, in drawing order.
    virtual RenderSnapshot renderSnapshot() const = 0;
    // The scene drawn now.
    virtual const CanvasScene& shownScene() const = 0;
    // All drawn items in drawing order: frames, connectors, then anchors and nodes.
    virtual std::vector<const CanvasItem*> itemsInDrawingOrder() const = 0;

protected:
    CanvasCapture() = default;
    CanvasCapture(const CanvasCapture&) = default;
    CanvasCapture& operator=(const CanvasCapture&) = default;
};

}  // namespace quillory
