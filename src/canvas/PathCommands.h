#pragma once

// Outlines as absolute path commands in plain numbers, so that the screen,
// PNG and SVG drawing read one description.

#include <vector>

#include "document/Document.h"

namespace quillory {

struct PathCommand {
    enum class Kind { MoveTo, LineTo, QuadTo, CubicTo, Close };
    Kind kind = Kind::MoveTo;
    // MoveTo/LineTo: a = the point. QuadTo: a = control, b = end. CubicTo: a, b = controls, c = end.
    Point a{}, b{}, c{};
};
using PathCommands = std::vector<PathCommand>;

}  // namespace quillory
