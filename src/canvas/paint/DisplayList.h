#pragma once

// A drawing element's picture as plain data: filled and stroked paths, text
// already broken into positioned lines, and shadows. Items build it from
// their scene entry (geometry) and paint nothing but it (painting), so the
// screen, PNG and SVG writers all draw the same thing.
//
// Coordinates are canvas units relative to `origin`, the element's place
// on the canvas; widths, dashes and font sizes are canvas units too.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVarLengthArray>

class QPainter;

namespace quillory {

struct StrokeStyle {
    QColor color;
    double width = 1;
    std::vector<double> dashes;  // dash, gap, ... in canvas units; empty for a solid line
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
};

// A path filled, stroked, or both (fill first).
struct PathPrimitive {
    QPainterPath path;
    std::optional<QColor> fill;
    std::optional<StrokeStyle> stroke;
};

struct TextLine {
    QString text;
    QPointF baseline;  // left end of the line's baseline
    double width = 0;  // natural width of the line
};

// Text as laid out: each line placed, nothing left to wrap.
struct TextRun {
    QFont font;  // pixel size in canvas units
    QColor color;
    QRectF box;  // the box around all lines
    double lineHeight = 0;
    std::vector<TextLine> lines;
};

// A soft shadow cast by `outline`, moved by `offset` and blurred with a
// Gaussian of `blurSigma`. Outlines with the same `cacheKey` are the same
// shape, so their blurred image is made once.
struct ShadowPrimitive {
    QPainterPath outline;
    QString cacheKey;
    QPointF offset;
    double blurSigma = 0;
    QColor color;
};

struct DisplayPrimitive {
    std::variant<ShadowPrimitive, PathPrimitive, TextRun> content;
    // Selection halos, handles and other editing controls: left out of images.
    bool editingDecoration = false;
    // A selected connector's halo, which may be painted apart from its
    // list (see SelectionHalos.h).
    bool selectionHalo = false;
};

// The document element a list draws, for writers that name what they draw
// (an SVG's ids, classes and titles) and for the export frame.
enum class DrawnKind { None, Node, Edge, Group };

// Kept cheap to fill, as every item of a large diagram carries one: the
// label stays UTF-8 until a writer needs it, and the few boxes stay in
// place.
struct DrawnElement {
    DrawnKind kind = DrawnKind::None;
    std::string id;          // the document's id of the node, connector or group
    std::string_view shape;  // a node's type as stored ("diamond"), static text; empty otherwise
    std::string title;       // its label, UTF-8
    // Local boxes an image must show whole: a node's label that may run
    // past its box, a free connector end, a connector's label chip.
    QVarLengthArray<QRectF, 3> extents;
};

struct DisplayList {
    QPointF origin;  // where local (0, 0) lies on the canvas
    std::vector<DisplayPrimitive> primitives;
    QRectF bounds;  // local box around everything painted, strokes and shadows included
    DrawnElement element;

    void add(PathPrimitive path, bool editingDecoration = false);
    void add(TextRun text, bool editingDecoration = false);
    void add(ShadowPrimitive shadow, bool editingDecoration = false);
};

// Paints `list` in its local coordinates (the caller places the origin).
// Editing decorations are painted only when asked for.
void paintDisplayList(QPainter& painter, const DisplayList& list, bool withEditingDecorations = true);

}  // namespace quillory
