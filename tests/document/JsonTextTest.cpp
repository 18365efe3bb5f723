/*
 * Pins down how numbers and Json values are turned into text. formatNumber is tested alone first,
 * because its shortest forms decide what numbers look like in files. The two writers are then
 * compared on their differences: writePretty indents and keeps insertion order, while
 * writeCompactSorted drops white space and orders members by key.
 */
#include "document/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quillory {
namespace {

TEST(FormatNumber, ShortestRoundTripForms) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits are used below 1e21 and down to 1e-6; beyond either side the exponent form
    // takes over. Negative zero loses its sign, and 0.1 + 0.2 needs all 17 digits to read back as
    // the same double.
    const Case cases[] = {
        {180, "180"},
        {12.5, "12.5"},
        {-40, "-40"},
        {0.1, "0.1"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e-6, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {-2.5e-10, "-2.5e-10"},
        {9007199254740991, "9007199254740991"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatNumber(c.value), c.text);
        // NaN is unequal to itself, so the round-trip comparison is limited to finite values.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(formatNumber(c.value).c_str(), nullptr), c.value);
        }
    }
}

TEST(JsonText, PrettyKeepsMemberOrderAndEscapes) {
    Json value = Json::object();
    value["z"] = 1;
    value["a"] = Json::array();
    value["m"] = Json::object();
    value["s"] = "tab\there \"q\" \\ \x01 é";
    value["list"] = Json::array({1.5, true, nullptr});
    EXPECT_EQ(writePretty(value),
              "{\n"
              "  \"z\": 1,\n"
              "  \"a\": [],\n"
              "  \"m\": {},\n"
              "  \"s\": \"tab\\there \\\"q\\\" \\\\ \\u0001 é\",\n"
              "  \"list\": [\n"
              "    1.5,\n"
              "    true,\n"
              "    null\n"
              "  ]\n"
              "}");
}

TEST(JsonText, CompactSortsMembersAtEveryDepth) {
    // Sorting is by character code, so capital B comes before a. Members inside list elements are
    // sorted as well, and 180.0 loses its fraction.
    const Json value = Json::parse(R"({"b":{"y":1,"x":[{"d":2.0,"c":180.0}]},"a":"é","B":null})");
    EXPECT_EQ(writeCompactSorted(value), R"({"B":null,"a":"é","b":{"x":[{"c":180,"d":2}],"y":1}})");
}

TEST(JsonText, NonFiniteNumbersBecomeNullInJson) {
    // JSON has no spelling for these values, so the writer must not pass on the NaN and Infinity
    // that formatNumber returns.
    Json value = Json::array({std::numeric_limits<double>::infinity(), std::nan("")});
    EXPECT_EQ(writeCompactSorted(value), "[null,null]");
}

}  // namespace
}  // namespace quillory
