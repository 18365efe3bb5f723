#pragma once

// Outlines to draw, as absolute commands in canvas units: node shapes,
// arrowheads and label chips come out of the pure model in this one form,
// so the screen painter and the SVG writer read the same geometry.

#include <optional>
#include <string>
#include <vector>

#include "canvas/model/ConnectorPath.h"
#include "document/Document.h"

namespace quillory {

struct PathCommand {
    enum class Kind { MoveTo, LineTo, QuadTo, CubicTo, Close };
    Kind kind = Kind::MoveTo;
    // MoveTo/LineTo: a = the point. QuadTo: a = control, b = end. CubicTo: a, b = controls, c = end.
    Point a{}, b{}, c{};
    friend bool operator==(const PathCommand&, const PathCommand&) = default;
};
using PathCommands = std::vector<PathCommand>;

// A connector route in the same form.
PathCommands toPathCommands(const ConnectorPath& path);

// SVG path data: "M x y L x y Q cx cy x y C ax ay bx by x y Z", numbers in
// their shortest round-trip form. Empty for no commands.
std::string svgPathData(const PathCommands& path);

// Unit vector along which the path arrives at its last point, or leaves its
// first point reversed (both point outwards, the way an arrowhead at that end
// points). Zero-length pieces are passed over; nothing when the path has no
// extent at that end.
std::optional<Point> pathEndDirection(const PathCommands& path);
std::optional<Point> pathStartDirection(const PathCommands& path);

}  // namespace quillory
