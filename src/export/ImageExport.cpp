/*
 * Exports a document as a PNG or SVG file, one job at a time. A job checks the path and scale,
 * pins the document on the canvas, waits until the canvas shows it, copies the drawn scene and
 * unpins. A single worker thread then measures the geometry and renders and writes the file from
 * that copy. The outcome returns to the exporter's own thread, which completes the caller's future
 * and lets the queue start the next job. Every way a job can end must therefore call `finished`
 * exactly once, or later exports would wait forever.
 */
#include "export/ImageExport.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <QPromise>

#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/CanvasCapture.h"
#include "export/ExportBounds.h"
#include "export/ExportError.h"
#include "export/ExportLayer.h"
#include "export/FocusBounds.h"
#include "export/GeometryCapture.h"
#include "export/PngExport.h"
#include "export/SvgExport.h"

namespace quillory {

namespace {

// Everything the worker needs, copied from the canvas on the GUI thread.
struct CapturedScene {
    ExportLayer layer;
    GeometrySource geometry;
};

// Only whole-document bounds take the drawn extents into account. With focus nodes the layer is
// ignored, so the early check and the final rendering get the same bounds.
ExportBounds boundsFor(const Document& document, const ExportOptions& options, const ExportLayer& layer) {
    if (options.focusNodeIds.empty()) return computeExportBounds(document, kExportMargin, drawnExtents(layer));
    return computeFocusBounds(document, options.focusNodeIds);
}

// Runs on the worker thread. `result` arrives with path, format, theme and background filled in;
// this adds the geometry and the final size, and throws on failure.
ExportResult renderAndWrite(DocumentFiles& files, const Document& document, const ExportOptions& options,
                            const CapturedScene& scene, ExportResult result) {
    const ExportBounds bounds = boundsFor(document, options, scene.layer);
    std::optional<QColor> background;
    if (result.background != "transparent") {
        background = readCanvasColor(result.background);
        if (!background) throw ExportError("Invalid background colour: " + result.background);
    }
    // The geometry is measured while the raster is painted: the report
    // worked out from it goes on beside the painting. A PNG goes to its file
    // band by band, so the file is on its way to the disk while the rest is
    // still being painted.
    std::unique_ptr<FileReplacement> file;
    // Declared after `file` so that it is destroyed first when something throws: its callback
    // holds a bare pointer to the replacement.
    std::optional<PngPainting> painting;
    std::optional<RasterSize> size;
    if (options.format == ImageFormat::Png) {
        size = planRaster(
            bounds, fitScale(bounds, options.scale.value_or(kDefaultPngScale), options.maxWidth, options.maxHeight));
        file = files.startReplacement(options.outputPath);
        painting.emplace(scene.layer, bounds, *size, background,
                         [target = file.get()](std::string_view bytes) { target->append(bytes); });
    }
    result.geometry = std::make_shared<const RenderedGeometry>(measureGeometry(scene.geometry));
    // Called on the worker thread before the image is complete, so a receiver may have the
    // geometry of an export that fails later.
    if (options.geometryMeasured) options.geometryMeasured(result.geometry);
    if (options.format == ImageFormat::Png) {
        // The order matters: finishing delivers the last bytes to `file`, and only then may the
        // replacement be committed. An exception from painting skips the commit.
        painting->finish();
        file->commit();
        result.width = size->width;
        result.height = size->height;
        result.capped = size->capped;
        result.scale = size->scale;
    } else {
        const std::string svg = writeSvg(scene.layer, bounds, background, document.title);
        files.saveTextFile(options.outputPath, svg);
        result.width = bounds.width;
        result.height = bounds.height;
    }
    return result;
}

// Sizes are whole: written as integers while a double holds every integer
// up to them, as plain numbers beyond.
Json sizeJson(double size) {
    constexpr double kMaxSafeInteger = 9007199254740991.0;
    if (std::abs(size) <= kMaxSafeInteger) return Json(static_cast<std::int64_t>(size));
    return Json(size);
}

}  // namespace

std::string_view toString(ImageFormat format) { return format == ImageFormat::Png ? "png" : "svg"; }

// Matches exactly, so "PNG" gives no format.
std::optional<ImageFormat> parseImageFormat(std::string_view text) {
    if (text == "png") return ImageFormat::Png;
    if (text == "svg") return ImageFormat::Svg;
    return std::nullopt;
}

std::string_view mimeType(ImageFormat format) { return format == ImageFormat::Png ? "image/png" : "image/svg+xml"; }

Json toJson(const ExportResult& result) {
    Json out = Json::object();
    out["outputPath"] = result.outputPath;
    out["format"] = std::string(toString(result.format));
    out["mimeType"] = std::string(mimeType(result.format));
    out["width"] = sizeJson(result.width);
    out["height"] = sizeJson(result.height);
    out["implementation"] = result.implementation;
    out["theme"] = std::string(toString(result.theme));
    out["background"] = result.background;
    if (result.format == ImageFormat::Png) out["scale"] = result.scale;
    return out;
}

// Returns a message for the person, or nothing when the path looks usable. The error-code
// overloads do not throw: a folder that can't be examined is reported like a missing one.
std::optional<std::string> outputPathProblem(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code error;
    if (path.empty()) return std::string("Could not write the image: the output path is empty");
    if (fs::is_directory(target, error)) return "Could not write " + path + ": it is a folder";
    fs::path folder = target.parent_path();
    // A bare file name such as "plan.png" has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::exists(folder, error)) {
        return "Could not write " + path + ": the folder " + folder.string() + " does not exist";
    }
    if (!fs::is_directory(folder, error)) {
        return "Could not write " + path + ": " + folder.string() + " is not a folder";
    }
    return std::nullopt;
}

