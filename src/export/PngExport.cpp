#include "export/PngExport.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <latch>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <QPainter>
#include <QThreadPool>

#include "export/ExportError.h"
#include "export/FastDeflate.h"

namespace quillory {

namespace {

// Slices of the encoder smaller than this are not worth a thread of their own.
constexpr int kMinBandRows = 256;

// The side of a painted tile in pixels. Small enough that a long line cut
// to a tile spans a small box; large enough that the per-tile pass over the
// lists stays cheap.
constexpr int kTileSide = 512;

std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Threads that paint bands. They are kept for the life of the program:
// each keeps its own font engines and shadow images, which a fresh thread
// would have to make again for every export.
QThreadPool& bandPainters() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// One tile of the raster: the lists it touches, drawn onto a view of its
// pixels. The tile is the painter's device and its clip, so long solid
// strokes are cut to it before Qt strokes them: Qt's cost for a wide
// antialiased line grows with the box it spans, however little of it shows.
void paintTile(QImage& tile, const QPoint& topLeft, const ExportLayer& layer, const ExportBounds& bounds,
               double scale) {
    // Each painting thread keeps the labels it has shaped: every export
    // draws the same labels again. The threads live as long as the program,
    // so the glyphs never outlive their font engines.
    thread_local ShapedTextCache shapedText;
    const UseShapedTextCache useShapedText(shapedText);
    QPainter painter(&tile);
    painter.setClipRect(tile.rect());
    painter.translate(-topLeft.x(), -topLeft.y());
    painter.scale(scale, scale);
    painter.translate(bounds.margin - bounds.x, bounds.margin - bounds.y);
    // The tile in canvas units: lists wholly outside are skipped.
    const QRectF visible(bounds.x - bounds.margin + topLeft.x() / scale, bounds.y - bounds.margin + topLeft.y() / scale,
                         tile.width() / scale, tile.height() / scale);
    for (const DisplayList& list : layer.lists) {
        if (!list.bounds.isNull() && !list.bounds.translated(list.origin).intersects(visible)) continue;
        painter.save();
        painter.translate(list.origin);
        paintDisplayList(painter, list, false);
        painter.restore();
    }
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void appendChunk(QByteArray& png, const char* type, std::string_view data) {
    std::string chunk;
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.data()) + 4,
                            static_cast<uInt>(chunk.size() - 4));
    appendBigEndian(chunk, static_cast<std::uint32_t>(crc));
    png.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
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

ExportPainting::ExportPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                               const std::optional<QColor>& background) {
    // Opaque images carry no alpha: less to fill, blend and encode.
    const bool opaque = background && background->alpha() == 255;
    try {
        image_ = QImage(size.width, size.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc&) {
        image_ = QImage();
    }
    if (image_.isNull()) {
        throw ExportError("Could not allocate an image of " + std::to_string(size.width) + " × " +
                          std::to_string(size.height) + " pixels");
    }
    const QColor fill = background ? *background : QColor(Qt::transparent);

    const int columns = (size.width + kTileSide - 1) / kTileSide;
    const int rows = (size.height + kTileSide - 1) / kTileSide;
    const int tiles = columns * rows;
    const int threads = std::clamp(tiles, 1, bandPainters().maxThreadCount());
    // Taken once: bits() on a shared image from several threads would race.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const qsizetype pixelBytes = image_.depth() / 8;
    const QImage::Format format = image_.format();
    // Each thread takes the next tile until none are left, so a thread that
    // drew empty tiles helps with the busy ones.
    next_ = std::make_unique<std::atomic<int>>(0);
    painted_ = std::make_unique<std::latch>(threads);
    for (int thread = 0; thread < threads; ++thread) {
        bandPainters().start([=, &layer, &bounds, painted = painted_.get(), next = next_.get(), scale = size.scale] {
            for (int index = (*next)++; index < tiles; index = (*next)++) {
                const QPoint topLeft(index % columns * kTileSide, index / columns * kTileSide);
                const int width = std::min(kTileSide, size.width - topLeft.x());
                const int height = std::min(kTileSide, size.height - topLeft.y());
                // A view onto the tile's pixels of the one image, filled
                // here rather than all at once before the threads start.
                QImage view(bits + topLeft.y() * stride + topLeft.x() * pixelBytes, width, height, stride, format);
                view.fill(fill);
                paintTile(view, topLeft, layer, bounds, scale);
            }
            painted->count_down();
        });
    }
}

ExportPainting::~ExportPainting() {
    if (painted_) painted_->wait();
}

QImage ExportPainting::finish() {
    painted_->wait();
    return std::move(image_);
}

QImage paintExportLayer(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                        const std::optional<QColor>& background) {
    return ExportPainting(layer, bounds, size, background).finish();
}

QByteArray encodePng(const QImage& image, int compressionLevel) {
    if (image.isNull()) throw ExportError("Could not encode the PNG image: the image is empty");
    // Opaque images are written as RGB, others as straight (not
    // premultiplied) RGBA, 8 bits a channel.
    const bool opaque = !image.hasAlphaChannel();
    // Opaque 32-bit rows (what the painter makes) are packed to RGB inside
    // the slices, on their threads; other formats are converted up front.
    const bool packInSlices = image.format() == QImage::Format_RGB32;
    const QImage source =
        packInSlices ? image : image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (source.isNull()) throw ExportError("Could not encode the PNG image: out of memory");
    const int width = source.width();
    const int height = source.height();
    const std::size_t pixelBytes = opaque ? 3 : 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    const bool fast = compressionLevel == kPngFastCompression;
    const int level = std::clamp(compressionLevel, 0, 9);

    // Rows are compressed in slices on several threads; each slice ends on a
    // byte boundary (a full flush), so the slices joined make one stream,
    // whose checksum is combined from theirs.
    const int threads = bandPainters().maxThreadCount();
    const int slices = std::clamp(height / kMinBandRows, 1, threads);
    const int rowsPerSlice = (height + slices - 1) / slices;
    struct Slice {
        std::string deflated;
        uLong adler = 1;
        uLong length = 0;
        bool failed = false;
    };
    std::vector<Slice> parts(static_cast<std::size_t>(slices));
    std::latch compressed(slices);
    for (int index = 0; index < slices; ++index) {
        bandPainters().start([&, index] {
            Slice& part = parts[static_cast<std::size_t>(index)];
            const int first = index * rowsPerSlice;
            const int last = std::min(height, first + rowsPerSlice);
            z_stream stream{};
            std::optional<FastDeflate> encoder;
            if (fast) {
                encoder.emplace(part.deflated);
            } else if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                part.failed = true;
                compressed.count_down();
                return;
            }
            // This row and the one before, for the encoder to compare.
            std::vector<unsigned char> row(rowBytes + 1);
            std::vector<unsigned char> above(rowBytes + 1);
            std::vector<unsigned char> out(fast ? 0
                                                : std::max<std::size_t>(deflateBound(&stream, rowBytes + 1), 65536));
            // Every slice has rows: there are at most height / 256 of them.
            for (int y = first; y < last; ++y) {
                const bool lastRow = y == last - 1;
                // The "Sub" filter: each byte less the one a pixel to its left.
                row[0] = 1;
                unsigned char* filtered = row.data() + 1;
                if (packInSlices) {
                    // Opaque 32-bit pixels packed to RGB on the way.
                    const auto* rgb = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                    unsigned char left[3] = {0, 0, 0};
                    for (int x = 0; x < width; ++x) {
                        const QRgb pixel = rgb[x];
                        const unsigned char red = static_cast<unsigned char>(pixel >> 16);
                        const unsigned char green = static_cast<unsigned char>(pixel >> 8);
                        const unsigned char blue = static_cast<unsigned char>(pixel);
                        filtered[0] = static_cast<unsigned char>(red - left[0]);
                        filtered[1] = static_cast<unsigned char>(green - left[1]);
                        filtered[2] = static_cast<unsigned char>(blue - left[2]);
                        left[0] = red;
                        left[1] = green;
                        left[2] = blue;
                        filtered += 3;
                    }
                } else {
                    const auto* pixels = reinterpret_cast<const unsigned char*>(source.constScanLine(y));
                    for (std::size_t i = 0; i < rowBytes; ++i) {
                        filtered[i] =
                            static_cast<unsigned char>(pixels[i] - (i >= pixelBytes ? pixels[i - pixelBytes] : 0));
                    }
                }
                const auto inputSize = static_cast<uInt>(rowBytes + 1);
                part.adler = adler32(part.adler, row.data(), inputSize);
                part.length += inputSize;
                if (fast) {
                    encoder->addRow(row.data(), rowBytes + 1, y > first ? above.data() : nullptr);
                    if (lastRow) encoder->finish(index + 1 == slices);
                    std::swap(row, above);
                    continue;
                }
                stream.next_in = row.data();
                stream.avail_in = inputSize;
                const int flush = !lastRow ? Z_NO_FLUSH : index + 1 == slices ? Z_FINISH : Z_FULL_FLUSH;
                do {
                    stream.next_out = out.data();
                    stream.avail_out = static_cast<uInt>(out.size());
                    const int status = deflate(&stream, flush);
                    if (status == Z_STREAM_ERROR) {
                        part.failed = true;
                        break;
                    }
                    part.deflated.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
                } while (stream.avail_out == 0);
            }
            if (!fast) deflateEnd(&stream);
            compressed.count_down();
        });
    }
    compressed.wait();

    std::string zlib("\x78\x01", 2);
    uLong adler = 1;
    for (const Slice& part : parts) {
        if (part.failed) throw ExportError("Could not encode the PNG image: compression failed");
        zlib += part.deflated;
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.length));
    }
    appendBigEndian(zlib, static_cast<std::uint32_t>(adler));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8);               // bits per channel
    header += static_cast<char>(opaque ? 2 : 6);  // RGB or RGBA
    header += std::string(3, '\0');               // deflate, adaptive filters, no interlace
    appendChunk(png, "IHDR", header);
    // Chunks hold at most 2^31 − 1 bytes; a few megabytes each keeps readers happy.
    constexpr std::size_t kChunkBytes = 1 << 22;
    for (std::size_t offset = 0; offset < zlib.size(); offset += kChunkBytes) {
        appendChunk(png, "IDAT", std::string_view(zlib).substr(offset, kChunkBytes));
    }
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace quillory
