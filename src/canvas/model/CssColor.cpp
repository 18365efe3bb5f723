/*
 * Parses CSS colour text into 8-bit red, green and blue with an alpha in 0..1, and writes the RGB
 * part back as hex. parseCssColor trims and lower-cases the text, then picks a reader by its first
 * or last character: hex digits, a function such as rgb() or hsl(), or a colour name. Function
 * text goes through tokenize, splitArguments and then the rgb or hsl reader, and each stage can
 * reject it with an empty optional. The helpers rely on the lower-casing done at the entry.
 * Out-of-range components are clamped and hues wrapped, so neither counts as a failure.
 */
#include "canvas/model/CssColor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

namespace quillory {

namespace {

// The colour is packed as 0xRRGGBB without alpha; fromRgb unpacks it as opaque.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Sorted by name for the binary search below.
constexpr std::array kNamedColors = std::to_array<NamedColor>({
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
});

bool isCssSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Lower case is enough because parseCssColor has converted the text before any of these helpers
// see it.
bool isLetter(char c) { return c >= 'a' && c <= 'z'; }

// Returns -1 for anything that is not a hex digit, which parseHex takes as a rejection.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Halves round away from zero, so 127.5 becomes 128, while -3 gives 0 and 300 gives 255.
std::uint8_t channelByte(double value) {
    // Clamp before rounding: infinite input must not reach the conversion.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// 0xff7f50 splits into 255, 127 and 80.
RgbaColor fromRgb(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
            static_cast<std::uint8_t>(rgb & 0xff), 1.0};
}

std::optional<RgbaColor> parseHex(std::string_view digits) {
    int values[8] = {};
    // The length check comes before the loop, so an index can never run past the eight slots of
    // `values`.
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        values[i] = hexValue(digits[i]);
        if (values[i] < 0) return std::nullopt;
    }
    const bool shortForm = digits.size() <= 4;
    const auto byteAt = [&](int index) {
        // Multiplying by 17 repeats a digit, as the short form means it: f becomes 255 and 8
        // becomes 136 (0x88). In the long form 7f is 7 * 16 + 15 = 127.
        return shortForm ? values[index] * 17 : values[2 * index] * 16 + values[2 * index + 1];
    };
    RgbaColor color{static_cast<std::uint8_t>(byteAt(0)), static_cast<std::uint8_t>(byteAt(1)),
                    static_cast<std::uint8_t>(byteAt(2)), 1.0};
    // Index 3 exists only with 4 or 8 digits; other lengths stay opaque. An alpha of 80 reads as
    // 128 / 255, about 0.502.
    if (digits.size() == 4 || digits.size() == 8) color.alpha = byteAt(3) / 255.0;
    return color;
}

// One piece of a colour function's argument list.
struct Token {
    enum class Kind { Number, Percentage, Dimension, None, Comma, Slash };
    Kind kind = Kind::Number;
    double value = 0;
    // A view into the text passed to tokenize, so a token must not outlive that text.
    // parseCssColor keeps its lower-cased copy alive for the whole parse.
    std::string_view unit{};  // Dimension only
};

// The value of a number that the grammar has already accepted. Numbers too
// large for a double read as infinite and too small ones as 0, so clamping
// (not a failure) decides what they mean, as it does for any number out of
// range.
double numberValue(std::string_view number) {
    // The sign is taken off first because from_chars does not accept a leading plus. It is put
    // back at the end, so it also applies to an infinite result.
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports overflow and underflow with the same error and leaves `value` unchanged,
    // so the text itself must show which one occurred.
    if (error == std::errc::result_out_of_range) {
        // Decimal order of magnitude: integer digits (or minus the zeros after
        // the point) plus the exponent, saturated so a long exponent cannot
        // overflow.
        const std::size_t exponentAt = number.find('e');
        const std::string_view mantissa = number.substr(0, exponentAt);
        const std::size_t point = mantissa.find('.');
        const std::string_view integer = mantissa.substr(0, point);
        long long order = 0;
        const std::size_t firstNonZero = integer.find_first_not_of('0');
        if (firstNonZero != std::string_view::npos) {
            // For "1e400" the integer part gives 1 and the exponent 400, so the order is 401 and
            // the value infinite. For "0.001e-400" the two zeros after the point give -2, the
            // order is -402 and the value 0.
            order = static_cast<long long>(integer.size() - firstNonZero);
        } else if (point != std::string_view::npos) {
            const std::string_view fraction = mantissa.substr(point + 1);
            const std::size_t nonZero = fraction.find_first_not_of('0');
            order = -static_cast<long long>(nonZero == std::string_view::npos ? fraction.size() : nonZero);
        }
        if (exponentAt != std::string_view::npos) {
            std::string_view exponent = number.substr(exponentAt + 1);
            bool exponentNegative = false;
            if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
                exponentNegative = exponent.front() == '-';
                exponent.remove_prefix(1);
            }
            long long e = 0;
            // The characters are known to be digits from tokenize. Capping at each step keeps the
            // product at no more than about ten billion, well within long long.
            for (char c : exponent) e = std::min(e * 10 + (c - '0'), 1'000'000'000LL);
            order += exponentNegative ? -e : e;
        }
        // The sign of the order is enough here: a number that does not fit a double lies hundreds
        // of decimal places away from 1 in one direction or the other.
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{} || end != number.data() + number.size()) {
        value = 0;
    }
    return negative ? -value : value;
}

// Splits the text between a colour function's parentheses into tokens;
// nothing when it holds anything a colour function cannot.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    // Reading past the end gives '\0', which matches none of the character tests, so looking one
    // or two characters ahead needs no bounds check.
    const auto at = [&](std::size_t index) { return index < text.size() ? text[index] : '\0'; };
    while (i < text.size()) {
        const char c = text[i];
        if (isCssSpace(c)) {
            ++i;
        } else if (c == ',') {
            tokens.push_back({Token::Kind::Comma});
            ++i;
        } else if (c == '/') {
            tokens.push_back({Token::Kind::Slash});
            ++i;
        } else if (isDigit(c) || c == '.' || c == '+' || c == '-') {
            const std::size_t start = i;
            if (c == '+' || c == '-') ++i;
            const std::size_t digitsStart = i;
            while (isDigit(at(i))) ++i;
            bool anyDigits = i > digitsStart;
            // The point belongs to the number only when a digit follows. In "5." the 5 becomes a
            // token, and the point then starts a new number without digits, which rejects the
            // text.
            if (at(i) == '.' && isDigit(at(i + 1))) {
                ++i;
                while (isDigit(at(i))) ++i;
                anyDigits = true;
            }
            if (!anyDigits) return std::nullopt;
            // An e starts an exponent only when digits follow, with or without a sign; otherwise
            // it is left to begin a unit, as in "1em". Advancing by 2 passes the e and the sign or
            // first digit after it.
            if (at(i) == 'e' &&
                (isDigit(at(i + 1)) || ((at(i + 1) == '+' || at(i + 1) == '-') && isDigit(at(i + 2))))) {
                i += 2;
                while (isDigit(at(i))) ++i;
            }
            // No separator is required between numbers, so "1-2" gives the two tokens 1 and -2.
            Token token{Token::Kind::Number, numberValue(text.substr(start, i - start))};
            if (at(i) == '%') {
                token.kind = Token::Kind::Percentage;
                ++i;
            } else if (isLetter(at(i))) {
                const std::size_t unitStart = i;
                while (isLetter(at(i))) ++i;
                // Any run of letters passes as a unit at this stage. hueDegrees decides which
                // units are known, and the readers of the other components reject dimensions
                // altogether.
                token.kind = Token::Kind::Dimension;
                token.unit = text.substr(unitStart, i - unitStart);
            }
            tokens.push_back(token);
        } else if (isLetter(c)) {
            const std::size_t start = i;
            while (isLetter(at(i))) ++i;
            // "none" is the only word allowed, so nested functions such as calc() are rejected
            // here.
            if (text.substr(start, i - start) != "none") return std::nullopt;
            tokens.push_back({Token::Kind::None});
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// The arguments of a colour function: three components and an optional
// alpha, read in either the comma form or the space form with "/ alpha".
struct Arguments {
    std::array<Token, 3> components;
    // Unset means that no alpha was written, which alphaValue reads as 1; a written "none" is a
    // token and reads as 0.
    std::optional<Token> alpha;
    bool commaForm = false;
};

// Checks only the arrangement of values and separators. Whether a percentage or a dimension fits
// its place is left to the rgb and hsl readers.
std::optional<Arguments> splitArguments(const std::vector<Token>& tokens) {
    const auto isSeparator = [](const Token& t) {
        return t.kind == Token::Kind::Comma || t.kind == Token::Kind::Slash;
    };
    Arguments arguments;
    // A single comma anywhere commits the whole list to the comma form, so "1, 2 3" is rejected
    // rather than read as a mixture.
    const bool commaForm =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::Kind::Comma; });
    arguments.commaForm = commaForm;
    if (commaForm) {
        // v , v , v [, a]; "none" belongs to the space form only.
        if (tokens.size() != 5 && tokens.size() != 7) return std::nullopt;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // Values sit at even positions and commas at odd ones: "1,2,3,0.5" makes seven tokens
            // with commas at 1, 3 and 5. A slash fails at either kind of position, so alpha needs
            // a comma here.
            const bool wantComma = i % 2 == 1;
            if (wantComma != (tokens[i].kind == Token::Kind::Comma)) return std::nullopt;
            if (!wantComma && (isSeparator(tokens[i]) || tokens[i].kind == Token::Kind::None)) return std::nullopt;
        }
        arguments.components = {tokens[0], tokens[2], tokens[4]};
        if (tokens.size() == 7) arguments.alpha = tokens[6];
        return arguments;
    }
    // v v v [/ a]
    if (tokens.size() != 3 && tokens.size() != 5) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        if (isSeparator(tokens[i])) return std::nullopt;
        arguments.components[i] = tokens[i];
    }
    if (tokens.size() == 5) {
        // The slash must be the fourth token, as in "1 2 3 / 0.5". Without it "1 2 3 0.5" has four
        // tokens and has already failed the size check.
        if (tokens[3].kind != Token::Kind::Slash || isSeparator(tokens[4])) return std::nullopt;
        arguments.alpha = tokens[4];
    }
    return arguments;
}

