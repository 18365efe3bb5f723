#include "export/PngExport.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <latch>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <QPainter>
#include <QThreadPool>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLORY_PNG_SSSE3 1
#endif

#include "deflate/FastDeflate.h"
#include "export/ExportError.h"

namespace quillory {

namespace {

// Slices of the encoder smaller than this are not worth a thread of their own.
constexpr int kMinBandRows = 256;

// A painted band is as wide as the raster and about this many bytes: small
// enough to stay in the processor's cache between painting and encoding,
// large enough that a long connector is not cut and painted again in too
// many bands (8 MiB against 2 MiB took a third off the processor time of
// the 1000-node sample). Each band cuts long strokes to itself, so a wide
// antialiased line costs Qt the box it spans inside the band, not the box
// of the whole line.
constexpr int kBandBytes = 8 << 20;

// Enough bands, too, that the painting threads share the work evenly: a
// thread left with the last of a few large bands would paint alone.
constexpr int kLeastBands = 8;

int bandRowsFor(const RasterSize& size) {
    const int byBytes = kBandBytes / (std::max(size.width, 1) * 4);
    const int byCount = (size.height + kLeastBands - 1) / kLeastBands;
    return std::clamp(std::min(byBytes, byCount), 8, 512);
}

std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The threads that paint bands: Qt's shared pool. The raster engine splits
// a large fill over that pool and waits for it unless the painting thread is
// one of its own; a band painted on another thread would hand most of its
// fills to the pool and wait, two threads doing the work of one. The threads
// are kept for the life of the program: each keeps its own font engines,
// shaped labels and shadow images, which a fresh thread would make again.
// Each task paints one band, so the GUI thread's own fills, which the pool
// runs first, never wait long behind an export.
QThreadPool& bandPainters() {
    static QThreadPool* pool = [] {
        QThreadPool* threads = QThreadPool::globalInstance();
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// One band of the raster: the lists it touches, drawn onto a view of its
// pixels. The band is the painter's device and its clip, so long solid
// strokes are cut to it before Qt strokes them: Qt's cost for a wide
// antialiased line grows with the box it spans, however little of it shows.
void paintBand(QImage& band, const QPoint& topLeft, const ExportLayer& layer, const ExportBounds& bounds, double scale,
               StrokeOutlineCache& outlines) {
    // Each painting thread keeps the labels it has shaped: every export
    // draws the same labels again. The glyphs hold references to the
    // thread's font engines, so they stay valid until the thread ends.
    thread_local ShapedTextCache shapedText;
    const UseShapedTextCache useShapedText(shapedText);
    // A shape cut by several bands is stroked once for all of them.
    const UseStrokeOutlineCache useOutlines(outlines);
    QPainter painter(&band);
    painter.setClipRect(band.rect());
    painter.translate(-topLeft.x(), -topLeft.y());
    painter.scale(scale, scale);
    painter.translate(bounds.margin - bounds.x, bounds.margin - bounds.y);
    // The band in canvas units: lists wholly outside are skipped.
    const QRectF visible(bounds.x - bounds.margin + topLeft.x() / scale, bounds.y - bounds.margin + topLeft.y() / scale,
                         band.width() / scale, band.height() / scale);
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

void appendChunk(std::string& png, const char* type, std::string_view data) {
    const std::size_t start = png.size();
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    png.append(type, 4);
    png.append(data);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + start + 4),
                            static_cast<uInt>(data.size() + 4));
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// A PNG file is written in three parts, so that the image data between them
// can be written a band at a time as the bands are done.
//
// The signature, the header and the first image data chunk, which holds
// the zlib stream's two-byte header (chunk boundaries in the image data
// mean nothing to a reader).
std::string pngHead(int width, int height, bool opaque, std::optional<double> scale) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8);               // bits per channel
    header += static_cast<char>(opaque ? 2 : 6);  // RGB or RGBA
    header += std::string(3, '\0');               // deflate, adaptive filters, no interlace
    appendChunk(png, "IHDR", header);
    if (scale) {
        // Office programs size an image by its resolution: a scale-2 image
        // keeps the size of a scale-1 one.
        const std::uint32_t perMetre = pngPixelsPerMetre(*scale);
        std::string density;
        appendBigEndian(density, perMetre);
        appendBigEndian(density, perMetre);
        density += static_cast<char>(1);  // the unit is the metre
        appendChunk(png, "pHYs", density);
    }
    appendChunk(png, "IDAT", std::string_view("\x78\x01", 2));
    return png;
}

// Compressed data as image data chunks. Chunks may hold 2^31 − 1 bytes; a
// few megabytes each keeps readers happy.
std::string idatChunks(std::string_view deflated) {
    constexpr std::size_t kChunkBytes = 1 << 22;
    std::string chunks;
    chunks.reserve(deflated.size() + (deflated.size() / kChunkBytes + 1) * 12);
    for (std::size_t offset = 0; offset < deflated.size(); offset += kChunkBytes) {
        appendChunk(chunks, "IDAT", deflated.substr(offset, kChunkBytes));
    }
    return chunks;
}

// The zlib stream's checksum in a chunk of its own, then the end.
std::string pngTail(uLong adler) {
    std::string checksum;
    appendBigEndian(checksum, static_cast<std::uint32_t>(adler));
    std::string tail;
    appendChunk(tail, "IDAT", checksum);
    appendChunk(tail, "IEND", {});
    return tail;
}

// a − b in each of the four bytes separately (each modulo 256).
constexpr std::uint32_t bytewiseDifference(std::uint32_t a, std::uint32_t b) {
    constexpr std::uint32_t kHigh = 0x80808080;
    return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}
static_assert(bytewiseDifference(0x00ff0110, 0x01010220) == 0xfffefff0);

#if defined(QUILLORY_PNG_SSSE3)
// SSSE3 is in every x86-64 processor of the last fifteen years but not in
// the baseline the program is built for, so it is asked for at run time.
bool haveSsse3() {
    static const bool result = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return result;
}

// The sum of the four 32-bit lanes, modulo 2^32.
__attribute__((target("ssse3"))) std::uint32_t laneSum(__m128i lanes) {
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes));
}

