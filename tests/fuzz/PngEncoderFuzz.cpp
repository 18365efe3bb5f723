// The PNG encoder: an image of any size and pixels, opaque or not, encodes
// to a file that decodes to the same pixels.
//
// Input: width − 1, height − 1 (one byte each, so sides of 1 to 256),
// whether the image has alpha, then the pixel bytes (repeated when short).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QImage>

#include "FuzzCheck.h"
#include "export/PngExport.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int width = data[0] + 1;
    const int height = data[1] + 1;
    const bool alpha = (data[2] & 1) != 0;
    const std::uint8_t* pixels = data + 3;
    const std::size_t count = size - 3;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            for (int k = 0; k < 4; ++k) value = (value << 8) | pixels[at++ % count];
            row[x] = alpha ? value : (value | 0xff000000u);
        }
    }
    const QByteArray png = encodePng(image);
    QImage decoded;
    fuzz::check(decoded.loadFromData(png, "PNG"), "the file decodes");
    fuzz::check(decoded.size() == image.size(), "the decoded image has the same size");
    const QImage same = decoded.convertToFormat(image.format());
    for (int y = 0; y < height; ++y) {
        fuzz::check(
            std::memcmp(same.constScanLine(y), image.constScanLine(y), static_cast<std::size_t>(width) * 4) == 0,
            "the decoded pixels are the input's");
    }
    return 0;
}
