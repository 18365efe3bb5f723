#pragma once

// Stored colours are CSS colour texts; the canvas and the image writers
// read them through this one reader.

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

// Reads a stored CSS colour (hex forms with the alpha last, rgb()/rgba(),
// hsl()/hsla(), named colours). Nothing for anything unreadable.
std::optional<RgbaColor> parseCssColor(std::string_view text);

// "#rrggbb", lower-case.
std::string hexRgb(const RgbaColor& color);

}  // namespace quillory