// An empty result means a token that cannot be an alpha, such as a dimension, and makes the whole
// colour fail. Numbers are clamped to 0..1 and percentages to 0..100, so 50% gives 0.5 and 3 gives
// 1.
std::optional<double> alphaValue(const std::optional<Token>& token) {
    if (!token) return 1.0;
    switch (token->kind) {
        case Token::Kind::Number: return std::clamp(token->value, 0.0, 1.0);
        case Token::Kind::Percentage: return std::clamp(token->value, 0.0, 100.0) / 100.0;
        case Token::Kind::None: return 0.0;
        default: return std::nullopt;
    }
}

std::optional<RgbaColor> parseRgbArguments(const Arguments& arguments) {
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Token& token = arguments.components[i];
        // The comma form takes three numbers or three percentages, never a mix.
        if (arguments.commaForm && token.kind != arguments.components[0].kind) return std::nullopt;
        switch (token.kind) {
            case Token::Kind::Number: bytes[i] = channelByte(token.value); break;
            case Token::Kind::Percentage:
                // 50% becomes 127.5, which channelByte rounds to 128.
                bytes[i] = channelByte(std::clamp(token.value, 0.0, 100.0) * 255 / 100);
                break;
            case Token::Kind::None: bytes[i] = 0; break;
            default: return std::nullopt;
        }
    }
    const auto alpha = alphaValue(arguments.alpha);
    if (!alpha) return std::nullopt;
    return RgbaColor{bytes[0], bytes[1], bytes[2], *alpha};
}

