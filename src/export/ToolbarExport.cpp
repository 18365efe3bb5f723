/*
 * Runs an export from the toolbar: the chosen path and the format become export options, and the
 * result ends up as the store's status text. The dialog comes first, and the document is read from
 * the store only after it returns.
 */
#include "export/ToolbarExport.h"

#include <exception>

#include "document/FileNames.h"

namespace quillory {

std::string suggestedExportName(const std::optional<std::string>& filePath, ImageFormat format) {
    std::optional<std::string_view> path;
    if (filePath) path = *filePath;
    return baseFileName(path) + "." + std::string(toString(format));
}

std::string exportedStatus(const std::string& path) { return "Exported " + path; }

QFuture<void> runToolbarExport(ImageExporter& exporter, DocumentStore& store, const ExportPathChooser& choosePath,
                               ImageFormat format) {
    const std::string extension(toString(format));
    const std::optional<std::string> path = choosePath(suggestedExportName(store.filePath(), format), extension);
    if (!path) return QtFuture::makeReadyFuture();
    ExportOptions options;
    options.format = format;
    options.outputPath = *path;
    options.scale = format == ImageFormat::Png ? kDefaultPngScale : kDefaultSvgScale;
    // Passing the store as context runs the continuation in the store's thread. Taking the future
    // instead of its value lets failures in too: result() rethrows the stored exception, which the
    // handlers below turn into a status.
    return exporter.exportImage(store.document(), options).then(&store, [&store](QFuture<ExportResult> finished) {
        try {
            store.setStatus(exportedStatus(finished.result().outputPath));
        } catch (const std::exception& error) {
            store.setStatus(error.what(), StatusKind::Failure);
        } catch (...) {
            store.setStatus("Export failed", StatusKind::Failure);
        }
    });
}

}  // namespace quillory
