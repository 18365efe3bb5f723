#include "export/FastDeflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>

namespace quillory {

namespace {

constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kWindow = 32768;
// Tokens gathered before a block is written: large enough that the code
// tables cost little, small enough that the codes follow the image.
constexpr std::size_t kBlockTokens = std::size_t{1} << 16;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's lengths are written.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Length 3..258 to its symbol index (0..28, the symbol less 257).
const std::array<std::uint8_t, kMaxMatch + 1>& lengthIndex() {
    static const auto table = [] {
        std::array<std::uint8_t, kMaxMatch + 1> result{};
        for (std::size_t index = 0; index < kLengthBase.size(); ++index) {
            const std::size_t from = kLengthBase[index];
            const std::size_t to = index + 1 < kLengthBase.size() ? kLengthBase[index + 1] : kMaxMatch + 1;
            for (std::size_t length = from; length < to && length <= kMaxMatch; ++length) {
                result[length] = static_cast<std::uint8_t>(index);
            }
        }
        // 258 has a code of its own, not 227's with all extra bits set.
        result[kMaxMatch] = 28;
        return result;
    }();
    return table;
}

std::size_t distanceIndex(std::size_t distance) {
    return static_cast<std::size_t>(std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) -
                                    kDistanceBase.begin()) -
           1;
}

// Huffman code lengths for `frequencies`, none longer than `limit`. While
// the best code is too deep, the counts are halved (keeping every used
// symbol), which flattens it. Every used symbol gets a length; one used
// symbol alone gets length 1.
std::vector<std::uint8_t> codeLengths(std::vector<std::uint32_t> frequencies, int limit) {
    const std::size_t count = frequencies.size();
    for (;;) {
        std::vector<std::uint8_t> lengths(count, 0);
        std::vector<std::size_t> leafSymbol;
        std::vector<std::pair<std::uint64_t, std::size_t>> heap;  // weight, node
        for (std::size_t symbol = 0; symbol < count; ++symbol) {
            if (frequencies[symbol] == 0) continue;
            heap.emplace_back(frequencies[symbol], leafSymbol.size());
            leafSymbol.push_back(symbol);
        }
        if (leafSymbol.empty()) return lengths;
        if (leafSymbol.size() == 1) {
            lengths[leafSymbol.front()] = 1;
            return lengths;
        }
        std::vector<std::size_t> parent(leafSymbol.size(), 0);
        const auto later = std::greater<>();
        std::make_heap(heap.begin(), heap.end(), later);
        while (heap.size() > 1) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto first = heap.back();
            heap.pop_back();
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto second = heap.back();
            heap.pop_back();
            const std::size_t node = parent.size();
            parent.push_back(0);
            parent[first.second] = node;
            parent[second.second] = node;
            heap.emplace_back(first.first + second.first, node);
            std::push_heap(heap.begin(), heap.end(), later);
        }
        // Parents are made after their children, so one pass from the root
        // (the last node) down gives every depth.
        std::vector<int> depth(parent.size(), 0);
        for (std::size_t node = parent.size() - 1; node-- > 0;) depth[node] = depth[parent[node]] + 1;
        int deepest = 0;
        for (std::size_t leaf = 0; leaf < leafSymbol.size(); ++leaf) deepest = std::max(deepest, depth[leaf]);
        if (deepest <= limit) {
            for (std::size_t leaf = 0; leaf < leafSymbol.size(); ++leaf) {
                lengths[leafSymbol[leaf]] = static_cast<std::uint8_t>(depth[leaf]);
            }
            return lengths;
        }
        for (auto& frequency : frequencies) {
            if (frequency != 0) frequency = std::max<std::uint32_t>(1, frequency >> 1);
        }
    }
}

std::uint32_t reversedBits(std::uint32_t code, int length) {
    std::uint32_t result = 0;
    for (int bit = 0; bit < length; ++bit) {
        result = (result << 1) | (code & 1);
        code >>= 1;
    }
    return result;
}

// The canonical codes of `lengths`, bit-reversed for writing from the
// lowest bit up.
std::vector<std::uint32_t> canonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::array<std::uint32_t, 16> lengthCount{};
    for (const std::uint8_t length : lengths) {
        if (length != 0) ++lengthCount[length];
    }
    std::array<std::uint32_t, 16> nextCode{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < nextCode.size(); ++bits) {
        code = (code + lengthCount[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) codes[symbol] = reversedBits(nextCode[lengths[symbol]]++, lengths[symbol]);
    }
    return codes;
}

// A code needs two used symbols to be complete, which decoders insist on.
void useAtLeastTwo(std::vector<std::uint32_t>& frequencies) {
    std::size_t used = 0;
    for (const auto frequency : frequencies) used += frequency != 0 ? 1 : 0;
    for (std::size_t symbol = 0; used < 2 && symbol < frequencies.size(); ++symbol) {
        if (frequencies[symbol] == 0) {
            frequencies[symbol] = 1;
            ++used;
        }
    }
}

