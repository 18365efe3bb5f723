#include "deflate/FastDeflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillory {

namespace {

constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kWindow = 32768;
// Tokens gathered before a block is written: large enough that the code
// tables cost little, small enough that the codes follow the image.
constexpr std::size_t kBlockTokens = std::size_t{1} << 16;
constexpr std::size_t kLiteralLengthSymbols = 286;
constexpr std::size_t kEndOfBlock = 256;
// The longest row taken at once.
constexpr std::size_t kLongestRow = std::size_t{1} << 24;
// Bytes the search for runs may write past the literals it copies.
constexpr std::size_t kScanSlack = 16;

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
    if (distance == 1) return 0;
    return static_cast<std::size_t>(std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) -
                                    kDistanceBase.begin()) -
           1;
}

// Huffman code lengths for `frequencies`, none longer than `limit`. Every
// used symbol gets a length; one used symbol alone gets length 1.
std::vector<std::uint8_t> codeLengths(const std::vector<std::uint32_t>& frequencies, int limit) {
    std::vector<std::uint8_t> lengths(frequencies.size(), 0);
    // The used symbols, least frequent first (ties by symbol, so that the
    // codes never depend on the sort).
    std::vector<std::pair<std::uint32_t, std::uint16_t>> used;
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        if (frequencies[symbol] != 0) used.emplace_back(frequencies[symbol], static_cast<std::uint16_t>(symbol));
    }
    if (used.empty()) return lengths;
    if (used.size() == 1) {
        lengths[used.front().second] = 1;
        return lengths;
    }
    std::sort(used.begin(), used.end());
    // The best code's depths, worked out in place over the sorted weights
    // (Moffat and Katajainen): the first pass pairs the two lightest of the
    // leaves and the trees made so far, which come in order of weight, and
    // leaves each tree's parent; the second turns parents into depths; the
    // third hands the depths out to the leaves, deepest to the lightest.
    const std::size_t n = used.size();
    std::vector<std::uint64_t> a(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = used[i].first;
    {
        a[0] += a[1];
        std::size_t root = 0;
        std::size_t leaf = 2;
        for (std::size_t next = 1; next + 1 < n; ++next) {
            if (leaf >= n || a[root] < a[leaf]) {
                a[next] = a[root];
                a[root++] = next;
            } else {
                a[next] = a[leaf++];
            }
            if (leaf >= n || (root < next && a[root] < a[leaf])) {
                a[next] += a[root];
                a[root++] = next;
            } else {
                a[next] += a[leaf++];
            }
        }
        a[n - 2] = 0;
        for (std::size_t next = n - 2; next-- > 0;) a[next] = a[a[next]] + 1;
        std::size_t available = 1;
        std::size_t usedNodes = 0;
        std::uint64_t depth = 0;
        std::ptrdiff_t tree = static_cast<std::ptrdiff_t>(n) - 2;
        std::ptrdiff_t next = static_cast<std::ptrdiff_t>(n) - 1;
        while (available > 0) {
            while (tree >= 0 && a[static_cast<std::size_t>(tree)] == depth) {
                ++usedNodes;
                --tree;
            }
            while (available > usedNodes) {
                a[static_cast<std::size_t>(next--)] = depth;
                --available;
            }
            available = 2 * usedNodes;
            ++depth;
            usedNodes = 0;
        }
    }
    // Codes too deep are cut to the limit, which overfills it; then, one
    // code at a time, a code at the limit goes and a shorter one is split
    // in two a bit longer, until the code is exactly full again.
    std::array<std::uint32_t, 16> lengthCount{};
    for (std::size_t i = 0; i < n; ++i) ++lengthCount[std::min<std::uint64_t>(a[i], static_cast<std::uint64_t>(limit))];
    std::uint64_t kraft = 0;
    for (int length = 1; length <= limit; ++length) kraft += std::uint64_t{lengthCount[length]} << (limit - length);
    for (; kraft > (std::uint64_t{1} << limit); --kraft) {
        --lengthCount[limit];
        for (int length = limit - 1; length > 0; --length) {
            if (lengthCount[length] != 0) {
                --lengthCount[length];
                lengthCount[length + 1] += 2;
                break;
            }
        }
    }
    // The longest codes to the least frequent symbols.
    std::size_t next = 0;
    for (int length = limit; length > 0; --length) {
        for (std::uint32_t k = 0; k < lengthCount[length]; ++k) {
            lengths[used[next++].second] = static_cast<std::uint8_t>(length);
        }
    }
    return lengths;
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

// The first position at or after `from` (at least 1) where a run of the
// byte before it begins that lasts at least kMinMatch bytes within the row,
// or `size` when there is none. The bytes before that position, literals
// unless they repeat the row above, are copied to `literals` as they are
// read (and up to sixteen more after them).
std::size_t nextRunStart(const unsigned char* data, std::size_t from, std::size_t size, unsigned char* literals) {
    std::size_t at = from;
#if defined(__SSE2__)
    // Sixteen bytes and the one before them tell whether a run starts at any
    // of the first fourteen; most stretches between runs are shorter.
    for (; at + 16 <= size; at += 14) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(literals + (at - from)), here);
        // Bit k set where data[at + k] equals the byte before it.
        const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, left)));
        const std::uint32_t starts = equal & (equal >> 1) & (equal >> 2) & 0x3fff;
        if (starts != 0) return at + static_cast<std::size_t>(std::countr_zero(starts));
    }
