/*
 * Translates a render request into export options, starts the shared exporter and reshapes its
 * result for the requester.
 */
#include "host/CanvasImageRenderer.h"

#include "export/ExportError.h"

namespace quillory {

QFuture<CanvasRenderResult> CanvasImageRenderer::render(CanvasRenderRequest request) {
    ExportOptions options;
    const auto format = parseImageFormat(request.format);
    if (!format) {
        // The failure travels in the returned future instead of being thrown from this call, and
        // the exporter is never started.
        return QtFuture::makeExceptionalFuture<CanvasRenderResult>(
            std::make_exception_ptr(ExportError("Unknown image format: " + request.format)));
    }
    options.format = *format;
    options.outputPath = std::move(request.outputPath);
    options.scale = request.scale;
    options.maxWidth = request.maxWidth;
    options.maxHeight = request.maxHeight;
    options.focusNodeIds = std::move(request.focusNodeIds);
    options.theme = request.theme;
    options.background = std::move(request.background);
    options.geometryMeasured = std::move(request.geometryMeasured);
    // This step runs only on success; an exporter's exception passes on to the returned future. It
    // captures nothing, so it does not depend on this renderer staying alive.
    return exporter_.exportImage(std::move(request.document), std::move(options)).then([](const ExportResult& result) {
        return CanvasRenderResult{toJson(result), result.geometry};
    });
}

}  // namespace quillory
