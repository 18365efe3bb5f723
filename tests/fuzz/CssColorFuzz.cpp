// The CSS colour reader: never throws, and a colour it reads keeps its
// channels when written as hex and read again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "canvas/model/CssColor.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto color = parseCssColor(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!color) return 0;
    fuzz::check(color->alpha >= 0 && color->alpha <= 1, "alpha is within 0 and 1");
    const std::string hex = hexRgb(*color);
    fuzz::check(hex.size() == 7 && hex[0] == '#', "hex is #rrggbb");
    const auto again = parseCssColor(hex);
    fuzz::check(again.has_value(), "hex reads back");
    fuzz::check(again->red == color->red && again->green == color->green && again->blue == color->blue,
                "hex reads back to the same channels");
    fuzz::check(again->alpha == 1, "hex is opaque");
    return 0;
}