#endif
    for (; at + 2 < size; ++at) {
        const unsigned char byte = data[at - 1];
        if (data[at] == byte && data[at + 1] == byte && data[at + 2] == byte) return at;
        literals[at - from] = data[at];
    }
    for (; at < size; ++at) literals[at - from] = data[at];
    return size;
}

// Where the run of data[from]'s byte ends: sixteen bytes, then 64 at a
// time while it lasts, then 16, then one.
std::size_t runEnd(const unsigned char* data, std::size_t from, std::size_t size) {
    const unsigned char byte = data[from];
    std::size_t end = from + 1;
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(byte));
    const auto equal = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), pattern);
    };
    // Most runs are short: their first sixteen bytes come first.
    if (end + 16 <= size) {
        const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(equal(end)));
        if (same != 0xffff) return end + static_cast<std::size_t>(std::countr_one(same));
        end += 16;
    }
    while (end + 64 <= size) {
        const __m128i all =
            _mm_and_si128(_mm_and_si128(equal(end), equal(end + 16)), _mm_and_si128(equal(end + 32), equal(end + 48)));
        if (_mm_movemask_epi8(all) != 0xffff) break;
        end += 64;
    }
    while (end + 16 <= size) {
        const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(equal(end)));
        if (same != 0xffff) return end + static_cast<std::size_t>(std::countr_one(same));
        end += 16;
    }
#endif
    while (end < size && data[end] == byte) ++end;
    return end;
}

// Writes the low 64 bits of `bits` to `out` in little-endian order.
void storeLittleEndian(unsigned char* out, std::uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &bits, sizeof bits);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

}  // namespace

template <typename T>
void FastDeflate::Buffer<T>::makeRoom(std::size_t more) {
    if (size + more <= capacity) return;
    const std::size_t grown = std::max(capacity * 2, size + more);
    auto fresh = std::make_unique_for_overwrite<T[]>(grown);
    std::copy_n(items.get(), size, fresh.get());
    items = std::move(fresh);
    capacity = grown;
}

FastDeflate::FastDeflate(std::string& out) : out_(out) {
    literals_.makeRoom(kBlockTokens + 2 * kWindow);
    sequences_.makeRoom(kBlockTokens / kMinMatch + 2 * kWindow / kMinMatch);
}

// Copies `length` (at least kMinMatch) bytes from `distance` back, as the
// longest copies that leave no tail shorter than kMinMatch.
void FastDeflate::copy(std::size_t length, std::size_t distance) {
    const auto& lengthIndexOf = lengthIndex();
    const std::size_t distanceSymbol = distanceIndex(distance);
    while (length > 0) {
        std::size_t take = std::min(length, kMaxMatch);
        if (length - take != 0 && length - take < kMinMatch) take = length - kMinMatch;
        sequences_.items[sequences_.size++] = {pendingLiterals_, static_cast<std::uint16_t>(take),
                                               static_cast<std::uint16_t>(distance)};
        pendingLiterals_ = 0;
        ++lengthCounts_[257 + lengthIndexOf[take]];
        ++distanceCounts_[distanceSymbol];
        length -= take;
    }
}

