/*
 * Checks that parseCssColor turns CSS colour text into red, green, blue and alpha, and that it
 * returns an empty optional for text it cannot read completely. The reading tests are tables of
 * ReadCase rows passed through expectColor, grouped by notation: hex, rgb, hsl and names.
 * Out-of-range numbers are clamped, whereas malformed syntax is refused, and the two kinds of
 * input are kept in separate tests. The last test covers hexRgb, which writes a colour back as
 * text without its alpha.
 */
#include "canvas/model/CssColor.h"

#include <gtest/gtest.h>

#include <string>

namespace quillory {
namespace {

struct ReadCase {
    const char* name;
    // A std::string rather than a pointer, so that a row can build its text, as the sixty-digit
    // one does.
    std::string text;
    RgbaColor want;
};

// The fatal check returns from this helper before an empty optional is dereferenced, and the
// caller's loop goes on to its next row. Channels must match exactly after rounding; alpha gets a
// tolerance because it may come from a division such as 0x88 / 255.
void expectColor(const std::optional<RgbaColor>& got, const RgbaColor& want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->red, want.red);
    EXPECT_EQ(got->green, want.green);
    EXPECT_EQ(got->blue, want.blue);
    EXPECT_NEAR(got->alpha, want.alpha, 1e-12);
}

// Short forms double each digit, so a becomes 0xaa and an alpha of 8 becomes 0x88, or 136 / 255.
TEST(CssColor, ReadsHexForms) {
    const ReadCase cases[] = {
        {"three digits", "#abc", {0xaa, 0xbb, 0xcc, 1}},
        {"four digits, alpha last", "#ABC8", {0xaa, 0xbb, 0xcc, 0x88 / 255.0}},
        {"six digits", "#0f172a", {15, 23, 42, 1}},
        // Alpha is the last pair: read first, this would be a different colour.
        {"eight digits, alpha last", "#0f172a17", {15, 23, 42, 0x17 / 255.0}},
        {"eight digits upper case", "#FF000080", {255, 0, 0, 128 / 255.0}},
        {"surrounding white space", " \t#2563eb\n", {0x25, 0x63, 0xeb, 1}},
    };
    for (const auto& c : cases) {
        // Failures are reported at a line inside expectColor, so this trace is what tells which
        // row failed.
        SCOPED_TRACE(c.name);
        expectColor(parseCssColor(c.text), c.want);
    }
}

// Both function names accept three or four values. Channels are clamped to 0 to 255 and halves
// round up: 50% is 127.5 and becomes 128. A number beyond the range of a double still counts as a
// number, so 1e400 clamps to 255, -1e400 to 0, and 1e-400 reads as 0.
TEST(CssColor, ReadsRgbFunctions) {
    const ReadCase cases[] = {
        {"comma form", "rgb(1, 2, 3)", {1, 2, 3, 1}},
        {"light group fill", "rgba(241, 245, 249, 0.5)", {241, 245, 249, 0.5}},
        {"dark group fill", "rgba(30, 41, 59, 0.55)", {30, 41, 59, 0.55}},
        {"rgb with alpha", "rgb(1,2,3,0.25)", {1, 2, 3, 0.25}},
        {"rgba without alpha", "rgba(1,2,3)", {1, 2, 3, 1}},
        {"percentages", "rgb(100%, 50%, 0%)", {255, 128, 0, 1}},
        {"percent alpha", "rgba(0, 0, 0, 25%)", {0, 0, 0, 0.25}},
        {"channels clamped and rounded", "rgb(300, -20, 127.5)", {255, 0, 128, 1}},
        {"percentages clamped", "rgb(150%, -5%, 0%)", {255, 0, 0, 1}},
        {"alpha clamped high", "rgba(1, 2, 3, 2)", {1, 2, 3, 1}},
        {"alpha clamped low", "rgb(1 2 3 / -50%)", {1, 2, 3, 0}},
        {"space form with alpha", "rgb(1 2 3 / 50%)", {1, 2, 3, 0.5}},
        {"space form slash unspaced", "rgb(1 2 3/0.5)", {1, 2, 3, 0.5}},
        {"space form mixes numbers and percentages", "rgb(50% 128 0)", {128, 128, 0, 1}},
        {"none reads as zero", "rgb(none 2 3 / none)", {0, 2, 3, 0}},
        {"function name case", "RGBA(1, 2, 3, .5)", {1, 2, 3, 0.5}},
        {"exponent", "rgb(1e2, 2.5E1, +3)", {100, 25, 3, 1}},
        {"white space inside", "rgb(  1 ,\t2 ,\n3  )", {1, 2, 3, 1}},
        {"number too large for a double", "rgb(1e400, 0, 0)", {255, 0, 0, 1}},
        {"negative number too large", "rgb(-1e400, 9, 9)", {0, 9, 9, 1}},
        {"number too small for a double", "rgb(0 0 0 / 1e-400)", {0, 0, 0, 0}},
        {"sixty digits", "rgb(" + std::string(60, '9') + ", 0, 0)", {255, 0, 0, 1}},
        {"exponent beyond any integer", "rgb(1e99999999999999999999999, 0, 0)", {255, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(parseCssColor(c.text), c.want);
    }
}

// Hue is brought to degrees and wrapped into one turn: -120 becomes 240, 480 becomes 120, and
// 0.5turn and 200grad both become 180. An infinite hue cannot be wrapped and counts as 0, while
// saturation and lightness are clamped. For the pale slate the channels come to 240.72, 244.8 and
// 248.88 before rounding.
TEST(CssColor, ReadsHslFunctions) {
    const ReadCase cases[] = {
        {"red", "hsl(0, 100%, 50%)", {255, 0, 0, 1}},
        {"green, space form", "hsl(120 100% 50%)", {0, 255, 0, 1}},
        {"degrees", "hsl(240deg 100% 50%)", {0, 0, 255, 1}},
        {"turns", "hsl(0.5turn 100% 50%)", {0, 255, 255, 1}},
        {"radians", "hsl(3.14159265358979rad, 100%, 50%)", {0, 255, 255, 1}},
        {"gradians", "hsl(200grad 100% 50%)", {0, 255, 255, 1}},
        {"negative hue wraps", "hsl(-120, 100%, 50%)", {0, 0, 255, 1}},
        {"hue past a turn wraps", "hsl(480 100% 50%)", {0, 255, 0, 1}},
        {"grey with alpha", "hsla(0, 0%, 50%, 0.5)", {128, 128, 128, 0.5}},
        {"numbers in the space form", "hsl(0 100 50)", {255, 0, 0, 1}},
        {"none hue", "hsl(none 0% 100%)", {255, 255, 255, 1}},
        {"pale slate", "hsl(210, 40%, 96%)", {241, 245, 249, 1}},
        {"saturation and lightness clamped", "hsl(0 200% 150%)", {255, 255, 255, 1}},
        {"infinite hue reads as 0", "hsl(1e999deg 100% 50%)", {255, 0, 0, 1}},
        {"upper-case unit", "HSL(0.5TURN 100% 50%)", {0, 255, 255, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(parseCssColor(c.text), c.want);
    }
}

// Names match in any letter case and with white space around them. The alphabetically first, last
// and longest names probe the edges of the lookup, and transparent is the one here with alpha 0.
TEST(CssColor, ReadsNamedColours) {
    const ReadCase cases[] = {
        {"red", "red", {255, 0, 0, 1}},
        {"mixed case", "RebeccaPurple", {0x66, 0x33, 0x99, 1}},
        {"grey spelling", "darkslategrey", {0x2f, 0x4f, 0x4f, 1}},
        {"gray spelling", "lightgray", {0xd3, 0xd3, 0xd3, 1}},
        {"first in order", "aliceblue", {0xf0, 0xf8, 0xff, 1}},
        {"last in order", "yellowgreen", {0x9a, 0xcd, 0x32, 1}},
        {"longest", "lightgoldenrodyellow", {0xfa, 0xfa, 0xd2, 1}},
        {"transparent", "  Transparent ", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(parseCssColor(c.text), c.want);
    }
}

// The comma form is the stricter one: it takes no none, no slash and no mix of numbers and
// percentages, all of which the space form allows. Text after a complete colour also makes the
// whole input unreadable.
TEST(CssColor, RejectsUnreadableText) {
    const struct {
        const char* name;
        // Holds a length, which the NUL row needs: as a plain C string it would end after "red"
        // and be a valid colour. The row beyond ASCII is split into two literals because a hex
        // escape would otherwise take in the following d as another digit.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"only white space", " \t\n"},
        {"hex letters out of range", "#ggg"},
        {"five hex digits", "#12345"},
        {"seven hex digits", "#1234567"},
        {"hash alone", "#"},
        {"two channels", "rgb(1,2)"},
        {"five values", "rgb(1,2,3,4,5)"},
        {"unclosed", "hsl(0 0% 0%"},
        {"trailing semicolon", "red;"},
        {"unknown name", "notacolour"},
        {"current colour is not concrete", "currentcolor"},
        {"space before the parenthesis", "rgb (1,2,3)"},
        {"commas and spaces mixed", "rgb(1, 2 3)"},
        {"numbers and percentages mixed in comma form", "rgb(1%, 2, 3)"},
        {"none in comma form", "rgb(none, 2, 3)"},
        {"empty argument", "rgb(1,,2,3)"},
        {"trailing comma", "rgb(1,2,3,)"},
        {"slash without alpha", "rgb(1 2 3 /)"},
        {"two alphas", "rgb(1 2 3 / 4 5)"},
        {"slash in comma form", "rgb(1, 2, 3 / 1)"},
        {"not-a-number text", "rgb(nan, 0, 0)"},
        {"infinity text", "rgb(inf, 0, 0)"},
        {"sign alone", "rgb(+, 1, 2)"},
        {"point without digits after", "rgb(1., 2, 3)"},
        {"unit on a channel", "rgb(1px, 2, 3)"},
        {"plain numbers for saturation in comma form", "hsl(0, 50, 50)"},
        {"hue with a length unit", "hsl(0px 50% 50%)"},
        {"percentage hue", "hsl(10% 50% 50%)"},
        {"unknown function", "hwb(0 0% 0%)"},
        {"text after the colour", "rgb(1,2,3) x"},
        {"nested parenthesis", "rgb((1),2,3)"},
        {"long garbage", std::string(100000, '(')},
        {"text after a NUL", std::string("red\0blue", 8)},
        {"letters beyond ASCII",
         "r\xc3\xa9"
         "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseCssColor(c.text), std::nullopt);
    }
}

// Length alone is no reason to refuse. The white space is trimmed however long it is, and a
// channel of 100000 ones overflows a double and clamps to 255.
TEST(CssColor, LongInputWithColourInsideStillReads) {
    expectColor(parseCssColor(std::string(100000, ' ') + "red" + std::string(100000, '\n')), {255, 0, 0, 1});
    expectColor(parseCssColor("rgb(" + std::string(100000, '1') + ", 0, 0)"), {255, 0, 0, 1});
}

TEST(CssColor, HexRgbIsLowerCaseSixDigits) {
    EXPECT_EQ(hexRgb({15, 23, 42, 0.09}), "#0f172a");
    EXPECT_EQ(hexRgb({255, 0, 171, 1}), "#ff00ab");
    // Dereferenced without a check, so it relies on this text being readable; the hsl table has
    // the same colour as 241, 245, 249.
    EXPECT_EQ(hexRgb(*parseCssColor("hsl(210, 40%, 96%)")), "#f1f5f9");
}

}  // namespace
}  // namespace quillory
