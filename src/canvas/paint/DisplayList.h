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
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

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
};

struct DisplayList {
    QPointF origin;  // where local (0, 0) lies on the canvas
    std::vector<DisplayPrimitive> primitives;
    QRectF bounds;  // local box around everything painted, strokes and shadows included

    void add(PathPrimitive path, bool editingDecoration = false);
    void add(TextRun text, bool editingDecoration = false);
    void add(ShadowPrimitive shadow, bool editingDecoration = false);
};

// The parts of a polyline inside `area`, in order; a segment cut by the
// area's edge ends its piece there.
std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& area);

// The dashes of a polyline that lie inside `area`, in order. `dashes` holds
// dash and gap lengths in turn (an odd list is laid twice), in the
// polyline's units, starting at its first point; the pattern goes on across
// the parts outside the area, so cutting never moves a dash.
std::vector<QPolygonF> dashPolyline(const QPolygonF& line, std::vector<double> dashes, const QRectF& area);

// Paints `list` in its local coordinates (the caller places the origin).
// Editing decorations are painted only when asked for.
void paintDisplayList(QPainter& painter, const DisplayList& list, bool withEditingDecorations = true);

// Lines of text shaped once and drawn from their glyphs after that, the
// very pixels QPainter::drawText draws: shaping is the dearest part of
// drawing a label, and the same labels are drawn again and again. A cache
// belongs to one thread. Its glyphs hold that thread's font engines, so on
// the GUI thread it must go before the application object does.
struct ShapedLine;
class ShapedTextCache {
public:
    ShapedTextCache();
    ~ShapedTextCache();
    ShapedTextCache(const ShapedTextCache&) = delete;
    ShapedTextCache& operator=(const ShapedTextCache&) = delete;

    // The shaped `text` in `font`, keyed by `key` (the font's and the
    // text's); null when it cannot be kept.
    const ShapedLine* line(const QFont& font, const QString& key, const QString& text);

private:
    struct Lines;
    std::unique_ptr<Lines> lines_;
};

// While it lives, paintDisplayList on this thread keeps the text it shapes
// in `cache`; without one, text is shaped on every paint.
class UseShapedTextCache {
public:
    explicit UseShapedTextCache(ShapedTextCache& cache);
    ~UseShapedTextCache();
    UseShapedTextCache(const UseShapedTextCache&) = delete;
    UseShapedTextCache& operator=(const UseShapedTextCache&) = delete;

private:
    ShapedTextCache* previous_;
};

// The filled outlines of solid strokes, each made once and shared by the
// threads that paint one layer in many tiles at one scale: Qt strokes a
// path anew on every paint, and a shape cut by several tiles would be
// stroked once per tile. Entries are keyed by the primitive's address, so a
// cache must live no longer than the lists it was used with.
class StrokeOutlineCache {
public:
    StrokeOutlineCache();
    ~StrokeOutlineCache();
    StrokeOutlineCache(const StrokeOutlineCache&) = delete;
    StrokeOutlineCache& operator=(const StrokeOutlineCache&) = delete;

    // The area Qt's raster engine fills for `primitive`'s solid stroke when
    // painting at `scale` device pixels per unit, made on first use.
    std::shared_ptr<const QPainterPath> outline(const PathPrimitive& primitive, double scale);

private:
    struct Outlines;
    std::unique_ptr<Outlines> outlines_;
};

// While it lives, paintDisplayList on this thread fills the solid strokes of
// closed outlines that need Qt's general stroker with their outlines kept in
// `cache`.
class UseStrokeOutlineCache {
public:
    explicit UseStrokeOutlineCache(StrokeOutlineCache& cache);
    ~UseStrokeOutlineCache();
    UseStrokeOutlineCache(const UseStrokeOutlineCache&) = delete;
    UseStrokeOutlineCache& operator=(const UseStrokeOutlineCache&) = delete;

private:
    StrokeOutlineCache* previous_;
};

}  // namespace quillory
