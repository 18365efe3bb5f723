#include "export/PngExport.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "export/ExportError.h"

namespace quillory {

namespace {

// Bands smaller than this are not worth a thread of their own.
constexpr int kMinBandRows = 256;

std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

void paintBand(QImage& band, int firstRow, const ExportLayer& layer, const ExportBounds& bounds, double scale) {
    QPainter painter(&band);
    painter.translate(0, -firstRow);
    painter.scale(scale, scale);
    painter.translate(bounds.margin - bounds.x, bounds.margin - bounds.y);
    // The band's rows in canvas units: lists wholly outside are skipped.
    const QRectF visible(bounds.x - bounds.margin, bounds.y - bounds.margin + firstRow / scale, band.width() / scale,
                         band.height() / scale);
    for (const DisplayList& list : layer.lists) {
        if (!list.bounds.isNull() && !list.bounds.translated(list.origin).intersects(visible)) continue;
        painter.save();
        painter.translate(list.origin);
        paintDisplayList(painter, list, false);
        painter.restore();
    }
}

}  // namespace

RasterSize planRaster(const ExportBounds& bounds, double scale) {
    if (!std::isfinite(scale) || scale <= 0) throw ExportError("Invalid export scale: " + numberText(scale));
    const double width = std::ceil(bounds.width * scale);
    const double height = std::ceil(bounds.height * scale);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) {
        throw ExportError("Invalid export size: " + numberText(width) + " × " + numberText(height));
    }
    const double bySide = kMaxRasterSide / std::max(width, height);
    const double byArea = std::sqrt(kMaxRasterPixels / (width * height));
    const double factor = std::min(bySide, byArea);
    if (factor >= 1) return {static_cast<int>(width), static_cast<int>(height), scale, false};
    RasterSize size;
    size.capped = true;
    size.scale = scale * factor;
    // Rounded down (a hair of slack for the division) so the cap holds.
    size.width = std::clamp(static_cast<int>(std::floor(width * factor + 1e-6)), 1, kMaxRasterSide);
    size.height = std::clamp(static_cast<int>(std::floor(height * factor + 1e-6)), 1, kMaxRasterSide);
    return size;
}

QImage paintExportLayer(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                        const std::optional<QColor>& background) {
    // Opaque images carry no alpha: less to fill, blend and encode.
    const bool opaque = background && background->alpha() == 255;
    QImage image;
    try {
        image = QImage(size.width, size.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc&) {
        image = QImage();
    }
    if (image.isNull()) {
        throw ExportError("Could not allocate an image of " + std::to_string(size.width) + " × " +
                          std::to_string(size.height) + " pixels");
    }
    image.fill(background ? *background : QColor(Qt::transparent));

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = std::clamp(size.height / kMinBandRows, 1, static_cast<int>(cores));
    const int rowsPerBand = (size.height + bands - 1) / bands;
    std::vector<std::thread> painters;
    for (int band = 0; band < bands; ++band) {
        const int first = band * rowsPerBand;
        const int rows = std::min(rowsPerBand, size.height - first);
        if (rows <= 0) break;
        const auto paint = [&image, &layer, &bounds, scale = size.scale, first, rows] {
            // A view onto the band's rows of the one image.
            QImage view(image.bits() + static_cast<qsizetype>(first) * image.bytesPerLine(), image.width(), rows,
                        image.bytesPerLine(), image.format());
            paintBand(view, first, layer, bounds, scale);
        };
        if (band + 1 == bands) {
            paint();
        } else {
            painters.emplace_back(paint);
        }
    }
    for (auto& painter : painters) painter.join();
    return image;
}

QByteArray encodePng(const QImage& image, int compressionLevel) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer maps quality q to zlib level (100 − q) × 9 / 91.
    const int level = std::clamp(compressionLevel, 0, 9);
    writer.setQuality(100 - (level * 91 + 8) / 9);
    if (!writer.write(image))
        throw ExportError("Could not encode the PNG image: " + writer.errorString().toStdString());
    return bytes;
}

}  // namespace quillory
