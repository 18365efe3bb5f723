#include "canvas/paint/DisplayList.h"

#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/paint/PolylineCuts.h"
#include "canvas/paint/StrokeOutlineCache.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <variant>

#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The shared painter: clipped, cut, stroked, shadowed and dashed outlines;
// connectors' lines, heads and ends on their nodes' outlines; labels in
// every script drawn with real glyphs.

namespace quillory {
namespace {

// Long strokes are cut to what can be painted before Qt strokes them.
TEST(ClipPolylineTest, KeepsThePartsInsideInOrder) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        const char* name;
        QPolygonF line;
        std::vector<QPolygonF> pieces;
    };
    const Case cases[] = {
        {"wholly inside stays one piece",
         QPolygonF({{10, 10}, {90, 10}, {90, 90}}),
         {QPolygonF({{10, 10}, {90, 10}, {90, 90}})}},
        {"a long line across is cut at both edges",
         QPolygonF({{-1000, 50}, {1000, 50}}),
         {QPolygonF({{0, 50}, {100, 50}})}},
        {"out, in and out again gives two pieces",
         QPolygonF({{50, -50}, {50, 50}, {150, 50}, {150, 80}, {50, 80}}),
         {QPolygonF({{50, 0}, {50, 50}, {100, 50}}), QPolygonF({{100, 80}, {50, 80}})}},
        {"wholly outside gives nothing", QPolygonF({{-10, -10}, {-10, 500}}), {}},
        {"a single point gives nothing", QPolygonF({{50, 50}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipPolyline(c.line, area), c.pieces);
    }
}

// An outline far larger than what is painted is cut to it, band by band;
// its corners, the one where the outline closes included, must look as Qt's
// own stroke of the whole outline draws them.
TEST(StrokeCutTest, ACutOutlineKeepsEveryCornerJoined) {
    QPainterPath outline;
    outline.moveTo(50, 40);  // where it closes: visible, with a sharp corner
    outline.lineTo(3000, 100);
    outline.lineTo(2900, 2600);
    outline.lineTo(30, 260);
    outline.closeSubpath();
    const StrokeStyle stroke{QColor(Qt::darkGreen), 6, {}, Qt::FlatCap, Qt::MiterJoin};
    DisplayList list;
    list.add(PathPrimitive{outline, std::nullopt, stroke});

    QImage expected(400, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(outline, QPen(stroke.color, stroke.width, Qt::SolidLine, stroke.cap, stroke.join));
    }
    QImage banded(expected.size(), QImage::Format_RGB32);
    banded.fill(Qt::white);
    constexpr int kBand = 50;
    for (int top = 0; top < banded.height(); top += kBand) {
        QImage view(banded.bits() + top * banded.bytesPerLine(), banded.width(), kBand, banded.bytesPerLine(),
                    banded.format());
        QPainter painter(&view);
        painter.setClipRect(view.rect());
        painter.translate(0, -top);
        paintDisplayList(painter, list, false);
    }
    const testing::ChannelDifference difference = testing::largestChannelDifference(banded, expected);
    EXPECT_LE(difference.largest, 8) << "at " << difference.at.x() << ", " << difference.at.y();
    // The stroke was drawn: the middle of its left side is green.
    EXPECT_EQ(banded.pixelColor(40, 150), stroke.color);
}

// A shape's stroke filled from its kept outline looks as Qt's own stroke of
// it, for every join and for see-through colours, whose overlaps must not
// darken; and the outline is made once for all the tiles that paint it.
TEST(StrokeOutlineCacheTest, FillsWhatQtStrokesAlongAnOutline) {
    QPainterPath box;
    box.addRoundedRect(30, 40, 140, 110, 14, 14);
    QPainterPath arrowhead;
    arrowhead.moveTo(40, 40);
    arrowhead.lineTo(180, 110);
    arrowhead.lineTo(40, 180);
    arrowhead.closeSubpath();
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(110, 110), 80, 50);
    struct Case {
        const char* name;
        QPainterPath path;
        StrokeStyle stroke;
    };
    const Case cases[] = {
        {"a rounded box, see-through", box, {QColor(60, 60, 60, 200), 5, {}, Qt::FlatCap, Qt::MiterJoin}},
        {"an arrowhead with round joins", arrowhead, {QColor(200, 30, 30), 6, {}, Qt::FlatCap, Qt::RoundJoin}},
        {"a sharp triangle, mitred", arrowhead, {QColor(20, 90, 200, 230), 9, {}, Qt::FlatCap, Qt::MiterJoin}},
        {"an ellipse", ellipse, {QColor(10, 120, 40), 4, {}, Qt::FlatCap, Qt::MiterJoin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList list;
        list.add(PathPrimitive{c.path, std::nullopt, c.stroke});
        for (const double scale : {1.0, 1.7}) {
            SCOPED_TRACE(scale);
            const QSize size(static_cast<int>(220 * scale), static_cast<int>(220 * scale));
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                painter.strokePath(c.path,
                                   QPen(c.stroke.color, c.stroke.width, Qt::SolidLine, c.stroke.cap, c.stroke.join));
            }
            QImage kept(size, QImage::Format_RGB32);
            kept.fill(Qt::white);
            StrokeOutlineCache outlines;
            {
                const UseStrokeOutlineCache use(outlines);
                QPainter painter(&kept);
                painter.scale(scale, scale);
                paintDisplayList(painter, list, false);
            }
            EXPECT_LE(testing::largestChannelDifference(kept, expected).largest, 24);
            QImage blank(size, QImage::Format_RGB32);
            blank.fill(Qt::white);
            EXPECT_NE(kept, blank) << "nothing was drawn";
            const auto& primitive = std::get<PathPrimitive>(list.primitives.front().content);
            EXPECT_EQ(outlines.outline(primitive, scale), outlines.outline(primitive, scale));
        }
    }
}

// A shadow looks the same at every scale: its blur is made at the nearest
// power of two and brought to the device's resolution, and where it lands
// and how dark it is must not depend on which scale that was.
TEST(ShadowPaintTest, KeepsItsPlaceAndDepthAtEveryScale) {
    QPainterPath outline;
    outline.addRoundedRect(0, 0, 100, 60, 8, 8);
    DisplayList list;
    list.add(ShadowPrimitive{outline, QStringLiteral("test-shadow"), QPointF(0, 4), 6, QColor(0, 0, 0, 160)});
    for (const double scale : {1.0, 1.5, 1.6916, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const int side = static_cast<int>(std::ceil(200 * scale));
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Painted twice, as an export's tiles and a canvas's frames paint it:
        // the kept mask must land where the first one did.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            painter.translate(50, 50);
            paintDisplayList(painter, list, false);
        }
        // The darkest pixel lies inside the outline, moved down by the offset.
        int darkest = 255;
        QRect shaded;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int level = qRed(image.pixel(x, y));
                darkest = std::min(darkest, level);
                if (level < 250) shaded |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_NEAR(darkest, 255 - 160, 3);
        const QRectF expected((50 - 12) * scale, (50 + 4 - 12) * scale, (100 + 24) * scale, (60 + 24) * scale);
        EXPECT_NEAR(shaded.center().x(), expected.center().x(), 1.5);
        EXPECT_NEAR(shaded.center().y(), expected.center().y(), 1.5);
        EXPECT_LE(shaded.width(), expected.width() + 2);
        EXPECT_GE(shaded.width(), 100 * scale);
    }
}

// Dashes keep their places along the line whatever the area cuts away, so
// pictures painted in tiles join up.
TEST(DashPolylineTest, LaysTheDashesFromTheStartAndCutsThemToTheArea) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        const char* name;
        QPolygonF line;
        std::vector<double> dashes;
        std::vector<QPolygonF> pieces;
    };
    const Case cases[] = {
        {"dash and gap along one segment",
         QPolygonF({{0, 10}, {50, 10}}),
         {10, 5},
         {QPolygonF({{0, 10}, {10, 10}}), QPolygonF({{15, 10}, {25, 10}}), QPolygonF({{30, 10}, {40, 10}}),
          QPolygonF({{45, 10}, {50, 10}})}},
        {"a dash turning a corner stays one piece",
         QPolygonF({{0, 10}, {8, 10}, {8, 30}}),
         {10, 20},
         {QPolygonF({{0, 10}, {8, 10}, {8, 12}})}},
        {"the pattern goes on outside the area",
         QPolygonF({{-47, 50}, {30, 50}}),
         {10, 5},
         // From -47 the dashes begin at -47, -32, ..., 13 and 28.
         {QPolygonF({{0, 50}, {8, 50}}), QPolygonF({{13, 50}, {23, 50}}), QPolygonF({{28, 50}, {30, 50}})}},
        {"a segment wholly outside only moves the pattern on",
         QPolygonF({{50, -30}, {50, -5}, {50, 20}}),
         {10, 5},
         // Dashes at -30, -15 and 0 from the start: 0 to 10 and 15 to 20 are inside.
         {QPolygonF({{50, 0}, {50, 10}}), QPolygonF({{50, 15}, {50, 20}})}},
        {"an odd pattern is laid twice",
         QPolygonF({{0, 10}, {20, 10}}),
         {4},
         {QPolygonF({{0, 10}, {4, 10}}), QPolygonF({{8, 10}, {12, 10}}), QPolygonF({{16, 10}, {20, 10}})}},
        {"an empty pattern is a solid line", QPolygonF({{-10, 10}, {20, 10}}), {}, {QPolygonF({{0, 10}, {20, 10}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dashPolyline(c.line, c.dashes, area), c.pieces);
    }
}

// With the fonts the editor installs, a label in any script is drawn with
// the glyphs of some font, never the missing-glyph box (glyph 0).
TEST(LabelScriptsTest, EveryScriptGetsRealGlyphs) {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
        GTEST_SKIP() << "the Noto fonts are not installed: scripts/install-deps.sh installs them";
    }
    const char* const labels[] = {
        "Latin and Ελληνικά", "Кириллица", "漢字とかな", "한국어", "עברית", "العربية", "हिन्दी", "😀🚀"};
    const QFont font = canvasFont(15, kNodeLabelWeight);
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        QTextLayout layout(QString::fromUtf8(label), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (const quint32 index : run.glyphIndexes()) {
                ++glyphs;
                EXPECT_NE(index, 0u) << "a box in " << run.rawFont().familyName().toStdString();
            }
        }
        EXPECT_GT(glyphs, 0);
    }
}

// The drawing of the only connector of a document of two nodes, a at
// (0, 0) and b at (300, 0), both 100 × 60, a's right side to b's left.
ConnectorDrawing drawnConnector(const char* stroke, EdgeDirection direction, bool dashed, NodeType targetType) {
    DiagramEdge edge = testing::makeEdge("e", "a", "b");
    edge.sourceHandle = "right";
    edge.targetHandle = "left";
    edge.lineType = LineType::Straight;
    edge.direction = direction;
    edge.style.stroke = stroke;
    edge.style.dashed = dashed;
    const CanvasScene scene = buildCanvasScene(testing::makeDocument(
        {testing::makeNode("a", 0, 0, 100, 60), testing::makeNode("b", 300, 0, 100, 60, targetType)}, {edge}));
    const CanvasNodeEntry* source = nullptr;
    const CanvasNodeEntry* target = nullptr;
    for (const auto& node : scene.nodes) (node.id == "a" ? source : target) = &node;
    return connectorDrawing(scene.connectors.front(), source, target, ResolvedTheme::Light);
}

// Ends lie on the outlines; the head's rounded tip touches the end and
// the line stops at its back, so nothing of the line shows beyond the head;
// a see-through connector is one area filled once.
TEST(ConnectorDrawingTest, HeadsTouchTheOutlineAndSeeThroughOnesAreOneArea) {
    struct Case {
        const char* name;
        const char* stroke;
        EdgeDirection direction;
        bool dashed;
        NodeType target;
        std::size_t primitives;  // line and heads, or the one area
        double targetEndX;
    };
    // Stroke width 2: the head is 6.25 long with an outline 1.25 wide.
    const Case cases[] = {
        {"opaque, head at the target", "#334155", EdgeDirection::Forward, false, NodeType::Rectangle, 2, 300},
        {"opaque, heads at both ends", "#334155", EdgeDirection::Both, false, NodeType::Rectangle, 3, 300},
        // The ellipse's left end lies on its box's side.
        {"opaque onto an ellipse", "#334155", EdgeDirection::Forward, false, NodeType::Ellipse, 2, 300},
        {"see-through", "rgba(51, 65, 85, 0.5)", EdgeDirection::Forward, false, NodeType::Rectangle, 1, 300},
        {"see-through, both ends, dashed", "rgba(51, 65, 85, 0.5)", EdgeDirection::Both, true, NodeType::Rectangle, 1,
         300},
        {"see-through without heads keeps its line", "rgba(51, 65, 85, 0.5)", EdgeDirection::None, false,
         NodeType::Rectangle, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectorDrawing drawing = drawnConnector(c.stroke, c.direction, c.dashed, c.target);
        ASSERT_TRUE(drawing.drawn);
        EXPECT_DOUBLE_EQ(drawing.sourceEnd.point.x, 100);
        EXPECT_NEAR(drawing.targetEnd.point.x, c.targetEndX, 1e-9);
        ASSERT_EQ(drawing.list.primitives.size(), c.primitives);
        const auto& first = std::get<PathPrimitive>(drawing.list.primitives.front().content);
        const QPointF end(drawing.targetEnd.point.x, drawing.targetEnd.point.y);
        if (c.primitives == 1 && c.direction != EdgeDirection::None) {
            EXPECT_TRUE(first.fill.has_value());
            EXPECT_FALSE(first.stroke.has_value());
            EXPECT_NEAR(first.fill->alphaF(), 0.5, 0.01);
            // The area reaches the end, and is solid just behind it.
            EXPECT_TRUE(first.path.contains(end - QPointF(0.2, 0)));
            EXPECT_FALSE(first.path.contains(end + QPointF(0.2, 0)));
        } else if (c.direction != EdgeDirection::None) {
            ASSERT_TRUE(first.stroke.has_value());
            // The line ends at the back of the head's outline.
            const QPointF lineEnd = first.path.elementAt(first.path.elementCount() - 1);
            EXPECT_NEAR(end.x() - lineEnd.x(), 1.25 / 2 + 6.25, 1e-6);
            const auto& head = std::get<PathPrimitive>(drawing.list.primitives[1].content);
            // The head's corner lies half its outline short of the end, so
            // the outline's round tip touches it.
            const QPointF tip = head.path.elementAt(1);
            EXPECT_NEAR(end.x() - tip.x(), 1.25 / 2, 1e-6);
            EXPECT_NEAR(tip.y(), end.y(), 1e-9);
        } else {
            // No head: the line runs from end to end.
            ASSERT_TRUE(first.stroke.has_value());
            EXPECT_EQ(first.path, drawing.path);
        }
    }
}

}  // namespace
}  // namespace quillory
