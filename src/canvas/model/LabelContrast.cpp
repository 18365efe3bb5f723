/*
 * Picks a node's label colour by measuring contrast. A fill is parsed, flattened onto the theme's
 * canvas colour and compared with both themes' text colours through their relative luminance. The
 * fill must be flattened first, because the luminance ignores alpha.
 */
#include "canvas/model/LabelContrast.h"

#include <algorithm>
#include <cmath>

#include "canvas/model/ThemePalette.h"

namespace quillory {
namespace {

// Undoes the sRGB transfer curve, since luminance weights apply to linear light: 0 stays 0 and 255
// becomes 1.
double linearChannel(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const RgbaColor& color) {
    return 0.2126 * linearChannel(color.red) + 0.7152 * linearChannel(color.green) + 0.0722 * linearChannel(color.blue);
}

// A palette entry that cannot be parsed counts as opaque black, the default RgbaColor.
RgbaColor paletteColor(std::string_view text) { return parseCssColor(text).value_or(RgbaColor{}); }

}  // namespace

double contrastRatio(const RgbaColor& a, const RgbaColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 terms keep the divisor above zero; white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RgbaColor composite(const RgbaColor& fill, const RgbaColor& backdrop) {
    const double alpha = std::clamp(fill.alpha, 0.0, 1.0);
    const auto mix = [alpha](std::uint8_t top, std::uint8_t bottom) {
        // Rounds to nearest: black at alpha 0.5 over white gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(std::lround(top * alpha + bottom * (1 - alpha)));
    };
    return {mix(fill.red, backdrop.red), mix(fill.green, backdrop.green), mix(fill.blue, backdrop.blue), 1.0};
}

std::string nodeLabelColor(const std::optional<std::string>& fill, const std::optional<std::string>& textColor,
                           ResolvedTheme theme) {
    if (textColor) return *textColor;
    const ThemePalette& palette = themePalette(theme);
    const std::optional<RgbaColor> parsed = fill ? parseCssColor(*fill) : std::nullopt;
    if (!parsed) return std::string(palette.text);
    const RgbaColor shown = composite(*parsed, paletteColor(palette.canvas));
    const ResolvedTheme other = theme == ResolvedTheme::Light ? ResolvedTheme::Dark : ResolvedTheme::Light;
    const std::string_view otherText = themePalette(other).text;
    const bool otherReadsBetter =
        contrastRatio(paletteColor(otherText), shown) > contrastRatio(paletteColor(palette.text), shown);
    return std::string(otherReadsBetter ? otherText : palette.text);
}

}  // namespace quillory
