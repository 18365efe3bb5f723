/*
 * Draws wide selection strokes once, as a shared picture, and lets ordinary painting skip them.
 * SelectionHalos::paint returns the colour it handled; a PaintHalosApart holding that colour sets
 * the thread's value that haloPaintedApart compares against.
 */
#include "canvas/paint/SelectionHalos.h"

#include <QPainter>

namespace quillory {

namespace {

// Empty means no halo is left out.
thread_local std::optional<QRgb> apartColor;

const StrokeStyle* haloStroke(const DisplayPrimitive& primitive) {
    if (!primitive.selectionHalo) return nullptr;
    const auto* path = std::get_if<PathPrimitive>(&primitive.content);
    return path && !path->fill && path->stroke ? &*path->stroke : nullptr;
}

}  // namespace

bool haloPaintedApart(const DisplayPrimitive& primitive) {
    if (!apartColor) return false;
    const StrokeStyle* stroke = haloStroke(primitive);
    return stroke && stroke->color.rgba() == *apartColor;
}

// Keeps the earlier colour so that scopes can nest; they must end in reverse order.
PaintHalosApart::PaintHalosApart(std::optional<QColor> color) : previous_(apartColor) {
    apartColor = color ? std::optional<QRgb>(color->rgba()) : std::nullopt;
}

PaintHalosApart::~PaintHalosApart() { apartColor = previous_; }

std::optional<QColor> SelectionHalos::paint(QPainter& target, const QRect& rect,
                                            const std::vector<HaloSource>& sources) {
    std::optional<QColor> color;
    for (const HaloSource& source : sources) {
        for (const DisplayPrimitive& primitive : source.list->primitives) {
            if (const StrokeStyle* stroke = haloStroke(primitive)) {
                color = stroke->color;
                break;
            }
        }
        if (color) break;
    }
    if (!color || rect.isEmpty()) return std::nullopt;
    const QSize size(target.device()->width(), target.device()->height());
    // As large as the whole device, so the sources' transforms apply without a shift; kept until
    // the size changes.
    if (picture_.size() != size) picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&picture_);
        painter.setClipRect(rect);
        // Source mode replaces old pixels; blending transparent over them would leave the last
        // picture standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const HaloSource& source : sources) {
            painter.setWorldTransform(source.transform);
            paintOpaqueHalos(painter, *source.list, color->rgba());
        }
    }
    target.save();
    // The picture is already in device pixels, so the target's own transform must not apply again.
    target.resetTransform();
    target.setOpacity(color->alphaF());
    target.drawImage(rect.topLeft(), picture_, rect);
    target.restore();
    return color;
}

}  // namespace quillory
