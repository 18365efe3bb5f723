#pragma once

// How each node shape is outlined, in node-local coordinates: the pieces to
// fill and stroke and the outline the shadow follows (where the label goes
// is ShapeOutline's).
// The painter only fills and strokes what it is given, so the screen and
// exported images draw the same shapes.

#include <string>
#include <vector>

#include "canvas/model/PathCommands.h"
#include "document/Document.h"

namespace quillory {

enum class ShapeKey { Rectangle, Ellipse, Diamond, Cloud, Database, Client, Server, Note };

// roundedRectangle draws as Rectangle; every other type as its own shape.
ShapeKey shapeKey(NodeType type);

// Box shapes are boxes with a border; vector shapes are outlines stretched
// over the node box with a stroke that keeps its width.
bool isVectorShape(ShapeKey key);

struct ShapeShadow {
    double offsetX = 0, offsetY = 0, blur = 0;
    std::string color;
    friend bool operator==(const ShapeShadow&, const ShapeShadow&) = default;
};

// One drawn piece, in node-local coordinates (0,0 = node top-left), already
// stretched to the node size, so a constant stroke width is the node's
// stroke width however the shape is stretched. Strokes have mitred joins and
// flat ends, like a box's border; open parts (separators, the client's
// stand) are stroked only.
struct ShapePart {
    PathCommands path;
    bool filled = false;   // with the node fill
    bool stroked = false;  // with the node stroke colour and width
    // Share of the stroke colour mixed into the fill (0..1): a shaded
    // part, such as the note's fold, reads as the paper's back.
    double shade = 0;
};

struct NodeShapeGeometry {
    std::vector<ShapePart> parts;  // in drawing order, body first
    PathCommands shadowOutline;    // the outline the shadow follows
    ShapeShadow shadow;            // box shapes 0 5 14, vector shapes 0 5 7, both "#0f172a17"
};

// The shape of a node of `type` and size (width, height). `cornerRadius`
// rounds rectangles and diamonds; `databaseStackCount` (1..5, clamped) sets
// the database's separators. Sizes that are negative or not finite count
// as 0. Strokes are centred on the outlines.
NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount);

// The same with box shapes bordered the way a box is: the fill covers the
// whole box and the outline of `strokeWidth` lies inside it (so its centre
// line is inset by half the stroke width and its corners by as much less).
// Vector shapes keep their strokes centred on the outline.
NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount, double strokeWidth);

// Diamond corner radius clamped to 0..min(w,h)/4.
double diamondCornerRadius(double width, double height, double cornerRadius);

// A box's corner radius as drawn: never below 0 and never more than half the
// shorter side (the way a box with rounded corners scales radii that do not
// fit).
double boxCornerRadius(double width, double height, double cornerRadius);

// What a node draws with when its style leaves these unset.
inline constexpr double kNodeDefaultStrokeWidth = 2;
inline constexpr double kNodeDefaultFontSize = 15;

// Corner radius of the client's screen and of the server's box.
inline constexpr double kDeviceCornerRadius = 7;
// Length of the note's cut along each side of its top-right corner.
inline constexpr double kNoteCut = 20;
// How much of the stroke colour the note's fold mixes into the fill.
inline constexpr double kNoteFoldShade = 0.16;
// Share of a box's width a label may take.
inline constexpr double kLabelWidthShare = 0.82;

// The radius a node shows and starts a drag from: its stored corner radius;
// without one, 16 for the legacy roundedRectangle and 0 otherwise.
double nodeCornerRadius(const DiagramNode& node);

}  // namespace quillory
