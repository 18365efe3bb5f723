#pragma once

// The PNG painter: the captured scene layer drawn with QPainter onto a
// raster framed by the export bounds, then encoded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QColor>
#include <QImage>

#include "canvas/paint/ShapedTextCache.h"
#include "canvas/paint/StrokeOutlineCache.h"
#include "export/ExportBounds.h"
#include "export/ExportLayer.h"

namespace quillory {

// Rasters are capped so that one export cannot take the machine's memory:
// the longer side at 16384 pixels and the area at 64 megapixels (256 MiB
// at four bytes a pixel). A larger request is scaled down proportionally.
inline constexpr int kMaxRasterSide = 16384;
inline constexpr double kMaxRasterPixels = 64.0 * 1024 * 1024;

// The raster an export at `scale` makes of `bounds`.
struct RasterSize {
    int width = 0;  // pixels, each side bounds × scale rounded up, then capped
    int height = 0;
    double scale = 0;  // pixels per canvas unit actually drawn
    bool capped = false;
    friend bool operator==(const RasterSize&, const RasterSize&) = default;
};

// Throws ExportError for a scale that is not a finite number above 0.
RasterSize planRaster(const ExportBounds& bounds, double scale);

// The largest scale, at most `scale`, at which the raster of `bounds` is at
// most `maxWidth` × `maxHeight` pixels (each bound optional).
double fitScale(const ExportBounds& bounds, double scale, std::optional<int> maxWidth, std::optional<int> maxHeight);

// Draws `layer` so that canvas point (bounds.x, bounds.y) lands at
// (margin, margin) × scale, over `background` (none: transparent). Large
// rasters are painted in bands of rows on several threads. Throws ExportError when
// the raster cannot be allocated.
QImage paintExportLayer(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                        const std::optional<QColor>& background);

// The same, begun on the painting threads while the caller goes on with
// other work; finish() waits for the tiles and hands the image over. The
// layer and bounds must outlive it; destroying it waits for the tiles too.
class ExportPainting {
public:
    // Throws ExportError when the raster cannot be allocated.
    ExportPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                   const std::optional<QColor>& background);
    ~ExportPainting();
    ExportPainting(const ExportPainting&) = delete;
    ExportPainting& operator=(const ExportPainting&) = delete;

    QImage finish();

private:
    QImage image_;
    std::unique_ptr<std::latch> painted_;
    std::unique_ptr<StrokeOutlineCache> outlines_;
};

// Where a PNG file goes as it is made: called with the file's bytes piece
// by piece, in order, one call at a time, from the painting threads.
using PngSink = std::function<void(std::string_view bytes)>;

// A PNG file of `layer` painted as paintExportLayer paints it, begun on the
// painting threads while the caller goes on with other work. The raster is
// never held whole: each thread paints a band of rows and compresses it
// while its pixels are still in the cache, and the bands go to the sink as
// soon as those before them have. The layer and bounds must outlive it;
// destroying it waits for the threads.
class PngPainting {
public:
    // The file gathered in memory, for finish() to hand over.
    PngPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                const std::optional<QColor>& background);
    // The file handed to `sink`. A sink that throws stops the painting, and
    // finish() throws the same.
    PngPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                const std::optional<QColor>& background, PngSink sink);
    ~PngPainting();
    PngPainting(const PngPainting&) = delete;
    PngPainting& operator=(const PngPainting&) = delete;

    // Waits for the bands: the gathered file, or nothing when a sink took
    // it. Throws ExportError when a band could not be allocated.
    QByteArray finish();

private:
    struct Bands;
    std::unique_ptr<Bands> bands_;
};

// The resolution an image of `scale` pixels per canvas unit is marked with:
// a canvas unit is a CSS pixel, 96 to the inch, so 96 × scale dots per inch,
// as the pixels per metre a PNG's pHYs chunk holds (at least 1).
inline constexpr double kCssDotsPerInch = 96;
std::uint32_t pngPixelsPerMetre(double scale);

// PNG bytes of `image`: RGB when the image has no alpha channel, RGBA
// otherwise, the rows compressed in slices on several threads. With
// kPngFastCompression (the default) by the run-length encoder made for
// diagram images, otherwise by zlib at `compressionLevel` (0..9). Throws
// ExportError when encoding fails.
inline constexpr int kPngFastCompression = -1;
QByteArray encodePng(const QImage& image, int compressionLevel = kPngFastCompression);

}  // namespace quillory
