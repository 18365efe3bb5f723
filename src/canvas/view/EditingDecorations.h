#pragma once

// The editing decorations drawn above the scene on the screen only: the
// smart guides of a drag or resize and the outlines of the selected groups'
// frames. Images never show them: export draws the scene's display lists,
// and these are not among them.

#include <string>
#include <vector>

#include <QColor>
#include <QRectF>
#include <QTransform>

#include "canvas/gestures/SmartGuides.h"
#include "canvas/model/CanvasScene.h"

class QPainter;

namespace quillory {

// The frames of the selected groups, in canvas units, in drawing order.
std::vector<QRectF> selectedFrameRects(const CanvasScene& scene, const std::vector<std::string>& groupIds);

// Draws the guides and the frame outlines through `sceneToViewport`, at the
// device pixel `ratio`: alignment lines in `accent`, spacing marks in
// kSpacingGuideColor with end ticks.
void paintEditingDecorations(QPainter& painter, double ratio, const QTransform& sceneToViewport,
                             const std::vector<GuideLine>& guides, const std::vector<QRectF>& selectedFrames,
                             const QColor& accent);

// The spacing marks' colour: apart from the accent, so equal gaps read as
// a different kind of guide than lined-up edges.
inline constexpr const char* kSpacingGuideColor = "#db2777";

}  // namespace quillory
