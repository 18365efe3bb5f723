#pragma once

// Shared pieces of the canvas view tests: a real store with a shown canvas,
// painting the drawn items into an image, and a readable description of
// what an item draws.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTest>

#include <sstream>
#include <string>

#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneSync.h"

namespace quillory::testing {

// Paints every drawn item of `view`, without editing decorations, into an
// image of `area` (canvas units) at `scale`, over the view's background
// colour (none for transparent).
inline QImage paintCanvas(const CanvasView& view, const QRectF& area, double scale = 1) {
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (const auto& background = view.rooms().sceneSync().background()) {
        if (auto color = readCanvasColor(*background)) image.fill(*color);
    }
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-area.topLeft());
    for (const CanvasItem* item : view.itemsInDrawingOrder()) {
        painter.save();
        painter.translate(item->displayList().origin);
        paintDisplayList(painter, item->displayList(), false);
        painter.restore();
    }
    return image;
}

// Waits until the viewport paints sharp again after a zoom step, whose
// first frames show the pictures of the old zoom scaled.
[[nodiscard]] inline bool waitForSharpFrame(CanvasView& view) {
    return QTest::qWaitFor(
        [&] {
            (void)view.viewport()->grab();
            return !view.rooms().layers().scaledFrameShown();
        },
        5000);
}

inline std::string describe(const QColor& color) { return color.name(QColor::HexArgb).toStdString(); }

inline std::string describe(const QPainterPath& path) {
    std::ostringstream out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        out << static_cast<int>(element.type) << ' ' << element.x << ' ' << element.y << ';';
    }
    return out.str();
}

// Everything an item draws, as text: position, bounds, each primitive with
// its colours, widths, paths and text lines.
inline std::string describe(const CanvasItem& item) {
    std::ostringstream out;
    const DisplayList& list = item.displayList();
    out << item.id() << " at " << item.pos().x() << ',' << item.pos().y() << " z " << item.zValue() << " box "
        << list.bounds.x() << ',' << list.bounds.y() << ',' << list.bounds.width() << ',' << list.bounds.height()
        << " tip " << item.toolTip().toStdString() << '\n';
    for (const auto& primitive : list.primitives) {
        if (const auto* path = std::get_if<PathPrimitive>(&primitive.content)) {
            out << "path " << describe(path->path);
            if (path->fill) out << " fill " << describe(*path->fill);
            if (path->stroke) {
                out << " stroke " << describe(path->stroke->color) << ' ' << path->stroke->width;
                for (double dash : path->stroke->dashes) out << ' ' << dash;
            }
        } else if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
            out << "text " << describe(text->color) << ' ' << text->font.pixelSize() << ' ' << text->font.weight();
            for (const auto& line : text->lines) {
                out << " [" << line.text.toStdString() << ' ' << line.baseline.x() << ',' << line.baseline.y() << ']';
            }
        } else if (const auto* shadow = std::get_if<ShadowPrimitive>(&primitive.content)) {
            out << "shadow " << describe(shadow->outline) << ' ' << shadow->blurSigma << ' ' << describe(shadow->color);
        }
        out << '\n';
    }
    if (item.type() == kConnectorItemType) out << static_cast<const ConnectorItem&>(item).pathText() << '\n';
    return out.str();
}

}  // namespace quillory::testing