// Brings every accepted angle to degrees and wraps it to one turn. A bare number counts as
// degrees, and a percentage is rejected.
std::optional<double> hueDegrees(const Token& token) {
    double degrees = 0;
    switch (token.kind) {
        case Token::Kind::Number: degrees = token.value; break;
        case Token::Kind::None: degrees = 0; break;
        case Token::Kind::Dimension:
            if (token.unit == "deg") {
                degrees = token.value;
            } else if (token.unit == "grad") {
                // A full turn is 400 grad, so 100grad gives 90 degrees.
                degrees = token.value * 0.9;
            } else if (token.unit == "rad") {
                degrees = token.value * 180.0 / std::numbers::pi;
            } else if (token.unit == "turn") {
                degrees = token.value * 360.0;
            } else {
                return std::nullopt;
            }
            break;
        default: return std::nullopt;
    }
    // fmod of an infinite value is NaN, which would spread into all three channels, so such a hue
    // is taken as 0.
    if (!std::isfinite(degrees)) return 0.0;
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 and needs a turn added to become 270; 450
    // has already become 90.
    return degrees < 0 ? degrees + 360.0 : degrees;
}

std::optional<RgbaColor> parseHslArguments(const Arguments& arguments) {
    const auto hue = hueDegrees(arguments.components[0]);
    if (!hue) return std::nullopt;
    std::array<double, 2> fractions{};  // saturation, lightness in 0..1
    for (std::size_t i = 0; i < 2; ++i) {
        const Token& token = arguments.components[i + 1];
        switch (token.kind) {
            case Token::Kind::Percentage: fractions[i] = std::clamp(token.value, 0.0, 100.0) / 100.0; break;
            case Token::Kind::Number:
                // Plain numbers stand for percentages in the space form only.
                if (arguments.commaForm) return std::nullopt;
                fractions[i] = std::clamp(token.value, 0.0, 100.0) / 100.0;
                break;
            case Token::Kind::None: fractions[i] = 0; break;
            default: return std::nullopt;
        }
    }
    const auto alpha = alphaValue(arguments.alpha);
    if (!alpha) return std::nullopt;
    const double saturation = fractions[0];
    const double lightness = fractions[1];
    // The furthest a channel can move from the lightness. It is 0 without saturation and at
    // lightness 0 or 1, which leaves all three channels equal.
    const double a = saturation * std::min(lightness, 1 - lightness);
    const auto channel = [&](double n) {
        // `k` is the hue in steps of 30 degrees, shifted by 0 for red, 8 for green and 4 for blue.
        // For hsl(120 100% 50%) `a` is 0.5 and `k` is 4, 0 and 8: red and blue get 0.5 - 0.5 = 0,
        // green gets 0.5 + 0.5 = 1, so the result is 0, 255, 0.
        const double k = std::fmod(n + *hue / 30.0, 12.0);
        return lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return RgbaColor{channelByte(channel(0) * 255), channelByte(channel(8) * 255), channelByte(channel(4) * 255),
                     *alpha};
}

std::optional<RgbaColor> parseFunction(std::string_view text) {
    const std::size_t open = text.find('(');
    // The search for "(" comes first, so back() is never called on an empty text.
    if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
    // A space before the parenthesis stays in the name, so "rgb (1 2 3)" matches no function.
    const std::string_view name = text.substr(0, open);
    // The closing parenthesis lies after the opening one, so the length cannot go below zero. For
    // "rgb(1 2 3)" `open` is 3 and the size 10, which leaves the 5 characters "1 2 3".
    const auto tokens = tokenize(text.substr(open + 1, text.size() - open - 2));
    if (!tokens) return std::nullopt;
    const auto arguments = splitArguments(*tokens);
    if (!arguments) return std::nullopt;
    // Both spellings behave alike: rgb() may carry an alpha and rgba() may omit it, and the same
    // holds for hsl() and hsla().
    if (name == "rgb" || name == "rgba") return parseRgbArguments(*arguments);
    if (name == "hsl" || name == "hsla") return parseHslArguments(*arguments);
    return std::nullopt;
}

std::optional<RgbaColor> parseNamed(std::string_view name) {
    // Handled apart from the table, whose entries carry no alpha and come out opaque.
    if (name == "transparent") return RgbaColor{0, 0, 0, 0.0};
    // The search yields the first name not less than the key, which may be a neighbour, hence the
    // equality test that follows. An entry inserted out of order could make names unfindable.
    const auto it = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), name,
                                     [](const NamedColor& entry, std::string_view key) { return entry.name < key; });
    if (it == kNamedColors.end() || it->name != name) return std::nullopt;
    return fromRgb(it->rgb);
}

}  // namespace

std::optional<RgbaColor> parseCssColor(std::string_view text) {
    while (!text.empty() && isCssSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isCssSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // The readers work on views into this copy. The colour they return holds only numbers, so
    // nothing refers to the copy after the return.
    std::string lower(text);
    // Only ASCII letters change, whatever the locale; other characters pass through for the
    // readers to reject.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower.front() == '#') return parseHex(std::string_view(lower).substr(1));
    if (lower.back() == ')') return parseFunction(lower);
    return parseNamed(lower);
}

// Alpha is dropped, so a translucent colour and its opaque twin give the same text. The eight
// characters hold "#", two digits for each channel and the terminator; 255, 127, 80 gives
// "#ff7f50".
std::string hexRgb(const RgbaColor& color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red, color.green, color.blue);
    return buffer;
}

}  // namespace quillory
