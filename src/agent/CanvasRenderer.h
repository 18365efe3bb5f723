#pragma once

// What the render and preview commands ask of the editor's canvas: draw a
// document (with an optional theme and background), write its image and
// say what was drawn. The agent layer knows no widgets; the editor's top
// floor implements this on its one canvas, the way it implements the
// window operations.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>

#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

struct CanvasRenderRequest {
    Document document;  // shown on the canvas for the duration of the export
    std::optional<Theme> theme;
    std::optional<Background> background;
    std::string format;  // "png" or "svg"
    std::string outputPath;
    std::optional<double> scale;
    std::optional<int> maxWidth;  // a PNG is drawn smaller when need be to fit these
    std::optional<int> maxHeight;
    std::vector<std::string> focusNodeIds;  // only the area around these is drawn
    // Called on a worker thread with the drawn geometry as soon as it is
    // measured, before the image is finished; may be left empty.
    std::function<void(const std::shared_ptr<const RenderedGeometry>&)> geometryMeasured;
};

struct CanvasRenderResult {
    // The export result's members, without the geometry.
    Json image;
    // Shared, not copied: it holds the sampled route of every connector.
    std::shared_ptr<const RenderedGeometry> geometry;
};

class CanvasRenderer {
public:
    virtual ~CanvasRenderer() = default;
    // Completes with the written image's result, or fails with the export's
    // error. The canvas shows its own document again afterwards.
    virtual QFuture<CanvasRenderResult> render(CanvasRenderRequest request) = 0;
};

}  // namespace quillory