// Where the run of data[from]'s byte ends, eight bytes at a time while it lasts.
std::size_t runEnd(const unsigned char* data, std::size_t from, std::size_t size) {
    const unsigned char byte = data[from];
    const std::uint64_t pattern = 0x0101010101010101ULL * byte;
    std::size_t end = from + 1;
    while (end + 8 <= size) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + end, 8);
        if (word != pattern) break;
        end += 8;
    }
    while (end < size && data[end] == byte) ++end;
    return end;
}

}  // namespace

FastDeflate::FastDeflate(std::string& out) : out_(out) { tokens_.reserve(kBlockTokens + 2 * kWindow); }

void FastDeflate::literal(unsigned char byte) { tokens_.push_back({byte, 0}); }

void FastDeflate::match(std::size_t length, std::size_t distance) {
    tokens_.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
}

void FastDeflate::addRow(const unsigned char* data, std::size_t size, const unsigned char* previous) {
    if (size == 0) return;
    // The row above is the last `size` bytes of the stream only when it was
    // the last row added and as long as this one.
    const bool repeat =
        previous != nullptr && lastRowSize_ == size && size <= kWindow && std::memcmp(previous, data, size) == 0;
    std::size_t index = 0;
    // Copies `length` bytes from `distance` back, as long matches and
    // literals for a tail too short for one.
    const auto copy = [&](std::size_t length, std::size_t distance) {
        while (length >= kMinMatch) {
            std::size_t take = std::min(length, kMaxMatch);
            if (length - take != 0 && length - take < kMinMatch) take = length - kMinMatch;
            match(take, distance);
            length -= take;
            index += take;
        }
        for (; length > 0; --length) literal(data[index++]);
    };
    // Runs of the last byte are copied from one byte back, which needs no
    // extra bits; in a row equal to the one above, whatever lies between
    // runs is copied from the row above.
    while (index < size) {
        const unsigned char byte = data[index];
        if (haveLastByte_ && byte == lastByte_) {
            const std::size_t end = runEnd(data, index, size);
            if (end - index >= kMinMatch) {
                copy(end - index, 1);
                continue;
            }
        }
        if (repeat) {
            std::size_t end = index + 1;
            while (end + 2 < size &&
                   !(data[end] == data[end - 1] && data[end + 1] == data[end] && data[end + 2] == data[end])) {
                ++end;
            }
            if (end + 2 >= size) end = size;
            if (end - index >= kMinMatch) {
                copy(end - index, size);
                lastByte_ = data[index - 1];
                haveLastByte_ = true;
                continue;
            }
        }
        literal(byte);
        lastByte_ = byte;
        haveLastByte_ = true;
        ++index;
    }
    lastByte_ = data[size - 1];
    haveLastByte_ = true;
    lastRowSize_ = size;
    if (tokens_.size() >= kBlockTokens) flushBlock(false);
}

void FastDeflate::putBits(std::uint32_t bits, int count) {
    bitBuffer_ |= static_cast<std::uint64_t>(bits) << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        char bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bitBuffer_ >> (8 * i)) & 0xFF);
        out_.append(bytes, 4);
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
}

void FastDeflate::alignToByte() {
    while (bitCount_ > 0) {
        out_.push_back(static_cast<char>(bitBuffer_ & 0xFF));
        bitBuffer_ >>= 8;
        bitCount_ = std::max(0, bitCount_ - 8);
    }
    bitBuffer_ = 0;
}