ImageExporter::ImageExporter(DocumentFiles& files, CanvasSource canvas, QObject* parent)
    : QObject(parent), files_(files), canvas_(std::move(canvas)) {
    // One thread, so at most one export is rendered at a time.
    worker_.setMaxThreadCount(1);
    // Kept, like the band painters, so its font engines stay warm.
    worker_.setExpiryTimeout(-1);
}

// Running work uses `files_` through `this`, so it must end before the members go.
ImageExporter::~ImageExporter() { worker_.waitForDone(); }

QFuture<ExportResult> ImageExporter::exportImage(Document document, ExportOptions options) {
    // Shared because QPromise can only be moved, while the queue's std::function needs a job that
    // can be copied.
    auto promise = std::make_shared<QPromise<ExportResult>>();
    QFuture<ExportResult> future = promise->future();
    promise->start();
    queue_.enqueue([this, promise, document = std::move(document),
                    options = std::move(options)](std::function<void()> finished) mutable {
        // Completes the future before releasing the queue, so a failed export doesn't block those
        // behind it.
        const auto fail = [promise, finished](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
            finished();
        };
        if (auto problem = outputPathProblem(options.outputPath)) {
            fail(std::make_exception_ptr(ExportError(*problem)));
            return;
        }
        try {
            // Before the canvas is drawn: the scale is checked on the
            // document's own bounds.
            const ExportBounds bounds = boundsFor(document, options, ExportLayer{});
            // Only the exception matters here; the planned size is dropped and worked out again
            // from the drawn layer. Without an explicit scale there is nothing to check.
            if (options.format == ImageFormat::Png && options.scale) (void)planRaster(bounds, *options.scale);
        } catch (...) {
            fail(std::current_exception());
            return;
        }

        CanvasCapture* view = canvas_();
        const ResolvedTheme appTheme = view ? view->appTheme() : ResolvedTheme::Light;
        ExportResult result;
        result.outputPath = options.outputPath;
        result.format = options.format;
        // The theme asked for in the options wins over the document's own; the app's theme is
        // passed along for resolving either.
        result.theme = resolveTheme(options.theme.value_or(document.appearance.theme), appTheme);
        result.background = resolveBackgroundColor(document.appearance, appTheme, options.background, options.theme)
                                .value_or("transparent");
        // The canvas shows the document for as long as the export needs it.
        if (view) view->pinDocument(document, options.theme, options.background);
        const CanvasSource source = canvas_;
        // The canvas pinned here is let go of while it is still the
        // canonical one; one that has gone since is not touched.
        const auto unpin = [source, view] {
            if (view && source() == view) view->unpin();
        };

        // The wait compares against the resolved theme and background, the same values the result
        // reports.
        ReadinessExpectation expectation{result.theme, result.background};
        waitUntilCanvasShows(
            this, [source]() -> const CanvasCapture* { return source(); }, document, expectation,
            [this, promise, finished, fail, unpin, document, options, result,
             source](std::optional<std::string> failure) mutable {
                if (failure) {
                    unpin();
                    fail(std::make_exception_ptr(ExportError(*failure)));
                    return;
                }
                auto scene = std::make_shared<CapturedScene>();
                if (const CanvasCapture* shown = source()) {
                    // Both copies are taken before unpinning, while the canvas is still held to
                    // this document.
                    scene->layer = captureExportLayer(*shown);
                    scene->geometry = captureGeometrySource(*shown);
                }
                unpin();
                // Painting, encoding and writing happen off the GUI thread.
                auto work = std::make_shared<QPromise<ExportResult>>();
                QFuture<ExportResult> done = work->future();
                work->start();
                worker_.start([this, work, document, options, scene, result] {
                    try {
                        work->addResult(renderAndWrite(files_, document, options, *scene, result));
                    } catch (...) {
                        work->setException(std::current_exception());
                    }
                    // Needed after an exception too: the continuation below runs only once this
                    // promise is finished.
                    work->finish();
                });
                // Passing `this` as context runs the continuation in the exporter's thread. A
                // worker's exception is thrown again by the wait and handed on to the caller's
                // future.
                done.then(this, [promise, finished](QFuture<ExportResult> completed) {
                    try {
                        completed.waitForFinished();
                        promise->addResult(completed.result());
                    } catch (...) {
                        promise->setException(std::current_exception());
                    }
                    promise->finish();
                    finished();
                });
            },
            readiness_);
    });
    return future;
}

}  // namespace quillory
