/*
 * Finds the group whose frame is under a canvas point, giving the hit test its tolerance and text
 * measure.
 */
#include "canvas/view/GroupFramePick.h"

#include <algorithm>

#include <QFontMetricsF>

#include "canvas/gestures/GroupFrameHit.h"
#include "canvas/gestures/SmartGuides.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

std::optional<std::string> groupFrameUnder(const CanvasScene& scene, QPointF scenePoint, double zoom) {
    const QFontMetricsF metrics(canvasFont(kGroupFrameLabelSize, kGroupFrameLabelWeight));
    // Zoom 0.5 doubles the tolerance in canvas units; the floor of 0.01 prevents division by zero.
    return groupFrameAt(
        scene, {scenePoint.x(), scenePoint.y()}, kSmartGuideTolerancePx / std::max(zoom, 0.01),
        [&](const std::string& label) { return metrics.horizontalAdvance(QString::fromStdString(label)); });
}

}  // namespace quillory