void FastDeflate::flushBlock(bool last) {
    if (tokens_.empty()) {
        // A final block of fixed codes holding only its end.
        if (last) putBits(0b011, 10);
        return;
    }
    const auto& lengthIndexOf = lengthIndex();
    std::vector<std::uint32_t> literalCounts(286, 0);
    std::vector<std::uint32_t> distanceCounts(30, 0);
    for (const Token& token : tokens_) {
        if (token.distance == 0) {
            ++literalCounts[token.value];
        } else {
            ++literalCounts[257 + lengthIndexOf[token.value]];
            ++distanceCounts[distanceIndex(token.distance)];
        }
    }
    literalCounts[256] = 1;
    useAtLeastTwo(literalCounts);
    useAtLeastTwo(distanceCounts);
    const std::vector<std::uint8_t> literalLengths = codeLengths(literalCounts, 15);
    const std::vector<std::uint8_t> distanceLengths = codeLengths(distanceCounts, 15);
    const std::vector<std::uint32_t> literalCodes = canonicalCodes(literalLengths);
    const std::vector<std::uint32_t> distanceCodes = canonicalCodes(distanceLengths);

    std::size_t literalCount = literalLengths.size();
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0) --literalCount;
    std::size_t distanceCount = distanceLengths.size();
    while (distanceCount > 1 && distanceLengths[distanceCount - 1] == 0) --distanceCount;

    // Both length tables as one sequence, with runs as the code length
    // code's repeat symbols: 16 repeats the last length 3 to 6 times, 17 and
    // 18 give 3 to 10 and 11 to 138 zeros.
    std::vector<std::uint8_t> all(literalLengths.begin(),
                                  literalLengths.begin() + static_cast<std::ptrdiff_t>(literalCount));
    all.insert(all.end(), distanceLengths.begin(),
               distanceLengths.begin() + static_cast<std::ptrdiff_t>(distanceCount));
    std::vector<std::pair<std::uint8_t, std::uint8_t>> sequence;  // symbol, extra bits' value
    for (std::size_t at = 0; at < all.size();) {
        const std::uint8_t length = all[at];
        std::size_t run = 1;
        while (at + run < all.size() && all[at + run] == length) ++run;
        at += run;
        if (length == 0) {
            while (run >= 11) {
                const std::size_t take = std::min<std::size_t>(run, 138);
                sequence.emplace_back(18, static_cast<std::uint8_t>(take - 11));
                run -= take;
            }
            if (run >= 3) {
                sequence.emplace_back(17, static_cast<std::uint8_t>(run - 3));
                run = 0;
            }
        } else if (run >= 4) {
            sequence.emplace_back(length, 0);
            --run;
            while (run >= 3) {
                const std::size_t take = std::min<std::size_t>(run, 6);
                sequence.emplace_back(16, static_cast<std::uint8_t>(take - 3));
                run -= take;
            }
        }
        for (; run > 0; --run) sequence.emplace_back(length, 0);
    }
    std::vector<std::uint32_t> codeLengthCounts(19, 0);
    for (const auto& [symbol, extra] : sequence) ++codeLengthCounts[symbol];
    useAtLeastTwo(codeLengthCounts);
    const std::vector<std::uint8_t> codeLengthLengths = codeLengths(codeLengthCounts, 7);
    const std::vector<std::uint32_t> codeLengthCodes = canonicalCodes(codeLengthLengths);
    std::size_t orderCount = kCodeLengthOrder.size();
    while (orderCount > 4 && codeLengthLengths[kCodeLengthOrder[orderCount - 1]] == 0) --orderCount;

    putBits((last ? 1U : 0U) | (2U << 1), 3);  // dynamic codes
    putBits(static_cast<std::uint32_t>(literalCount - 257), 5);
    putBits(static_cast<std::uint32_t>(distanceCount - 1), 5);
    putBits(static_cast<std::uint32_t>(orderCount - 4), 4);
    for (std::size_t i = 0; i < orderCount; ++i) putBits(codeLengthLengths[kCodeLengthOrder[i]], 3);
    for (const auto& [symbol, extra] : sequence) {
        putBits(codeLengthCodes[symbol], codeLengthLengths[symbol]);
        if (symbol == 16) putBits(extra, 2);
        if (symbol == 17) putBits(extra, 3);
        if (symbol == 18) putBits(extra, 7);
    }

    // The tokens, with the bit buffer and the output kept in locals: this
    // loop runs once per token and is most of the encoder's time. A token
    // takes at most 48 bits.
    std::uint64_t bits = bitBuffer_;
    int count = bitCount_;
    const std::size_t start = out_.size();
    out_.resize(start + tokens_.size() * 6 + 8);
    auto* output = reinterpret_cast<unsigned char*>(out_.data()) + start;
    const auto put = [&](std::uint32_t value, int length) {
        bits |= static_cast<std::uint64_t>(value) << count;
        count += length;
        if (count >= 32) {
            output[0] = static_cast<unsigned char>(bits);
            output[1] = static_cast<unsigned char>(bits >> 8);
            output[2] = static_cast<unsigned char>(bits >> 16);
            output[3] = static_cast<unsigned char>(bits >> 24);
            output += 4;
            bits >>= 32;
            count -= 32;
        }
    };
    for (const Token& token : tokens_) {
        if (token.distance == 0) {
            put(literalCodes[token.value], literalLengths[token.value]);
            continue;
        }
        // A length's code and extra bits go out as one value (at most 20
        // bits), and a distance's likewise (at most 28).
        const std::size_t lengthSymbol = lengthIndexOf[token.value];
        const int lengthBits = literalLengths[257 + lengthSymbol];
        put(literalCodes[257 + lengthSymbol] |
                (static_cast<std::uint32_t>(token.value - kLengthBase[lengthSymbol]) << lengthBits),
            lengthBits + kLengthExtra[lengthSymbol]);
        const std::size_t distanceSymbol = distanceIndex(token.distance);
        const int distanceBits = distanceLengths[distanceSymbol];
        put(distanceCodes[distanceSymbol] |
                (static_cast<std::uint32_t>(token.distance - kDistanceBase[distanceSymbol]) << distanceBits),
            distanceBits + kDistanceExtra[distanceSymbol]);
    }
    out_.resize(static_cast<std::size_t>(reinterpret_cast<char*>(output) - out_.data()));
    bitBuffer_ = bits;
    bitCount_ = count;
    putBits(literalCodes[256], literalLengths[256]);
    tokens_.clear();
}

void FastDeflate::finish(bool last) {
    flushBlock(last);
    if (!last) {
        // An empty stored block: three header bits, then a length of 0 and
        // its complement on byte boundaries.
        putBits(0, 3);
        alignToByte();
        out_.append("\x00\x00\xff\xff", 4);
        return;
    }
    alignToByte();
}

}  // namespace quillory
