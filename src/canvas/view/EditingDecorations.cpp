/*
 * Finds the frames of the selected groups and paints their outlines together with the smart
 * guides. selectedFrameRects yields canvas rectangles, which paintEditingDecorations maps to the
 * viewport itself. Positions thus follow the zoom, while line widths, margins and ticks keep their
 * size on the screen.
 */
#include "canvas/view/EditingDecorations.h"

#include <algorithm>
#include <unordered_set>

#include <QPainter>

#include "canvas/gestures/GroupFrameHit.h"

namespace quillory {

namespace {

// Half the length of a spacing mark's end tick, in screen pixels.
constexpr double kTickHalf = 4;

}  // namespace

std::vector<QRectF> selectedFrameRects(const CanvasScene& scene, const std::vector<std::string>& groupIds) {
    std::vector<QRectF> frames;
    if (groupIds.empty()) return frames;
    const std::unordered_set<std::string> wanted(groupIds.begin(), groupIds.end());
    for (const CanvasNodeEntry& entry : scene.nodes) {
        const std::optional<std::string> group = groupIdOfFrame(entry.id);
        // Entries that are no group's frame yield no id and are skipped.
        if (group && wanted.contains(*group)) {
            frames.emplace_back(entry.position.x, entry.position.y, entry.width, entry.height);
        }
    }
    return frames;
}

void paintEditingDecorations(QPainter& painter, double ratio, const QTransform& sceneToViewport,
                             const std::vector<GuideLine>& guides, const std::vector<QRectF>& selectedFrames,
                             const QColor& accent) {
    if (guides.empty() && selectedFrames.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // From here on units are logical pixels: at ratio 2 a line of width 1 covers two device
    // pixels.
    painter.scale(ratio, ratio);
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& frame : selectedFrames) {
        painter.setPen(QPen(accent, 2));
        // The margin is added after mapping, so it stays two pixels at any zoom.
        painter.drawRoundedRect(sceneToViewport.mapRect(frame).adjusted(-2, -2, 2, 2), 15, 15);
    }
    const QColor spacing(QString::fromLatin1(kSpacingGuideColor));
    for (const GuideLine& guide : guides) {
        const QPointF from = sceneToViewport.map(QPointF(guide.from.x, guide.from.y));
        const QPointF to = sceneToViewport.map(QPointF(guide.to.x, guide.to.y));
        if (guide.kind == GuideKind::Alignment) {
            painter.setPen(QPen(accent, 1));
            painter.drawLine(from, to);
            continue;
        }
        painter.setPen(QPen(spacing, 1));
        painter.drawLine(from, to);
        // Ticks stand across the mark: one from (0, 10) to (40, 10) is horizontal, and its first
        // tick runs from (0, 6) to (0, 14).
        const bool horizontal = std::abs(to.y() - from.y()) < std::abs(to.x() - from.x());
        const QPointF tick = horizontal ? QPointF(0, kTickHalf) : QPointF(kTickHalf, 0);
        painter.drawLine(from - tick, from + tick);
        painter.drawLine(to - tick, to + tick);
    }
    painter.restore();
}

}  // namespace quillory
