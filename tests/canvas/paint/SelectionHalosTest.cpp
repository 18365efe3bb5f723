#include "canvas/paint/SelectionHalos.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Halos painted apart as one picture look like the ones each list paints
// itself, except where they cross, and leave the lists' other paths alone.

namespace quillory {
namespace {

const QColor kHalo = QColor::fromRgbF(0.1f, 0.4f, 0.9f, 0.24f);
const QColor kLine(20, 20, 20);

// A connector's list: its halo beneath its line, as the connector drawing makes it.
DisplayList connector(const QPainterPath& path, QColor halo = kHalo) {
    DisplayList list;
    DisplayPrimitive glow{PathPrimitive{path, std::nullopt, StrokeStyle{halo, 10, {}, Qt::RoundCap, Qt::RoundJoin}},
                          true};
    glow.selectionHalo = true;
    list.primitives.push_back(glow);
    list.add(PathPrimitive{path, std::nullopt, StrokeStyle{kLine, 2, {}, Qt::FlatCap, Qt::MiterJoin}});
    return list;
}

DisplayList connector(const QPolygonF& points, QColor halo = kHalo) {
    QPainterPath path;
    path.addPolygon(points);
    return connector(path, halo);
}

// A route turning through a rounded corner, as routes are drawn.
QPainterPath roundedRoute() {
    QPainterPath path(QPointF(10, 20));
    path.lineTo(70, 20);
    path.cubicTo(QPointF(81, 20), QPointF(90, 29), QPointF(90, 40));
    path.lineTo(90, 105);
    return path;
}

QImage blank() {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Each list painting its own halo, as before halos were put together.
QImage paintedOneByOne(const std::vector<DisplayList>& lists, const QTransform& transform) {
    QImage image = blank();
    QPainter painter(&image);
    for (const DisplayList& list : lists) {
        painter.setWorldTransform(transform);
        paintDisplayList(painter, list);
    }
    return image;
}

QImage paintedApart(const std::vector<DisplayList>& lists, const QTransform& transform, const QRect& rect) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setClipRect(rect);
    std::vector<HaloSource> sources;
    for (const DisplayList& list : lists) sources.push_back({&list, transform});
    SelectionHalos halos;
    const PaintHalosApart apart(halos.paint(painter, rect, sources));
    for (const DisplayList& list : lists) {
        painter.setWorldTransform(transform);
        paintDisplayList(painter, list);
    }
    return image;
}

int channelDelta(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

int largestDelta(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) largest = std::max(largest, channelDelta(a.pixel(x, y), b.pixel(x, y)));
    }
    return largest;
}

TEST(SelectionHalosTest, ALoneHaloLooksAsItsListPaintsIt) {
    struct Case {
        const char* name;
        QPainterPath path;
        QTransform transform;
        int tolerance;
    };
    // The picture draws a round stroke as segments and discs, with curves
    // flattened its own way: an edge may move by less than half a pixel,
    // which changes its pixel by less than half the halo's own alpha.
    const int withinHalfAPixel = kHalo.alpha() / 2;
    // A translucent hairline covers its own corner twice, which the picture
    // covers once.
    const int hairlineCorner = 8;
    const auto line = [](const QPolygonF& points) {
        QPainterPath path;
        path.addPolygon(points);
        return path;
    };
    const Case cases[] = {
        {"a bent route at 100 %", line(QPolygonF({{10, 20}, {90, 20}, {90, 100}})), QTransform(), withinHalfAPixel},
        {"a sharp turn back", line(QPolygonF({{10, 40}, {100, 40}, {30, 70}})), QTransform(), withinHalfAPixel},
        {"a rounded corner", roundedRoute(), QTransform(), withinHalfAPixel},
        {"a rounded corner zoomed in", roundedRoute(), QTransform::fromScale(1.6, 1.6), withinHalfAPixel},
        {"zoomed in, running out of the picture", line(QPolygonF({{5, 10}, {40, 10}, {40, 90}})),
         QTransform::fromScale(2, 2), withinHalfAPixel},
        {"zoomed out to a hairline halo", line(QPolygonF({{50, 50}, {900, 50}, {900, 900}})),
         QTransform::fromScale(0.08, 0.08), hairlineCorner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DisplayList> lists{connector(c.path)};
        const QImage before = paintedOneByOne(lists, c.transform);
        const QImage after = paintedApart(lists, c.transform, QRect(0, 0, 120, 120));
        EXPECT_LE(largestDelta(before, after), c.tolerance);
        EXPECT_NE(after, blank());
    }
}

TEST(SelectionHalosTest, CrossingHalosShowAsOne) {
    const std::vector<DisplayList> lists{connector(QPolygonF({{10, 60}, {110, 60}})),
                                         connector(QPolygonF({{60, 10}, {60, 110}}))};
    const QImage image = paintedApart(lists, QTransform(), QRect(0, 0, 120, 120));
    // Beside the lines, inside both halos, and inside one alone.
    const QRgb crossing = image.pixel(63, 63);
    const QRgb single = image.pixel(30, 63);
    EXPECT_NE(single, 0u);
    EXPECT_LE(channelDelta(crossing, single), 1);
    // Painted one by one, the second halo darkens the first where they cross.
    const QImage oneByOne = paintedOneByOne(lists, QTransform());
    EXPECT_GT(qAlpha(oneByOne.pixel(63, 63)), qAlpha(oneByOne.pixel(30, 63)) + 5);
}

TEST(SelectionHalosTest, PaintsOnlyTheAskedRectangle) {
    const std::vector<DisplayList> lists{connector(QPolygonF({{10, 60}, {110, 60}}))};
    const QImage image = paintedApart(lists, QTransform(), QRect(0, 0, 60, 120));
    EXPECT_NE(image.pixel(30, 63), 0u);
    EXPECT_EQ(image.pixel(90, 63), 0u);
}

TEST(SelectionHalosTest, HalosOfAnotherColourAreLeftToTheirList) {
    const QColor other = QColor::fromRgbF(0.9f, 0.2f, 0.1f, 0.24f);
    const std::vector<DisplayList> lists{connector(QPolygonF({{10, 30}, {110, 30}})),
                                         connector(QPolygonF({{10, 90}, {110, 90}}), other)};
    const QImage before = paintedOneByOne(lists, QTransform());
    const QImage after = paintedApart(lists, QTransform(), QRect(0, 0, 120, 120));
    EXPECT_LE(largestDelta(before, after), 3);
    // The second halo was painted, in its own colour.
    EXPECT_GT(qRed(after.pixel(60, 94)), qBlue(after.pixel(60, 94)));
}

TEST(SelectionHalosTest, ListsWithoutHalosLeaveNothingApart) {
    DisplayList plain;
    QPainterPath path;
    path.addRect(10, 10, 50, 50);
    plain.add(PathPrimitive{path, QColor(Qt::red), std::nullopt});
    QImage image = blank();
    QPainter painter(&image);
    SelectionHalos halos;
    EXPECT_FALSE(halos.paint(painter, QRect(0, 0, 120, 120), {{&plain, QTransform()}}).has_value());
    painter.end();
    EXPECT_EQ(image.pixel(30, 30), 0u);
}

}  // namespace
}  // namespace quillory
