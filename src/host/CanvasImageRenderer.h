#pragma once

// The agents' render requests carried out on the editor's one canvas
// through the image exporter it shares with the toolbar.

#include "agent/CanvasRenderer.h"
#include "export/ImageExport.h"

namespace quillory {

class CanvasImageRenderer : public CanvasRenderer {
public:
    // `exporter` must outlive the renderer.
    explicit CanvasImageRenderer(ImageExporter& exporter) : exporter_(exporter) {}

    QFuture<CanvasRenderResult> render(CanvasRenderRequest request) override;

private:
    ImageExporter& exporter_;
};

}  // namespace quillory