// Adds `blocks` blocks of sixteen bytes (at most 5552 bytes, from reduced
// sums) to the Adler-32 sums: the weighted sum of a block (16 × the first
// byte + 15 × the second ...) by a multiply-add, the plain sum by a sum of
// absolute differences from zero.
__attribute__((target("ssse3"))) void adlerBlocksSsse3(std::uint32_t& low, std::uint32_t& high,
                                                       const unsigned char* data, std::size_t blocks) {
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = _mm_cvtsi32_si128(static_cast<int>(low));
    __m128i weighted = _mm_cvtsi32_si128(static_cast<int>(high));
    // The plain sum before each block, added up: each block adds 16 times it.
    __m128i before = zero;
    for (; blocks > 0; --blocks, data += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        before = _mm_add_epi32(before, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(bytes, weights), ones));
    }
    // Lanes may wrap; their sum modulo 2^32 is still exact, since the totals
    // fit 32 bits.
    low = laneSum(sums);
    high = laneSum(_mm_add_epi32(weighted, _mm_slli_epi32(before, 4)));
}

// The "Sub" filter four pixels at a time: each pixel less the one to its
// left (the one before the first, zero), its bytes then put in PNG's order
// by one shuffle, which for opaque rows keeps three bytes a pixel and so
// writes up to four bytes past the row's end. Returns the pixels done.
template <int kPixelBytes>
__attribute__((target("ssse3"))) int subFilterSsse3(const QRgb* pixels, int width, unsigned char* out) {
    const __m128i order = kPixelBytes == 3 ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                                           : _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    __m128i left = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i difference = _mm_sub_epi8(here, _mm_alignr_epi8(here, left, 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kPixelBytes * x), _mm_shuffle_epi8(difference, order));
        left = here;
    }
    return x;
}
#endif

