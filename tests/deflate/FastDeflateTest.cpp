#include "deflate/FastDeflate.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillory {
namespace {

using Rows = std::vector<std::vector<unsigned char>>;

// Inflates raw deflate data; fails the test on any decoder error.
std::string inflateRaw(const std::string& compressed) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::string result;
    std::vector<unsigned char> out(1 << 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        result.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    EXPECT_EQ(status, Z_STREAM_END) << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << "data after the final block";
    inflateEnd(&stream);
    return result;
}

std::string joined(const Rows& rows) {
    std::string all;
    for (const auto& row : rows) all.append(row.begin(), row.end());
    return all;
}

std::string compress(const Rows& rows) {
    std::string out;
    FastDeflate encoder(out);
    const unsigned char* previous = nullptr;
    for (const auto& row : rows) {
        encoder.addRow(row.data(), row.size(), previous);
        previous = row.data();
    }
    encoder.finish(true);
    return out;
}

std::uint32_t nextRandom(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

std::vector<unsigned char> randomRow(std::size_t size, std::uint32_t& seed) {
    std::vector<unsigned char> row(size);
    for (auto& byte : row) byte = static_cast<unsigned char>(nextRandom(seed));
    return row;
}

// Runs of random bytes and lengths between stretches of noise: runs start
// and end at every position within the sixteen-byte steps of the search.
std::vector<unsigned char> patchyRow(std::size_t size, std::uint32_t& seed) {
    std::vector<unsigned char> row;
    while (row.size() < size) {
        const std::size_t runLength = 1 + nextRandom(seed) % 70;
        row.insert(row.end(), runLength, static_cast<unsigned char>(nextRandom(seed) % 4));
        for (std::size_t noise = nextRandom(seed) % 12; noise > 0; --noise) {
            row.push_back(static_cast<unsigned char>(nextRandom(seed)));
        }
    }
    row.resize(size);
    return row;
}

TEST(FastDeflateTest, InflatesToTheRowsGiven) {
    std::uint32_t seed = 11;
    struct Case {
        const char* name;
        Rows rows;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", {}});
    cases.push_back({"one byte", {{7}}});
    cases.push_back({"incompressible", {randomRow(5000, seed)}});
    // Runs around the longest match and the shortest: the tail of a run
    // must never be left as a match shorter than three.
    for (std::size_t run : {3, 4, 258, 259, 260, 261, 262, 516, 1000}) {
        std::vector<unsigned char> row = {1, 9};
        row.insert(row.end(), run, 9);
        row.push_back(4);
        cases.push_back({"a run", {row}});
    }
    {
        // Equal rows, at most a window apart and not.
        Rows narrow(40, randomRow(3001, seed));
        cases.push_back({"equal rows", narrow});
        Rows wide(3, randomRow(40000, seed));
        cases.push_back({"equal rows wider than the window", wide});
        Rows mixed = {randomRow(100, seed), randomRow(100, seed)};
        mixed.push_back(mixed.back());
        mixed.push_back(randomRow(60, seed));
        mixed.push_back(mixed.back());
        cases.push_back({"equal rows between others and of other sizes", mixed});
    }
    {
        // A row longer than the encoder takes at once goes in pieces; the
        // next row, as long as the last piece, is no copy of it.
        std::vector<unsigned char> longest = patchyRow((std::size_t{1} << 24) + 1000, seed);
        const std::vector<unsigned char> start(longest.begin(), longest.begin() + 1000);
        cases.push_back({"a row longer than is taken at once", {std::move(longest), start}});
    }
    {
        // Enough tokens for several blocks.
        Rows many;
        for (int i = 0; i < 60; ++i) many.push_back(randomRow(4096, seed));
        cases.push_back({"several blocks", many});
    }
    {
        // Counts in a Fibonacci series make the best code deeper than
        // deflate allows, so the lengths must be limited.
        std::vector<unsigned char> row;
        std::uint64_t a = 1;
        std::uint64_t b = 1;
        for (unsigned char symbol = 0; symbol < 26; ++symbol) {
            for (std::uint64_t k = 0; k < a; ++k) {
                row.push_back(symbol);
                row.push_back(static_cast<unsigned char>(200 - symbol));  // no runs
            }
            const std::uint64_t c = a + b;
            a = b;
            b = c;
        }
        cases.push_back({"skewed counts", {row}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inflateRaw(compress(c.rows)), joined(c.rows));
    }
}

TEST(FastDeflateTest, InflatesRowsOfRunsAndNoiseOfEverySize) {
    std::uint32_t seed = 17;
    for (const std::size_t size : {1,  2,  3,  4,  15, 16,  17,  31,  32,   33,    34,    47,    48,
                                   49, 63, 64, 65, 66, 127, 128, 129, 1000, 32767, 32768, 32769, 49153}) {
        SCOPED_TRACE(size);
        Rows rows;
        for (int i = 0; i < 6; ++i) rows.push_back(patchyRow(size, seed));
        // A row equal to the one above, then one that goes on with the run
        // the row above ends with, then an equal one again.
        rows.push_back(rows.back());
        rows.push_back(std::vector<unsigned char>(size, rows.back().back()));
        rows.push_back(rows.back());
        rows.push_back(patchyRow(size, seed));
        EXPECT_EQ(inflateRaw(compress(rows)), joined(rows));
    }
}

TEST(FastDeflateTest, CompressesRunsAndEqualRows) {
    // 600 kB each. As literals, even the flat rows would take 75 kB.
    const Rows flat(200, std::vector<unsigned char>(3000, 0));
    EXPECT_LT(compress(flat).size(), 1000u);
    std::uint32_t seed = 3;
    const Rows repeated(200, randomRow(3000, seed));
    // The first row costs what random bytes cost; the others a few bytes each.
    EXPECT_LT(compress(repeated).size(), 3000u + 200u * 25);
}

TEST(FastDeflateTest, StreamsEndedOnAByteBoundaryJoinIntoOne) {
    std::uint32_t seed = 5;
    const Rows first = {randomRow(700, seed), std::vector<unsigned char>(900, 3)};
    const Rows second = {std::vector<unsigned char>(900, 3), randomRow(10, seed)};
    const Rows empty;
    struct Case {
        const char* name;
        std::vector<const Rows*> parts;
    };
    const Case cases[] = {
        {"two parts", {&first, &second}},
        {"an empty part between", {&first, &empty, &second}},
        {"an empty last part", {&first, &empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stream;
        std::string expected;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            std::string part;
            FastDeflate encoder(part);
            const unsigned char* previous = nullptr;
            for (const auto& row : *c.parts[i]) {
                encoder.addRow(row.data(), row.size(), previous);
                previous = row.data();
            }
            encoder.finish(i + 1 == c.parts.size());
            stream += part;
            expected += joined(*c.parts[i]);
        }
        EXPECT_EQ(inflateRaw(stream), expected);
    }
}

}  // namespace
}  // namespace quillory
