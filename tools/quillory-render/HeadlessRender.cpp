/*
 * Loads diagrams and draws them to bytes in memory, turning the asynchronous exporter into a
 * blocking call. A render job first becomes export options, then an event loop runs until the
 * export is done and its output has been caught by the file layer defined here.
 */
#include "HeadlessRender.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include "document/DocumentFile.h"
#include "document/FileNames.h"
#include "export/ExportBounds.h"
#include "files/FileCommands.h"
#include "interchange/DiagramText.h"

namespace quillory {

std::string CapturedImageFiles::readDiagramFile(const std::string& path) { return files::readDiagramFile(path); }

// The path is ignored and nothing reaches the disk. Each write replaces the bytes of the one
// before, so fetch image() before rendering again.
void CapturedImageFiles::saveTextFile(const std::string&, std::string_view content) { image_.assign(content); }

FileInfo CapturedImageFiles::fileInfo(const std::string& path) { return files::fileInfo(path); }

// Members are built in declaration order: files_ before store_, and both store_ and session_
// before view_. The lambda keeps `this`, which ties the exporter to this object's address.
HeadlessRenderer::HeadlessRenderer()
    : store_(files_), view_(store_, session_), exporter_(files_, [this]() -> CanvasView* { return &view_; }) {}

Document HeadlessRenderer::readDocument(const std::string& path) {
    const std::string text = files_.readDiagramFile(path);
    if (const auto format = diagramFormatOfPath(path)) {
        return importDiagram(*format, text, {.title = baseFileName(std::optional<std::string_view>(path))});
    }
    return readDocumentText(text);
}

ExportOptions exportOptions(const Document& document, const RenderJob& job) {
    ExportOptions options;
    options.format = job.format;
    options.outputPath = job.outputPath;
    options.theme = job.theme;
    options.scale = job.scale;
    if (job.thumbnailSize) {
        const MaxSize square{*job.thumbnailSize, *job.thumbnailSize};
        const ExportBounds bounds = computeExportBounds(document);
        // A thumbnail fills its square on the longer side, small diagrams
        // included.
        const double fill = std::min(square.width / bounds.width, square.height / bounds.height);
        // For a 256 square, bounds of 1024 x 512 give min(0.25, 0.5) = 0.25, and bounds of 100 x
        // 50 give min(2.56, 5.12) = 2.56.
        options.scale = fittedScale(bounds, fill, square);
        // The frame also reaches labels and free ends beyond the nodes,
        // known once drawn: the export keeps within the square all the same.
        options.maxWidth = square.width;
        options.maxHeight = square.height;
    } else if (job.maxSize && job.format == ImageFormat::Png) {
        // Only for PNG; with any other format and no thumbnail size, maxSize is ignored and
        // job.scale stands.
        options.scale = fittedScale(computeExportBounds(document), job.scale, *job.maxSize);
        options.maxWidth = job.maxSize->width;
        options.maxHeight = job.maxSize->height;
    }
    return options;
}

ExportResult HeadlessRenderer::render(const Document& document, const RenderJob& job) {
    QFuture<ExportResult> future = exporter_.exportImage(document, exportOptions(document, job));
    QFutureWatcher<ExportResult> watcher;
    QEventLoop loop;
    // Connected before setFuture, so the finished signal cannot be missed.
    QObject::connect(&watcher, &QFutureWatcher<ExportResult>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // The loop keeps this thread handling events while it waits; a future that is already finished
    // needs no wait.
    if (!future.isFinished()) loop.exec();
    // Rethrows the export's failure.
    return future.result();
}

}  // namespace quillory