void FastDeflate::addRow(const unsigned char* data, std::size_t size, const unsigned char* previous) {
    if (size == 0) return;
    if (size > kLongestRow) {
        // A block's counts are 32 bits wide: a longer row goes in pieces,
        // each no copy of the one before.
        for (std::size_t offset = 0; offset < size; offset += kLongestRow) {
            addRow(data + offset, std::min(kLongestRow, size - offset), nullptr);
        }
        lastRowSize_ = 0;
        return;
    }
    // The row above is the last `size` bytes of the stream only when it was
    // the last row added and as long as this one.
    const bool repeat =
        previous != nullptr && lastRowSize_ == size && size <= kWindow && std::memcmp(previous, data, size) == 0;
    // The search for runs copies the bytes before them here: literals,
    // unless a copy from the row above takes them.
    literals_.makeRoom(size + kScanSlack);
    // Every copy takes at least kMinMatch bytes; one more for the block's end.
    sequences_.makeRoom(size / kMinMatch + 2);
    // Runs of the byte before are copied from one byte back, which needs no
    // extra bits; in a row equal to the one above, whatever lies between
    // runs is copied from the row above, the rest are literals. At the row's
    // start the byte before is the last row's last. The byte that ends a run
    // differs from the one before it, so the search for the next starts
    // after it.
    const auto scanFrom = [&](std::size_t index) {
        unsigned char* const to = literals_.items.get() + literals_.size;
        to[0] = data[index];
        return nextRunStart(data, index + 1, size, to + 1);
    };
    std::size_t index = 0;
    std::size_t runStart =
        haveLastByte_ && size >= kMinMatch && data[0] == lastByte_ && data[1] == lastByte_ && data[2] == lastByte_
            ? 0
            : scanFrom(0);
    for (;;) {
        if (runStart > index) {
            if (repeat && runStart - index >= kMinMatch) {
                copy(runStart - index, size);
            } else {
                literals_.size += runStart - index;
                pendingLiterals_ += static_cast<std::uint32_t>(runStart - index);
            }
        }
        if (runStart >= size) break;
        index = runEnd(data, runStart, size);
        copy(index - runStart, 1);
        runStart = index < size ? scanFrom(index) : size;
    }
    lastByte_ = data[size - 1];
    haveLastByte_ = true;
    lastRowSize_ = size;
    if (literals_.size + sequences_.size >= kBlockTokens) flushBlock(false);
}

void FastDeflate::putBits(std::uint32_t bits, int count) {
    bitBuffer_ |= static_cast<std::uint64_t>(bits) << bitCount_;
    bitCount_ += count;
    while (bitCount_ >= 8) {
        out_.push_back(static_cast<char>(bitBuffer_ & 0xff));
        bitBuffer_ >>= 8;
        bitCount_ -= 8;
    }
}

