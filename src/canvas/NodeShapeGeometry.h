#pragma once

// The outlines of the eight node shapes in node-local coordinates, already
// stretched to the node size.

#include <string>
#include <vector>

#include "canvas/PathCommands.h"
#include "document/Document.h"

namespace quillory {

enum class ShapeKey { Rectangle, Ellipse, Diamond, Cloud, Database, Client, Server, Note };
ShapeKey shapeKey(NodeType type);  // roundedRectangle draws as Rectangle

struct ShapeShadow {
    double offsetX = 0, offsetY = 0, blur = 0;
    std::string color;
};

// One drawn piece, in node-local coordinates (0,0 = node top-left).
struct ShapePart {
    PathCommands path;
    bool filled = false;   // with the node fill
    bool stroked = false;  // with the node stroke colour and width
};

struct NodeShapeGeometry {
    std::vector<ShapePart> parts;  // in drawing order
    PathCommands shadowOutline;    // the outline the shadow follows
    ShapeShadow shadow;
    double labelMaxWidth = 0;  // 82 % of the node width
};

NodeShapeGeometry nodeShapeGeometry(NodeType type, double width, double height, double cornerRadius,
                                    int databaseStackCount);

// Diamond corner radius clamped to 0..min(w,h)/4.
double diamondCornerRadius(double width, double height, double cornerRadius);

}  // namespace quillory
