#pragma once

// Stored colours are CSS colour strings. The canvas reads them once into
// channel values, so painting and the SVG writer never guess at a format
// (Qt's own reader takes an eight-digit hex colour as alpha first, CSS as
// alpha last).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

struct RgbaColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    double alpha = 1.0;  // 0..1
    friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

// Reads a stored CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa (alpha last),
// rgb()/rgba()/hsl()/hsla() in their comma forms and in the space forms with
// "/ alpha" (numbers, percentages, "none", hue units deg/grad/rad/turn), the
// named colours and "transparent". Case and surrounding white space do not
// matter; channels out of range are clamped. Nothing for anything
// unreadable: never throws, whatever the input's size or numbers.
std::optional<RgbaColor> parseCssColor(std::string_view text);

// "#rrggbb" in lower case; the alpha is written apart (as an opacity).
std::string hexRgb(const RgbaColor& color);

}  // namespace quillory
