// The fast deflate encoder against zlib: whatever rows it is given, with or
// without the row before, in one stream or in pieces joined as a full flush
// joins them, zlib's inflate gives back exactly those bytes.
//
// The input's first bytes choose the shape: the row length, how often the
// rest is repeated (so runs and rows reach past deflate's 258-byte copies
// and 32 KiB window), whether each row is offered its predecessor, and
// where the stream is ended and a new encoder carries on.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "deflate/FastDeflate.h"

using namespace quillory;

namespace {

std::string inflateRaw(const std::string& compressed, std::size_t expected) {
    std::string out(expected + 1, '\0');
    z_stream stream{};
    fuzz::check(inflateInit2(&stream, -15) == Z_OK, "inflate starts");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    fuzz::check(result == Z_STREAM_END, "the stream is whole and ends where it says");
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t rowLength = 1 + (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 40000;
    const std::size_t repeats = 1 + data[2] % 64;
    const bool offerPrevious = (data[3] & 1) != 0;
    const std::size_t piecesEvery = 1 + (data[3] >> 1);
    std::string plain;
    for (std::size_t r = 0; r < repeats; ++r) plain.append(reinterpret_cast<const char*>(data + 4), size - 4);
    if (plain.empty()) return 0;
    // Bounds the work per input, well past deflate's 32 KiB window.
    if (plain.size() > (std::size_t{1} << 18)) plain.resize(std::size_t{1} << 18);

    std::string compressed;
    std::size_t rowsInPiece = 0;
    auto encoder = std::make_unique<FastDeflate>(compressed);
    const unsigned char* previous = nullptr;
    std::size_t previousLength = 0;
    for (std::size_t at = 0; at < plain.size(); at += rowLength) {
        const std::size_t length = std::min(rowLength, plain.size() - at);
        const auto* row = reinterpret_cast<const unsigned char*>(plain.data() + at);
        encoder->addRow(row, length, offerPrevious && previousLength == length ? previous : nullptr);
        previous = row;
        previousLength = length;
        if (++rowsInPiece == piecesEvery && at + length < plain.size()) {
            encoder->finish(false);
            encoder = std::make_unique<FastDeflate>(compressed);
            previous = nullptr;
            previousLength = 0;
            rowsInPiece = 0;
        }
    }
    encoder->finish(true);
    fuzz::check(inflateRaw(compressed, plain.size()) == plain, "zlib inflates the rows back");
    return 0;
}