// zlib's Adler-32 checksum, the same value, taken sixteen bytes at a time:
// the sums of a block do not depend on each other, so they are done side by
// side, where zlib's loop adds one byte after another.
uLong adlerOf(uLong adler, const unsigned char* data, std::size_t size) {
    constexpr std::uint32_t kModulus = 65521;
    // The most bytes before the sums could overflow 32 bits.
    constexpr std::size_t kMostBeforeReduce = 5552;
    auto low = static_cast<std::uint32_t>(adler & 0xffff);
    auto high = static_cast<std::uint32_t>((adler >> 16) & 0xffff);
    while (size > 0) {
        std::size_t count = std::min(size, kMostBeforeReduce);
        size -= count;
#if defined(QUILLORY_PNG_SSSE3)
        if (haveSsse3()) {
            adlerBlocksSsse3(low, high, data, count / 16);
            data += count & ~std::size_t{15};
            count &= 15;
        }
#endif
        for (; count >= 16; count -= 16, data += 16) {
            std::uint32_t sum = 0;
            std::uint32_t weighted = 0;
            for (std::uint32_t i = 0; i < 16; ++i) {
                sum += data[i];
                weighted += (16 - i) * data[i];
            }
            high += 16 * low + weighted;
            low += sum;
        }
        for (; count > 0; --count) {
            low += *data++;
            high += low;
        }
        low %= kModulus;
        high %= kModulus;
    }
    return (static_cast<uLong>(high) << 16) | low;
}

// A run of rows compressed on its own: a piece of the zlib stream that
// ends on a byte boundary, with the checksum of its input.
struct CompressedSlice {
    std::string deflated;
    uLong adler = 1;
    uLong length = 0;
    bool failed = false;
};

