#pragma once

// A fast deflate encoder for filtered image rows. It looks for two kinds of
// repetition only, which is what diagram images are made of: a run of one
// byte (a flat colour after the "Sub" filter), and a row equal to the row
// before it. Each block gets its own Huffman codes. Several times faster than
// zlib's fastest level on such images, at a similar size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillory {

class FastDeflate {
public:
    // Raw deflate data (no zlib header or checksum) is appended to `out`.
    explicit FastDeflate(std::string& out);

    // Appends one row. `previous` is the row added just before, of the same
    // size, still in the caller's hands, or null: a row equal to it costs
    // next to nothing.
    void addRow(const unsigned char* data, std::size_t size, const unsigned char* previous = nullptr);

    // Ends the data. With `last`, the final block is marked as the end of
    // the stream. Without, the data ends on a byte boundary with an empty
    // stored block, so that another encoder's blocks may follow (how zlib
    // ends a full flush); streams joined that way are one stream.
    void finish(bool last);

private:
    // Literals, then a copy of earlier data: how a block's tokens are kept.
    // The literals themselves are gathered apart, in order.
    struct Sequence {
        std::uint32_t literals = 0;  // how many literals come before the copy
        std::uint16_t length = 0;    // 0 when no copy follows (a row's last literals)
        std::uint16_t distance = 0;
    };
    // A buffer of plain values that grows without clearing its new room.
    template <typename T>
    struct Buffer {
        std::unique_ptr<T[]> items;
        std::size_t size = 0;
        std::size_t capacity = 0;
        void makeRoom(std::size_t more);
    };

    void copy(std::size_t length, std::size_t distance);
    void flushBlock(bool last);
    void putBits(std::uint32_t bits, int count);

    std::string& out_;
    Buffer<unsigned char> literals_;
    Buffer<Sequence> sequences_;
    // Literals since the last copy, not yet in a sequence.
    std::uint32_t pendingLiterals_ = 0;
    // Literal/length and distance symbol counts of the copies so far; the
    // literals are counted when the block is written.
    std::array<std::uint32_t, 286> lengthCounts_{};
    std::array<std::uint32_t, 30> distanceCounts_{};
    std::size_t lastRowSize_ = 0;
    bool haveLastByte_ = false;
    unsigned char lastByte_ = 0;
    // Bits not yet written, fewer than eight between calls.
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

}  // namespace quillory
