/*
 * Reads a CSS colour text into three bytes and an alpha, and writes the bytes back as hex. The
 * reader lower-cases and trims first because the later steps compare with lower-case text; it then
 * tries hex, "transparent", the name table and last a function with arguments. A part that cannot
 * be read makes the result empty, so callers do not get a half-read colour. Writing leaves the
 * alpha out.
 */
#include "canvas/CssColor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quillory {

namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr std::array kNamedColors{
    NamedColor{"black", 0x000000},   NamedColor{"white", 0xffffff},  NamedColor{"red", 0xff0000},
    NamedColor{"green", 0x008000},   NamedColor{"blue", 0x0000ff},   NamedColor{"yellow", 0xffff00},
    NamedColor{"orange", 0xffa500},  NamedColor{"purple", 0x800080}, NamedColor{"gray", 0x808080},
    NamedColor{"grey", 0x808080},    NamedColor{"silver", 0xc0c0c0}, NamedColor{"navy", 0x000080},
    NamedColor{"teal", 0x008080},    NamedColor{"lime", 0x00ff00},   NamedColor{"aqua", 0x00ffff},
    NamedColor{"fuchsia", 0xff00ff}, NamedColor{"maroon", 0x800000}, NamedColor{"olive", 0x808000},
    NamedColor{"pink", 0xffc0cb},    NamedColor{"cyan", 0x00ffff},   NamedColor{"magenta", 0xff00ff},
};

// Accepts lower-case letters only, which suffices because parseCssColor has already lower-cased
// the text. -1 marks any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<RgbaColor> parseHex(std::string_view digits) {
    std::vector<int> values;
    for (char c : digits) {
        const int v = hexDigit(c);
        if (v < 0) return std::nullopt;
        values.push_back(v);
    }
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(values[i] * 16 + values[i + 1]); };
    // Times 17 repeats the digit, as the short hex forms require: 8 becomes 136, which is 0x88,
    // and f becomes 255.
    const auto nibble = [&](std::size_t i) { return static_cast<std::uint8_t>(values[i] * 17); };
    // The digit count picks the form. The lambdas do not check their index, so each case may read
    // only positions below its own count.
    switch (values.size()) {
        case 3: return RgbaColor{nibble(0), nibble(1), nibble(2), 1.0};
        case 4: return RgbaColor{nibble(0), nibble(1), nibble(2), nibble(3) / 255.0};
        case 6: return RgbaColor{byte(0), byte(2), byte(4), 1.0};
        case 8: return RgbaColor{byte(0), byte(2), byte(4), byte(6) / 255.0};
        default: return std::nullopt;
    }
}

// Splits "a, b, c" or "a b c / d" into its arguments.
std::optional<std::vector<std::string>> splitArguments(std::string_view inner) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : inner) {
        if (c == ',' || c == ' ' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
            if (c == '/') parts.push_back("/");
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(current);
    // The slash only separates, so it is dropped before counting: "0 0 0 / 50%" leaves four parts,
    // the last being the alpha.
    std::erase(parts, std::string("/"));
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    return parts;
}

// Reads one whole argument and reports through `percent` whether it ended in a percent sign;
// scaling is left to the caller.
std::optional<double> number(const std::string& text, bool& percent) {
    std::string_view view = text;
    percent = !view.empty() && view.back() == '%';
    if (percent) view.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The entire text must be consumed, so "12px" is refused. from_chars also accepts "inf" and
    // "nan", which the finite check turns away.
    if (error != std::errc() || end != view.data() + view.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

std::optional<double> alphaOf(const std::vector<std::string>& parts) {
    // Without a fourth argument the colour is opaque. Otherwise "50%" and "0.5" both give 0.5.
    if (parts.size() < 4) return 1.0;
    bool percent = false;
    const auto value = number(parts[3], percent);
    if (!value) return std::nullopt;
    return std::clamp(percent ? *value / 100 : *value, 0.0, 1.0);
}

// One channel of the HSL conversion: it rises from p to q over the first sixth of the hue circle,
// stays at q until one half, and falls back to p at two thirds. Callers pass t at most a third
// outside 0..1, so a single wrap is enough.
double hueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

std::optional<RgbaColor> parseCssColor(std::string_view text) {
    if (text.size() > 200) return std::nullopt;
    std::string lower;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto first = lower.find_first_not_of(" \t\n\r\f");
    if (first == std::string::npos) return std::nullopt;
    lower = lower.substr(first, lower.find_last_not_of(" \t\n\r\f") - first + 1);
    if (lower.starts_with('#')) return parseHex(std::string_view(lower).substr(1));
    if (lower == "transparent") return RgbaColor{0, 0, 0, 0};
    for (const auto& named : kNamedColors) {
        if (named.name == lower) {
            // The casts keep the low byte: for orange, 0xffa500 >> 8 is 0xffa5, which becomes
            // 0xa5.
            return RgbaColor{static_cast<std::uint8_t>(named.rgb >> 16), static_cast<std::uint8_t>(named.rgb >> 8),
                             static_cast<std::uint8_t>(named.rgb), 1.0};
        }
    }
    const auto open = lower.find('(');
    // An opening bracket with ")" as the last character means at least open + 2 characters, so the
    // length taken below cannot wrap. "rgb()" gives length 0.
    if (open == std::string::npos || lower.back() != ')') return std::nullopt;
    const std::string function = lower.substr(0, open);
    const auto parts = splitArguments(std::string_view(lower).substr(open + 1, lower.size() - open - 2));
    if (!parts) return std::nullopt;
    const auto alpha = alphaOf(*parts);
    if (!alpha) return std::nullopt;
    if (function == "rgb" || function == "rgba") {
        std::array<std::uint8_t, 3> rgb{};
        for (std::size_t i = 0; i < 3; ++i) {
            bool percent = false;
            const auto value = number((*parts)[i], percent);
            if (!value) return std::nullopt;
            // A percentage is taken of 255, so 20% gives 51 after rounding.
            rgb[i] = channel(percent ? *value * 2.55 : *value);
        }
        return RgbaColor{rgb[0], rgb[1], rgb[2], *alpha};
    }
    if (function == "hsl" || function == "hsla") {
        bool percent = false;
        std::string hueText = (*parts)[0];
        if (hueText.ends_with("deg")) hueText.resize(hueText.size() - 3);
        const auto hue = number(hueText, percent);
        const auto saturation = number((*parts)[1], percent);
        const auto lightness = number((*parts)[2], percent);
        if (!hue || !saturation || !lightness) return std::nullopt;
        // The second fmod brings negative hues into range: -90 becomes 270, so h is 0.75.
        const double h = std::fmod(std::fmod(*hue, 360) + 360, 360) / 360;
        const double s = std::clamp(*saturation / 100, 0.0, 1.0);
        const double l = std::clamp(*lightness / 100, 0.0, 1.0);
        // For hsl(120, 100%, 50%), h is 1/3, q is 1 and p is 0. Red and blue come out as 0 and
        // green as q, giving 0, 255, 0.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        return RgbaColor{channel(hueToRgb(p, q, h + 1.0 / 3) * 255), channel(hueToRgb(p, q, h) * 255),
                         channel(hueToRgb(p, q, h - 1.0 / 3) * 255), *alpha};
    }
    return std::nullopt;
}

std::string hexRgb(const RgbaColor& color) {
    // Exactly "#", six digits and the terminating null.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red, color.green, color.blue);
    return buffer;
}

}  // namespace quillory