// Turns pixel rows into PNG scanlines and compresses them into one slice:
// opaque rows packed to RGB, others to straight RGBA, each under the "Sub"
// filter (each byte less the one a pixel to its left).
class RowEncoder {
public:
    // `format` is RGB32 or ARGB32 (straight alpha).
    RowEncoder(CompressedSlice& out, int width, QImage::Format format, int compressionLevel)
        : out_(out),
          width_(width),
          format_(format),
          pixelBytes_(format == QImage::Format_RGB32 ? 3 : 4),
          rowBytes_(static_cast<std::size_t>(width) * pixelBytes_),
          fast_(compressionLevel == kPngFastCompression),
          row_(rowBytes_ + 1 + kRowSlack),
          above_(rowBytes_ + 1 + kRowSlack) {
        if (fast_) {
            encoder_.emplace(out.deflated);
        } else if (deflateInit2(&stream_, std::clamp(compressionLevel, 0, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
                   Z_OK) {
            out.failed = true;
        } else {
            streamOpen_ = true;
            zlibOut_.resize(std::max<std::size_t>(deflateBound(&stream_, rowBytes_ + 1), 65536));
        }
    }
    ~RowEncoder() {
        if (streamOpen_) deflateEnd(&stream_);
    }
    RowEncoder(const RowEncoder&) = delete;
    RowEncoder& operator=(const RowEncoder&) = delete;

    void addRow(const uchar* pixels) {
        if (out_.failed) return;
        row_[0] = 1;
        filterRow(pixels, row_.data() + 1);
        const auto inputSize = static_cast<uInt>(rowBytes_ + 1);
        out_.adler = adlerOf(out_.adler, row_.data(), rowBytes_ + 1);
        out_.length += inputSize;
        if (fast_) {
            encoder_->addRow(row_.data(), rowBytes_ + 1, haveAbove_ ? above_.data() : nullptr);
            std::swap(row_, above_);
            haveAbove_ = true;
        } else {
            stream_.next_in = row_.data();
            stream_.avail_in = inputSize;
            deflateAll(Z_NO_FLUSH);
        }
    }

    // Ends the slice: the end of the stream when `last`, otherwise a full
    // flush so that the next slice's data may follow.
    void finish(bool last) {
        if (out_.failed) return;
        if (fast_) {
            encoder_->finish(last);
            return;
        }
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        deflateAll(last ? Z_FINISH : Z_FULL_FLUSH);
    }

private:
    void filterRow(const uchar* pixels, unsigned char* filtered) const {
        const auto* argb = reinterpret_cast<const QRgb*>(pixels);
        int x = 0;
#if defined(QUILLORY_PNG_SSSE3)
        if (haveSsse3()) {
            x = format_ == QImage::Format_RGB32 ? subFilterSsse3<3>(argb, width_, filtered)
                                                : subFilterSsse3<4>(argb, width_, filtered);
        }
#endif
        QRgb left = x > 0 ? argb[x - 1] : 0;
        filtered += static_cast<std::size_t>(x) * pixelBytes_;
        if (format_ == QImage::Format_RGB32) {
            for (; x < width_; ++x) {
                const QRgb pixel = argb[x];
                // Each byte less the one to its left, all four at once, with
                // no borrow from one byte into the next; stored as blue,
                // green, red so that the low three bytes are the RGB order.
                const std::uint32_t difference = bytewiseDifference(pixel, left);
                filtered[0] = static_cast<unsigned char>(difference >> 16);
                filtered[1] = static_cast<unsigned char>(difference >> 8);
                filtered[2] = static_cast<unsigned char>(difference);
                left = pixel;
                filtered += 3;
            }
            return;
        }
        for (; x < width_; ++x) {
            const QRgb pixel = argb[x];
            filtered[0] = static_cast<unsigned char>((pixel >> 16) - (left >> 16));
            filtered[1] = static_cast<unsigned char>((pixel >> 8) - (left >> 8));
            filtered[2] = static_cast<unsigned char>(pixel - left);
            filtered[3] = static_cast<unsigned char>((pixel >> 24) - (left >> 24));
            left = pixel;
            filtered += 4;
        }
    }

    void deflateAll(int flush) {
        do {
            stream_.next_out = zlibOut_.data();
            stream_.avail_out = static_cast<uInt>(zlibOut_.size());
            if (deflate(&stream_, flush) == Z_STREAM_ERROR) {
                out_.failed = true;
                return;
            }
            out_.deflated.append(reinterpret_cast<const char*>(zlibOut_.data()), zlibOut_.size() - stream_.avail_out);
        } while (stream_.avail_out == 0);
    }

    // Room past a row's end for the filter's wide stores.
    static constexpr std::size_t kRowSlack = 16;

    CompressedSlice& out_;
    int width_;
    QImage::Format format_;
    std::size_t pixelBytes_;
    std::size_t rowBytes_;
    bool fast_;
    // This row and the one before, for the encoder to compare.
    std::vector<unsigned char> row_;
    std::vector<unsigned char> above_;
    bool haveAbove_ = false;
    std::optional<FastDeflate> encoder_;
    z_stream stream_{};
    bool streamOpen_ = false;
    std::vector<unsigned char> zlibOut_;
};

// The PNG file of the slices joined in order.
QByteArray assemblePng(int width, int height, bool opaque, const std::vector<CompressedSlice>& parts) {
    std::string png = pngHead(width, height, opaque, std::nullopt);
    uLong adler = 1;
    for (const CompressedSlice& part : parts) {
        if (part.failed) throw ExportError("Could not encode the PNG image: compression failed");
        png += idatChunks(part.deflated);
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.length));
    }
    png += pngTail(adler);
    return QByteArray(png.data(), static_cast<qsizetype>(png.size()));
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

double fitScale(const ExportBounds& bounds, double scale, std::optional<int> maxWidth, std::optional<int> maxHeight) {
    // A hair under the quotient, so that rounding the side up cannot pass it.
    const auto within = [](double pixels, double units) { return pixels / units * (1 - 1e-12); };
    if (maxWidth && bounds.width > 0) scale = std::min(scale, within(*maxWidth, bounds.width));
    if (maxHeight && bounds.height > 0) scale = std::min(scale, within(*maxHeight, bounds.height));
    return scale;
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
    // The same bands as an encoded export paints, so both give the same pixels.
    const int rows = bandRowsFor(size);
    const int bands = (size.height + rows - 1) / rows;
    // Taken once: bits() on a shared image from several threads would race.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const QImage::Format format = image_.format();
    painted_ = std::make_unique<std::latch>(bands);
    outlines_ = std::make_unique<StrokeOutlineCache>();
    for (int index = 0; index < bands; ++index) {
        bandPainters().start(
            [=, &layer, &bounds, painted = painted_.get(), outlines = outlines_.get(), scale = size.scale] {
                const int top = index * rows;
                QImage view(bits + top * stride, size.width, std::min(rows, size.height - top), stride, format);
                view.fill(fill);
                paintBand(view, QPoint(0, top), layer, bounds, scale, *outlines);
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

struct PngPainting::Bands {
    Bands(int count, PngSink to)
        : slices(static_cast<std::size_t>(count)),
          chunks(static_cast<std::size_t>(count)),
          encoded(static_cast<std::size_t>(count), 0),
          sink(std::move(to)),
          done(count) {}

    // Called by each band's thread once its chunks are made: hands every
    // band that is next in order to the sink. One thread at a time does the
    // handing; the others leave theirs for it.
    void deliver(std::size_t band) {
        std::unique_lock lock(mutex);
        encoded[band] = 1;
        if (delivering) return;
        delivering = true;
        while (delivered < slices.size() && encoded[delivered] != 0) {
            std::string bytes = std::move(chunks[delivered]);
            if (delivered == 0) bytes.insert(0, head);
            ++delivered;
            if (delivered == slices.size()) {
                uLong adler = 1;
                for (const CompressedSlice& slice : slices) {
                    adler = adler32_combine(adler, slice.adler, static_cast<z_off_t>(slice.length));
                }
                bytes += pngTail(adler);
            }
            lock.unlock();
            if (!stopped) {
                try {
                    sink(bytes);
                } catch (...) {
                    lock.lock();
                    fail(std::current_exception());
                    lock.unlock();
                }
            }
            bytes = std::string();
            lock.lock();
        }
        delivering = false;
    }

    // With the mutex held.
    void fail(std::exception_ptr error) {
        if (!failure) failure = std::move(error);
        stopped = true;
    }

    std::string head;
    std::vector<CompressedSlice> slices;
    // Each band's image data chunks, until handed to the sink.
    std::vector<std::string> chunks;
    std::vector<char> encoded;
    PngSink sink;
    std::mutex mutex;
    std::size_t delivered = 0;
    bool delivering = false;
    // Set once a band could not be allocated or the sink failed: the bands
    // still to come are not painted, and nothing more is handed over.
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::string gathered;  // the file, when the caller gave no sink
    std::latch done;
    StrokeOutlineCache outlines;
};

PngPainting::PngPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                         const std::optional<QColor>& background)
    : PngPainting(layer, bounds, size, background, {}) {}

PngPainting::PngPainting(const ExportLayer& layer, const ExportBounds& bounds, const RasterSize& size,
                         const std::optional<QColor>& background, PngSink sink) {
    const bool opaque = background && background->alpha() == 255;
    const QColor fill = background ? *background : QColor(Qt::transparent);
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const int rows = bandRowsFor(size);
    const int count = (size.height + rows - 1) / rows;
    bands_ = std::make_unique<Bands>(count, std::move(sink));
    Bands* const state = bands_.get();
    if (!state->sink) state->sink = [state](std::string_view bytes) { state->gathered.append(bytes); };
    state->head = pngHead(size.width, size.height, opaque, size.scale);
    for (int index = 0; index < count; ++index) {
        bandPainters().start([=, &layer, &bounds, scale = size.scale] {
            const auto band = static_cast<std::size_t>(index);
            try {
                if (!state->stopped) {
                    // Each thread keeps one band's pixels, painted and
                    // encoded in turn.
                    thread_local QImage pixels;
                    if (pixels.width() != size.width || pixels.height() < rows || pixels.format() != format) {
                        pixels = QImage();
                        pixels = QImage(size.width, rows, format);
                        if (pixels.isNull()) throw std::bad_alloc();
                    }
                    const int top = index * rows;
                    QImage view(pixels.bits(), size.width, std::min(rows, size.height - top), pixels.bytesPerLine(),
                                format);
                    view.fill(fill);
                    paintBand(view, QPoint(0, top), layer, bounds, scale, state->outlines);
                    // PNG keeps straight alpha; the painter works premultiplied.
                    const QImage straight = opaque ? view : view.convertToFormat(QImage::Format_ARGB32);
                    if (straight.isNull()) throw std::bad_alloc();
                    CompressedSlice& slice = state->slices[band];
                    RowEncoder encoder(slice, size.width, straight.format(), kPngFastCompression);
                    for (int y = 0; y < straight.height(); ++y) encoder.addRow(straight.constScanLine(y));
                    encoder.finish(index + 1 == count);
                    if (slice.failed) throw ExportError("Could not encode the PNG image: compression failed");
                    // The checksums of the chunks are taken here, beside
                    // the other bands, rather than one after another.
                    state->chunks[band] = idatChunks(slice.deflated);
                    slice.deflated = std::string();
                }
            } catch (const std::bad_alloc&) {
                const std::lock_guard lock(state->mutex);
                state->fail(std::make_exception_ptr(ExportError("Could not allocate the memory to paint an image of " +
                                                                std::to_string(size.width) + " × " +
                                                                std::to_string(size.height) + " pixels")));
            } catch (...) {
                const std::lock_guard lock(state->mutex);
                state->fail(std::current_exception());
            }
            state->deliver(band);
            state->done.count_down();
        });
    }
}

PngPainting::~PngPainting() {
    if (bands_) bands_->done.wait();
}

QByteArray PngPainting::finish() {
    bands_->done.wait();
    if (bands_->failure) std::rethrow_exception(bands_->failure);
    return QByteArray(bands_->gathered.data(), static_cast<qsizetype>(bands_->gathered.size()));
}

std::uint32_t pngPixelsPerMetre(double scale) {
    constexpr double kMetresPerInch = 0.0254;
    const double perMetre = kCssDotsPerInch * scale / kMetresPerInch;
    if (!std::isfinite(perMetre) || perMetre < 1) return 1;
    return static_cast<std::uint32_t>(std::min(std::round(perMetre), 4294967295.0));
}

QByteArray encodePng(const QImage& image, int compressionLevel) {
    if (image.isNull()) throw ExportError("Could not encode the PNG image: the image is empty");
    // The row encoder reads opaque RGB32 and straight ARGB32; anything else
    // is converted up front.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    if (source.isNull()) throw ExportError("Could not encode the PNG image: out of memory");
    const int height = source.height();

    // Rows are compressed in slices on several threads; each slice ends on a
    // byte boundary (a full flush), so the slices joined make one stream,
    // whose checksum is combined from theirs.
    const int threads = bandPainters().maxThreadCount();
    const int slices = std::clamp(height / kMinBandRows, 1, threads);
    const int rowsPerSlice = (height + slices - 1) / slices;
    std::vector<CompressedSlice> parts(static_cast<std::size_t>(slices));
    std::latch compressed(slices);
    for (int index = 0; index < slices; ++index) {
        bandPainters().start([&, index] {
            const int first = index * rowsPerSlice;
            const int last = std::min(height, first + rowsPerSlice);
            // Every slice has rows: there are at most height / 256 of them.
            RowEncoder encoder(parts[static_cast<std::size_t>(index)], source.width(), source.format(),
                               compressionLevel);
            for (int y = first; y < last; ++y) encoder.addRow(source.constScanLine(y));
            encoder.finish(index + 1 == slices);
            compressed.count_down();
        });
    }
    compressed.wait();
    return assemblePng(source.width(), height, !source.hasAlphaChannel(), parts);
}

}  // namespace quillory
