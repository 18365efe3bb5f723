/*
 * Draws a document fragment as PNG and SVG bytes without writing files. A private store, session
 * and canvas view serve an ImageExporter whose host, Images, keeps what is saved in a map keyed by
 * path. `draw` starts both exports and returns a future; when the SVG is done, a continuation
 * takes both results out of the map.
 */
#include "shell/window/SelectionPicture.h"

#include <QDir>
#include <QPromise>

#include "canvas/view/CanvasView.h"
#include "document/HostError.h"
#include "export/ImageExport.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

namespace quillory {

std::string SelectionPicture::Images::readDiagramFile(const std::string& path) {
    throw HostError("The clipboard's pictures read no file: " + path);
}

void SelectionPicture::Images::saveTextFile(const std::string& path, std::string_view content) {
    // The lock lets saving and taking happen on different threads.
    std::lock_guard lock(mutex_);
    written_[path].assign(content);
}

FileInfo SelectionPicture::Images::fileInfo(const std::string&) { return {}; }

// Copies the bytes out and erases the entry, so finished pictures do not gather in memory. An
// unknown path gives an empty array.
QByteArray SelectionPicture::Images::take(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = written_.find(path);
    if (found == written_.end()) return {};
    QByteArray bytes(found->second.data(), static_cast<qsizetype>(found->second.size()));
    written_.erase(found);
    return bytes;
}

SelectionPicture::SelectionPicture(QObject* parent)
    : QObject(parent),
      store_(std::make_unique<DocumentStore>(images_)),
      session_(std::make_unique<EditorSession>()),
      view_(std::make_unique<CanvasView>(*store_, *session_)),
      exporter_(std::make_unique<ImageExporter>(images_, [this]() -> CanvasCapture* { return view_.get(); })) {}

SelectionPicture::~SelectionPicture() = default;

// Each call raises `serial_`, so overlapping draws keep their images apart: the third uses names
// ending in -3.png and -3.svg.
QFuture<FragmentImages> SelectionPicture::draw(Document fragment, ResolvedTheme appTheme) {
    session_->setAppTheme(appTheme);
    // The paths only name the images in memory; the folder must exist for
    // the export to accept them.
    const std::string stem = QDir::tempPath().toStdString() + "/quillory-clipboard-" + std::to_string(++serial_);
    ExportOptions png;
    png.format = ImageFormat::Png;
    png.outputPath = stem + ".png";
    png.scale = kPictureScale;
    png.maxWidth = kMaxPicturePixels;
    png.maxHeight = kMaxPicturePixels;
    ExportOptions svg;
    svg.format = ImageFormat::Svg;
    svg.outputPath = stem + ".svg";

    // Shared because a QPromise cannot be copied, and it must live on in the continuation after
    // this function returns.
    auto promise = std::make_shared<QPromise<FragmentImages>>();
    promise->start();
    // This export gets a copy of the fragment; the second can then take the original by move.
    QFuture<ExportResult> pngDone = exporter_->exportImage(fragment, png);
    // The exporter runs one export at a time, so the PNG has finished when the SVG has.
    QFuture<ExportResult> svgDone = exporter_->exportImage(std::move(fragment), svg);
    // Taking the future itself, not its result, makes the continuation run after a failed export
    // too. The context argument runs it on this object's thread.
    svgDone.then(this, [this, promise, pngDone, pngPath = png.outputPath,
                        svgPath = svg.outputPath](QFuture<ExportResult> finished) mutable {
        try {
            // Waiting rethrows an export's stored exception, which leads to the catch below.
            pngDone.waitForFinished();
            finished.waitForFinished();
            promise->addResult(FragmentImages{images_.take(pngPath), images_.take(svgPath)});
        } catch (...) {
            // One export may have succeeded, so both paths are emptied; taking a missing one does
            // no harm.
            images_.take(pngPath);
            images_.take(svgPath);
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

}  // namespace quillory
