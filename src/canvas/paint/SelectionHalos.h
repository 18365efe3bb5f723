#pragma once

// Selection halos painted as one picture. A halo is a wide translucent
// stroke, which Qt outlines and fills with a winding rule so that it never
// covers itself twice; an opaque stroke it rasterises directly, about three
// times faster. With every connector of a large diagram selected that is
// most of a repaint, so a layer's halos are painted opaque into a picture
// of their own and laid under the connectors at the halo's opacity. Where
// halos cross, the picture shows them as one, rather than darker.

#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>

#include "canvas/paint/DisplayList.h"

class QPainter;

namespace quillory {

// One list to take the halos of, and its transform to device pixels.
struct HaloSource {
    const DisplayList* list = nullptr;
    QTransform transform;
};

class SelectionHalos {
public:
    // Paints the halos of `sources` that share the first one's colour into
    // `rect` of `target`, whose device pixels the transforms lead to, and
    // returns that colour; nothing when none has a halo.
    std::optional<QColor> paint(QPainter& target, const QRect& rect, const std::vector<HaloSource>& sources);

private:
    QImage picture_;
};

// While it lives, paintDisplayList on this thread leaves out the selection
// halos of `color`: a SelectionHalos picture has painted them.
class PaintHalosApart {
public:
    explicit PaintHalosApart(std::optional<QColor> color);
    ~PaintHalosApart();
    PaintHalosApart(const PaintHalosApart&) = delete;
    PaintHalosApart& operator=(const PaintHalosApart&) = delete;

private:
    std::optional<QRgb> previous_;
};

// Whether paintDisplayList leaves `primitive` out on this thread.
bool haloPaintedApart(const DisplayPrimitive& primitive);

// Paints the selection halos of `list` whose colour is `color`, opaque,
// through the painter's transform.
void paintOpaqueHalos(QPainter& painter, const DisplayList& list, QRgb color);

}  // namespace quillory
