#pragma once

// A fast deflate encoder for filtered image rows. It looks for two kinds of
// repetition only, which is what diagram images are made of: a run of one
// byte (a flat colour after the "Sub" filter), and a row equal to the row
// before it. Each block gets its own Huffman codes. Several times faster than
// zlib's fastest level on such images, at a similar size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    struct Token {
        std::uint16_t value = 0;     // a literal byte, or a match length
        std::uint16_t distance = 0;  // 0 for a literal
    };
    void literal(unsigned char byte);
    void match(std::size_t length, std::size_t distance);
    void flushBlock(bool last);
    void putBits(std::uint32_t bits, int count);
    void alignToByte();

    std::string& out_;
    std::vector<Token> tokens_;
    std::size_t lastRowSize_ = 0;
    bool haveLastByte_ = false;
    unsigned char lastByte_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

}  // namespace quillory
