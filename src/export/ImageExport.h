#pragma once

// Image export: waits until the canvas shows the requested document, measures
// what it drew, and writes a PNG or SVG of its scene layer framed by the
// export bounds, without any editing decoration. The slow parts (measuring,
// painting, encoding, writing) run off the GUI thread, and exports run one
// at a time through one queue shared by the toolbar and the agents.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include "canvas/model/ThemePalette.h"
#include "document/Document.h"
#include "export/ExportQueue.h"
#include "export/ReadinessWait.h"
#include "export/RenderedGeometry.h"
#include "export/RendererIdentifier.h"
#include "store/DocumentFiles.h"

namespace quillory {

enum class ImageFormat { Png, Svg };

std::string_view toString(ImageFormat format);
std::optional<ImageFormat> parseImageFormat(std::string_view text);
std::string_view mimeType(ImageFormat format);

inline constexpr double kDefaultPngScale = 2;
inline constexpr double kDefaultSvgScale = 1;

struct ExportOptions {
    ImageFormat format = ImageFormat::Png;
    std::string outputPath;
    std::optional<double> scale;  // PNG pixels per canvas unit; SVG ignores it
    // A PNG is drawn at a smaller scale when need be to fit these pixels.
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    // Only the area around these nodes is drawn; empty: the whole document.
    std::vector<std::string> focusNodeIds;
    std::optional<Theme> theme;
    std::optional<Background> background;
    // Called on the export's worker thread as soon as the drawn geometry is
    // measured, before the image is painted, so what is worked out from the
    // geometry can go on beside the painting. The result carries it too.
    std::function<void(const std::shared_ptr<const RenderedGeometry>&)> geometryMeasured;
};

struct ExportResult {
    std::string outputPath;
    ImageFormat format = ImageFormat::Png;
    // PNG: the pixels written; SVG: the bounds' size, a whole number that
    // may be far beyond any integer type for nodes far apart.
    double width = 0;
    double height = 0;
    bool capped = false;  // a PNG scaled down to the raster cap
    double scale = 0;     // PNG: the pixels per canvas unit drawn
    std::string implementation{kRendererIdentifier};
    ResolvedTheme theme = ResolvedTheme::Light;
    std::string background;  // the colour used, or "transparent"
    // Shared, not copied, on its way to the caller: it holds the sampled
    // route of every connector.
    std::shared_ptr<const RenderedGeometry> geometry;
};

// {"background", "format", "height", "implementation", "mimeType", "outputPath", "theme", "width"},
// and for a PNG "scale", without the geometry.
Json toJson(const ExportResult& result);

// The refusal for an output path that cannot take an image: a folder, or a
// file in a folder that does not exist. Nothing when the path may be tried.
std::optional<std::string> outputPathProblem(const std::string& path);

class CanvasCapture;

class ImageExporter : public QObject {
    Q_OBJECT

public:
    // The canonical canvas, or null while there is none.
    using CanvasSource = std::function<CanvasCapture*()>;

    // `files` writes the image (atomically) and must outlive the exporter.
    ImageExporter(DocumentFiles& files, CanvasSource canvas, QObject* parent = nullptr);
    ~ImageExporter() override;

    // Queues an export of `document`. For its duration the canvas shows the
    // document (pinned, with the options' theme and background), then goes
    // back to what it showed. Fails with ExportError, or the file
    // services' HostError; a failed export writes nothing.
    QFuture<ExportResult> exportImage(Document document, ExportOptions options);

    // For tests: a shorter deadline or an injected clock.
    void setReadinessOptions(ReadinessWaitOptions options) { readiness_ = std::move(options); }

    const ExportQueue& queue() const { return queue_; }

private:
    DocumentFiles& files_;
    CanvasSource canvas_;
    ReadinessWaitOptions readiness_;
    ExportQueue queue_;
    QThreadPool worker_;
};

}  // namespace quillory
