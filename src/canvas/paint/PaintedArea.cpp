#include "canvas/paint/PaintedArea.h"

#include <algorithm>
#include <initializer_list>

#include <QPainterPath>

namespace quillory {

namespace {

// Past a stroked path's geometry: its half width times the miter limit
// Qt uses (2), which also holds a square cap, and a unit for antialiasing.
double strokeReach(const StrokeStyle& stroke) { return std::max(0.0, stroke.width) + 1; }

// A stroked path, a box per straight piece or curve (a cubic lies inside
// the hull of its control points).
void addStrokeBoxes(const QPainterPath& path, double reach, std::vector<QRectF>& boxes) {
    const auto add = [&](std::initializer_list<QPointF> points) {
        double left = points.begin()->x();
        double right = left;
        double top = points.begin()->y();
        double bottom = top;
        for (const QPointF& point : points) {
            left = std::min(left, point.x());
            right = std::max(right, point.x());
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        boxes.push_back(QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-reach, -reach, reach, reach));
    };
    QPointF last;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const QPointF point(element.x, element.y);
        if (element.type == QPainterPath::CurveToElement && i + 2 < count) {
            const QPointF control(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            add({last, point, control, end});
            last = end;
            i += 2;
            continue;
        }
        // A lone point still gets a cap, so a move adds its point too.
        add({element.type == QPainterPath::MoveToElement ? point : last, point});
        last = point;
    }
}

}  // namespace

std::vector<QRectF> paintedBoxes(const DisplayList& list) {
    std::vector<QRectF> boxes;
    for (const DisplayPrimitive& primitive : list.primitives) {
        if (const auto* path = std::get_if<PathPrimitive>(&primitive.content)) {
            if (path->fill) boxes.push_back(path->path.boundingRect().adjusted(-1, -1, 1, 1));
            if (path->stroke) addStrokeBoxes(path->path, strokeReach(*path->stroke), boxes);
        } else if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
            // Glyphs may overhang the laid out box a little.
            const double overhang = std::max(2.0, text->font.pixelSize() / 2.0);
            boxes.push_back(text->box.adjusted(-overhang, -overhang, overhang, overhang));
        } else {
            // A blur reaches far past its outline: the whole list's box.
            return {list.bounds};
        }
    }
    // Nothing is painted outside the bounds.
    for (QRectF& box : boxes) box = box.intersected(list.bounds);
    std::erase_if(boxes, [](const QRectF& box) { return box.isEmpty(); });
    return boxes;
}

}  // namespace quillory