void FastDeflate::flushBlock(bool last) {
    if (literals_.size == 0 && sequences_.size == 0) {
        // A final block of fixed codes holding only its end.
        if (last) putBits(0b011, 10);
        return;
    }
    if (pendingLiterals_ != 0) {
        sequences_.makeRoom(1);
        sequences_.items[sequences_.size++] = {pendingLiterals_, 0, 0};
        pendingLiterals_ = 0;
    }
    // The literals are counted here, in four tables so that a byte repeated
    // does not wait on its own count.
    std::array<std::array<std::uint32_t, 256>, 4> byteCounts{};
    const unsigned char* const literalBytes = literals_.items.get();
    std::size_t at = 0;
    for (; at + 4 <= literals_.size; at += 4) {
        ++byteCounts[0][literalBytes[at]];
        ++byteCounts[1][literalBytes[at + 1]];
        ++byteCounts[2][literalBytes[at + 2]];
        ++byteCounts[3][literalBytes[at + 3]];
    }
    for (; at < literals_.size; ++at) ++byteCounts[0][literalBytes[at]];
    std::vector<std::uint32_t> literalCounts(lengthCounts_.begin(), lengthCounts_.end());
    for (std::size_t byte = 0; byte < 256; ++byte) {
        literalCounts[byte] = byteCounts[0][byte] + byteCounts[1][byte] + byteCounts[2][byte] + byteCounts[3][byte];
    }
    std::vector<std::uint32_t> distanceCounts(distanceCounts_.begin(), distanceCounts_.end());
    literalCounts[kEndOfBlock] = 1;

    useAtLeastTwo(literalCounts);
    useAtLeastTwo(distanceCounts);
    const std::vector<std::uint8_t> literalLengths = codeLengths(literalCounts, 15);
    const std::vector<std::uint8_t> distanceLengths = codeLengths(distanceCounts, 15);
    const std::vector<std::uint32_t> literalCodes = canonicalCodes(literalLengths);
    const std::vector<std::uint32_t> distanceCodes = canonicalCodes(distanceLengths);
    // An upper bound of the block's coded data (symbols forced in count as used).
    std::uint64_t dataBits = 0;
    for (std::size_t symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
        const std::uint32_t extra = symbol > kEndOfBlock ? kLengthExtra[symbol - 257] : 0;
        dataBits += std::uint64_t{literalCounts[symbol]} * (literalLengths[symbol] + extra);
    }
    for (std::size_t symbol = 0; symbol < distanceCounts.size(); ++symbol) {
        dataBits += std::uint64_t{distanceCounts[symbol]} * (distanceLengths[symbol] + kDistanceExtra[symbol]);
    }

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
    // loop is most of the encoder's time. Between flushes, which leave
    // fewer than 8 bits, go at most three literals (45 bits) or one copy
    // (48 bits), so the 64-bit buffer never overflows.
    std::uint64_t bits = bitBuffer_;
    int count = bitCount_;
    const std::size_t start = out_.size();
    out_.resize(start + static_cast<std::size_t>(dataBits / 8) + 16);
    auto* output = reinterpret_cast<unsigned char*>(out_.data()) + start;
    const auto flush = [&] {
        storeLittleEndian(output, bits);
        output += count >> 3;
        bits >>= count & ~7;
        count &= 7;
    };
    // A literal's code in the low 16 bits, its length above.
    std::array<std::uint32_t, 256> literalTable{};
    for (std::size_t byte = 0; byte < 256; ++byte)
        literalTable[byte] = literalCodes[byte] | (literalLengths[byte] << 16U);
    const auto put = [&](std::uint32_t entry) {
        bits |= static_cast<std::uint64_t>(entry & 0xffff) << count;
        count += static_cast<int>(entry >> 16);
    };
    const auto& lengthIndexOf = lengthIndex();
    // The whole code of a copy of each length from one byte back, which is
    // most copies: the value above the low 8 bits, its length in them.
    std::array<std::uint64_t, kMaxMatch + 1> runTable{};
    for (std::size_t length = kMinMatch; length <= kMaxMatch; ++length) {
        const std::size_t lengthSymbol = lengthIndexOf[length];
        const int lengthBits = literalLengths[257 + lengthSymbol];
        const int withExtra = lengthBits + kLengthExtra[lengthSymbol];
        const std::uint64_t value = literalCodes[257 + lengthSymbol] |
                                    (std::uint64_t{length - kLengthBase[lengthSymbol]} << lengthBits) |
                                    (std::uint64_t{distanceCodes[0]} << withExtra);
        runTable[length] = (value << 8) | static_cast<std::uint64_t>(withExtra + distanceLengths[0]);
    }
    const unsigned char* literal = literalBytes;
    std::size_t lastDistance = 0;
    std::size_t lastDistanceSymbol = 0;
    for (std::size_t index = 0; index < sequences_.size; ++index) {
        const Sequence& sequence = sequences_.items[index];
        std::uint32_t left = sequence.literals;
        for (; left >= 3; left -= 3, literal += 3) {
            // Three codes joined first, apart from the buffer, so that only
            // one shift and one add wait on the bits before them.
            const std::uint32_t first = literalTable[literal[0]];
            const std::uint32_t second = literalTable[literal[1]];
            const std::uint32_t third = literalTable[literal[2]];
            const std::uint32_t firstLength = first >> 16;
            const std::uint32_t twoLengths = firstLength + (second >> 16);
            const std::uint64_t three = (first & 0xffff) |
                                        (static_cast<std::uint64_t>(second & 0xffff) << firstLength) |
                                        (static_cast<std::uint64_t>(third & 0xffff) << twoLengths);
            bits |= three << count;
            count += static_cast<int>(twoLengths + (third >> 16));
            flush();
        }
        for (; left > 0; --left) put(literalTable[*literal++]);
        flush();
        if (sequence.length == 0) continue;
        if (sequence.distance == 1) {
            const std::uint64_t entry = runTable[sequence.length];
            bits |= (entry >> 8) << count;
            count += static_cast<int>(entry & 0xff);
            flush();
            continue;
        }
        // A length's code and extra bits go out as one value (at most 20
        // bits), and a distance's likewise (at most 28).
        const std::size_t lengthSymbol = lengthIndexOf[sequence.length];
        const int lengthBits = literalLengths[257 + lengthSymbol];
        bits |= static_cast<std::uint64_t>(
                    literalCodes[257 + lengthSymbol] |
                    (static_cast<std::uint32_t>(sequence.length - kLengthBase[lengthSymbol]) << lengthBits))
                << count;
        count += lengthBits + kLengthExtra[lengthSymbol];
        if (sequence.distance != lastDistance) {
            lastDistance = sequence.distance;
            lastDistanceSymbol = distanceIndex(lastDistance);
        }
        const int distanceBits = distanceLengths[lastDistanceSymbol];
        bits |= static_cast<std::uint64_t>(
                    distanceCodes[lastDistanceSymbol] |
                    (static_cast<std::uint32_t>(sequence.distance - kDistanceBase[lastDistanceSymbol]) << distanceBits))
                << count;
        count += distanceBits + kDistanceExtra[lastDistanceSymbol];
        flush();
    }
    out_.resize(static_cast<std::size_t>(reinterpret_cast<char*>(output) - out_.data()));
    bitBuffer_ = bits;
    bitCount_ = count;
    putBits(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    literals_.size = 0;
    sequences_.size = 0;
    lengthCounts_.fill(0);
    distanceCounts_.fill(0);
}

void FastDeflate::finish(bool last) {
    flushBlock(last);
    if (!last) {
        // An empty stored block: three header bits, then a length of 0 and
        // its complement on byte boundaries.
        putBits(0, 3);
    }
    if (bitCount_ > 0) putBits(0, 8 - bitCount_);
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (!last) out_.append("\x00\x00\xff\xff", 4);
}

}  // namespace quillory
