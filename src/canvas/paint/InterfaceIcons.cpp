/*
 * Draws the interface's icons from lines, paths and ellipses on a fixed grid, wraps them as
 * QIcons, and builds the interface's text font. A QIcon made here holds an engine that keeps just
 * the icon and its ink; when Qt asks the engine to paint or for a pixmap, both ways end in
 * drawInterfaceIcon, which fits the grid into the target box and hands over to drawIcon. The shape
 * helpers at the top return paths in grid units and touch no painter. drawIcon changes pen and
 * brush without putting them back, so it has to run between the save and restore of
 * drawInterfaceIcon.
 */
#include "canvas/paint/InterfaceIcons.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillory {
namespace {

// Icons are drawn on a 24-unit square with 2-unit strokes, round ends.
constexpr double kGrid = 24;
constexpr double kStroke = 2;
constexpr double kDisabledOpacity = 0.35;

// The first point moves, the later ones draw lines; an empty list gives an empty path. The path
// stays open, so its two ends get the pen's round caps.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// Closing adds the edge from the last point back to the first, so callers don't repeat the first
// point, and the two meet in a join like the other corners.
QPainterPath closed(std::initializer_list<QPointF> points) {
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// An arrow head at `tip` pointing along (dx, dy), arms `arm` long.
QPainterPath arrowHead(QPointF tip, double dx, double dy, double arm = 4.5) {
    // Arms at 45° either side of the reversed direction.
    const QPointF back(-dx, -dy);
    // Adding the reversed direction to itself turned by 90° gives a diagonal. For (0, 1), pointing
    // down, back is (0, -1), left is (1, -1) and right is (-1, -1).
    const QPointF left(back.x() - back.y(), back.y() + back.x());
    const QPointF right(back.x() + back.y(), back.y() - back.x());
    // The diagonals are √2 long when (dx, dy) has length 1, which callers must ensure for `arm` to
    // be the true length. With the default 4.5 the scale is about 3.18, so a tip at (12, 14.5)
    // pointing down gets arm ends near (15.18, 11.32) and (8.82, 11.32).
    const double scale = arm / std::sqrt(2.0);
    return polyline({tip + left * scale, tip, tip + right * scale});
}

// The curved arrow of Undo; Redo is its mirror image.
QPainterPath undoArrow() {
    QPainterPath path;
    path.moveTo(19, 18);
    path.cubicTo(19, 11.5, 15, 9, 10, 9);
    path.lineTo(5, 9);
    // The head is a subpath of its own, so no line joins it to the shaft's end, and Redo can
    // mirror shaft and head as one path.
    path.addPath(polyline({{9, 4.5}, {4.5, 9}, {9, 13.5}}));
    return path;
}

QPainterPath cloudOutline(double x, double y, double w, double h) {
    QPainterPath path;
    // Maps fractions of the box to grid units: in the box (2, 4, 20, 15.5) the start (0.22, 0.95)
    // lands on (6.4, 18.725). Some control points lie outside 0 to 1, but the curves they bend
    // stay within the box.
    const auto at = [&](double u, double v) { return QPointF(x + u * w, y + v * h); };
    path.moveTo(at(0.22, 0.95));
    path.cubicTo(at(0.02, 0.95), at(-0.02, 0.55), at(0.2, 0.52));
    path.cubicTo(at(0.18, 0.12), at(0.62, 0.0), at(0.68, 0.35));
    path.cubicTo(at(0.98, 0.25), at(1.08, 0.95), at(0.8, 0.95));
    // The last curve ends at the height of the first point, so closing draws the flat base.
    path.closeSubpath();
    return path;
}

// Expects a painter already scaled to the grid. The switch has no default: a new enumerator needs
// a case here, or its icon draws nothing.
void drawIcon(QPainter& painter, InterfaceIcon icon, const QColor& ink) {
    QPen pen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The pen's width is in grid units and scales with the painter: in a 48-pixel box a 2-unit
    // stroke is 4 pixels wide.
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
        case InterfaceIcon::New:
        case InterfaceIcon::ZoomIn:
            painter.drawLine(QPointF(12, 5), QPointF(12, 19));
            painter.drawLine(QPointF(5, 12), QPointF(19, 12));
            return;
        case InterfaceIcon::ZoomOut: painter.drawLine(QPointF(5, 12), QPointF(19, 12)); return;
        case InterfaceIcon::Open:
            painter.drawPath(closed({{3, 6.5}, {3, 18.5}, {21, 18.5}, {21, 8.5}, {11.5, 8.5}, {9.5, 6}, {3.5, 6}}));
            painter.drawLine(QPointF(3, 11.5), QPointF(21, 11.5));
            return;
        case InterfaceIcon::Save:
            painter.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
            painter.drawPath(arrowHead({12, 14.5}, 0, 1));
            painter.drawPath(polyline({{4, 15}, {4, 20}, {20, 20}, {20, 15}}));
            return;
        case InterfaceIcon::SaveAs:
            painter.drawPath(polyline({{13, 3.5}, {6, 3.5}, {6, 20.5}, {18, 20.5}, {18, 9}}));
            painter.drawLine(QPointF(12, 8.5), QPointF(12, 16));
            painter.drawPath(arrowHead({12, 16}, 0, 1, 4));
            painter.drawLine(QPointF(16, 3.5), QPointF(21, 3.5));
            painter.drawLine(QPointF(18.5, 1), QPointF(18.5, 6));
            return;
        case InterfaceIcon::Undo: painter.drawPath(undoArrow()); return;
        // The transform maps x to 24 - x and keeps y, so the shaft's start moves from (19, 18) to
        // (5, 18).
        case InterfaceIcon::Redo: painter.drawPath(QTransform(-1, 0, 0, 1, kGrid, 0).map(undoArrow())); return;
        case InterfaceIcon::Delete:
            painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            painter.drawPath(polyline({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
            painter.drawPath(polyline({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
            painter.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
            painter.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
            return;
        case InterfaceIcon::AutoLayout:
            painter.drawPath(roundedRect(2.5, 9, 6, 6, 1.5));
            painter.drawPath(roundedRect(15.5, 3, 6, 6, 1.5));
            painter.drawPath(roundedRect(15.5, 15, 6, 6, 1.5));
            painter.drawPath(polyline({{8.5, 12}, {12, 12}, {12, 6}, {15.5, 6}}));
            painter.drawPath(polyline({{12, 12}, {12, 18}, {15.5, 18}}));
            return;
        case InterfaceIcon::FitView: {
            constexpr double a = 4, b = 20, arm = 5;
            // Each entry is a corner and the signs that point inward from it. {b, a, -1, 1} is the
            // top right corner and draws (20, 9), (20, 4), (15, 4).
            for (const auto& [x, y, dx, dy] :
                 {std::array<double, 4>{a, a, 1, 1}, {b, a, -1, 1}, {b, b, -1, -1}, {a, b, 1, -1}}) {
                painter.drawPath(polyline({{x, y + dy * arm}, {x, y}, {x + dx * arm, y}}));
            }
            painter.drawPath(roundedRect(9, 9, 6, 6, 1));
            return;
        }
        case InterfaceIcon::ExportSvg: {
            // A curve between two anchor squares: a drawing made of paths.
            QPainterPath curve;
            curve.moveTo(5, 18);
            curve.cubicTo(7, 6, 17, 18, 19, 6);
            painter.drawPath(curve);
            // Mitred joins keep the anchor squares' corners sharp where the shared pen would round
            // them. The squares are centred on the curve's ends, (5, 18) and (19, 6).
            painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(QRectF(2.5, 15.5, 5, 5));
            painter.drawRect(QRectF(16.5, 3.5, 5, 5));
            return;
        }
        case InterfaceIcon::ExportPng:
            painter.drawPath(roundedRect(3, 4.5, 18, 15, 2));
            painter.drawPath(polyline({{3.5, 17}, {9, 11.5}, {13, 15.5}, {15.5, 13}, {20.5, 18}}));
            painter.setBrush(ink);
            // Without a pen the dot keeps its radius of 1.8; the 2-unit stroke would add 1 to it.
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(16, 9), 1.8, 1.8);
            return;
        case InterfaceIcon::Export:
            painter.drawLine(QPointF(12, 15), QPointF(12, 3.5));
            painter.drawPath(arrowHead({12, 3.5}, 0, -1));
            painter.drawPath(polyline({{8, 9.5}, {5, 9.5}, {5, 20.5}, {19, 20.5}, {19, 9.5}, {16, 9.5}}));
            return;
        case InterfaceIcon::Connection:
            painter.drawLine(QPointF(5.5, 18.5), QPointF(18, 6));
            painter.drawPath(polyline({{10, 6}, {18, 6}, {18, 14}}));
            return;
        case InterfaceIcon::Rectangle: painter.drawPath(roundedRect(3, 6, 18, 12, 1.5)); return;
        case InterfaceIcon::Ellipse: painter.drawEllipse(QRectF(2.5, 5.5, 19, 13)); return;
        case InterfaceIcon::Diamond: painter.drawPath(closed({{12, 3}, {21.5, 12}, {12, 21}, {2.5, 12}})); return;
        case InterfaceIcon::Database: {
            painter.drawEllipse(QRectF(5, 3.5, 14, 5));
            QPainterPath body;
            body.moveTo(5, 6);
            body.lineTo(5, 18);
            // Qt measures arc angles counter-clockwise from the right, so 180 plus 180 runs from
            // the left end through the bottom to the right end. The arc starts at (5, 18), where
            // the line before it stopped, and ends at (19, 18), below the next line's target.
            body.arcTo(QRectF(5, 15.5, 14, 5), 180, 180);
            body.lineTo(19, 6);
            painter.drawPath(body);
            QPainterPath middle;
            // arcTo draws a line from the current position to the arc's start; moving there first
            // avoids a stray line from (0, 0).
            middle.arcMoveTo(QRectF(5, 9.5, 14, 5), 180);
            middle.arcTo(QRectF(5, 9.5, 14, 5), 180, 180);
            painter.drawPath(middle);
            return;
        }
        case InterfaceIcon::Client:
            painter.drawPath(roundedRect(3, 4, 18, 12, 1.5));
            painter.drawLine(QPointF(12, 16), QPointF(12, 19.5));
            painter.drawLine(QPointF(8, 20), QPointF(16, 20));
            return;
        case InterfaceIcon::Server:
            painter.drawPath(roundedRect(4, 3.5, 16, 7.5, 1.5));
            painter.drawPath(roundedRect(4, 13, 16, 7.5, 1.5));
            painter.setBrush(ink);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(8, 7.25), 1.2, 1.2);
            painter.drawEllipse(QPointF(8, 16.75), 1.2, 1.2);
            return;
        case InterfaceIcon::Cloud: painter.drawPath(cloudOutline(2, 4, 20, 15.5)); return;
        case InterfaceIcon::Note:
            painter.drawPath(closed({{4, 3.5}, {20, 3.5}, {20, 14.5}, {14.5, 20.5}, {4, 20.5}}));
            painter.drawPath(polyline({{20, 14.5}, {14.5, 14.5}, {14.5, 20.5}}));
            return;
        case InterfaceIcon::MiniMap:
            painter.drawPath(roundedRect(3, 4.5, 18, 15, 2));
            painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawRect(QRectF(11.5, 11, 6, 5));
            return;
        case InterfaceIcon::StatusDone:
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(QRectF(4, 4, 16, 16));
            return;
        case InterfaceIcon::StatusFailed: {
            // A filled warning triangle with the exclamation mark cut out, so
            // it reads on any background without a second colour.
            QPainterPath triangle;
            triangle.moveTo(12, 2.5);
            triangle.lineTo(22.5, 21);
            triangle.lineTo(1.5, 21);
            triangle.closeSubpath();
            // The bar's radius is half its width, which makes its ends semicircles. It ends at y
            // 15.5 and the dot begins at 16.6, leaving a gap between them.
            QPainterPath mark = roundedRect(10.75, 8, 2.5, 7.5, 1.25);
            mark.addEllipse(QPointF(12, 18), 1.4, 1.4);
            // The stroke rounds the triangle's corners and reaches 0.75 to either side of the
            // outline, including into the cut-out: the 2.5-unit bar shows about 1 unit wide. A
            // wider pen would close the mark.
            painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(ink);
            painter.drawPath(triangle.subtracted(mark));
            return;
        }
    }
}

// Keeps no rendered pixmaps, so each request draws afresh at the size asked for. The on/off state
// has no effect, and of the modes only Disabled changes the drawing.
class InterfaceIconEngine : public QIconEngine {
public:
    InterfaceIconEngine(InterfaceIcon icon, QColor ink) : icon_(icon), ink_(ink) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        // Multiplies rather than replaces, so a fade already set on the painter still counts: 0.5
        // becomes 0.175.
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * kDisabledOpacity);
        drawInterfaceIcon(*painter, icon_, rect, ink_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with `size` in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap result(size);
        result.setDevicePixelRatio(scale);
        // A new pixmap's contents are undefined, so it must be cleared before the icon is drawn
        // over it.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        // With the pixel ratio set, the painter works in logical units, so the rectangle is
        // divided by the scale. A size of 48 × 48 at scale 2 is painted as 24 × 24 and fills the
        // pixmap; undivided, the icon would run past its edges.
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new InterfaceIconEngine(icon_, ink_); }

private:
    InterfaceIcon icon_;
    QColor ink_;
};

}  // namespace

const std::vector<InterfaceIcon>& allInterfaceIcons() {
    static const std::vector<InterfaceIcon> icons = [] {
        std::vector<InterfaceIcon> all;
        // Relies on the enumerators running from 0 without gaps and on StatusFailed being the
        // last; one declared after it would be left out of the list.
        for (int i = 0; i <= static_cast<int>(InterfaceIcon::StatusFailed); ++i)
            all.push_back(static_cast<InterfaceIcon>(i));
        return all;
    }();
    return icons;
}

void drawInterfaceIcon(QPainter& painter, InterfaceIcon icon, const QRectF& box, const QColor& ink) {
    const double side = std::min(box.width(), box.height());
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the square's top-left corner, before scaling, so the offset is in the
    // caller's units. A 40 × 24 box at (0, 0) has side 24 and centre (20, 12), which puts the
    // origin at (8, 0).
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / kGrid, side / kGrid);
    drawIcon(painter, icon, ink);
    painter.restore();
}

// The QIcon takes ownership of the engine and deletes it.
QIcon interfaceIcon(InterfaceIcon icon, const QColor& ink) { return QIcon(new InterfaceIconEngine(icon, ink)); }

QFont interfaceFont(int pixelSize, int weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("system-ui"),
                      QStringLiteral("Roboto"), QStringLiteral("Noto Sans"), QStringLiteral("Ubuntu"),
                      QStringLiteral("Cantarell"), QStringLiteral("Helvetica Neue"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    // The cast lets through weights between Qt's named steps, such as 650.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace quillory
