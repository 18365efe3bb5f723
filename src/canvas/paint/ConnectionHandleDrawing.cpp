#include "canvas/paint/ConnectionHandleDrawing.h"

#include <QPainterPath>

namespace quillory {

namespace {

constexpr double kHandleBorder = 2;
constexpr double kPreviewWidth = 2;

// A handle's look in one of its states. Colours are CSS "#rrggbbaa".
struct HandleLook {
    double size;
    const char* fill;
    const char* border;
    double ringSpread;  // a solid ring this wide around the circle
    const char* ring;
    double glowBlur;  // a soft glow of this blur
    const char* glow;
};

constexpr HandleLook kHovered{14, "#4ade80", "#16a34a", 4, "#22c55e3d", 12, "#22c55ebf"};
constexpr HandleLook kReceiving{16, "#22c55e", "#dcfce7", 5, "#22c55e47", 14, "#22c55ed9"};

QColor cssColor(const char* rgba) {
    // Qt reads eight hex digits as #aarrggbb; CSS writes the alpha last.
    const QString text = QString::fromLatin1(rgba);
    if (text.size() != 9) return QColor::fromString(text);
    return QColor::fromString(QStringLiteral("#") + text.mid(7, 2) + text.mid(1, 6));
}

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

void addHandle(DisplayList& list, QPointF centre, const HandleLook& look) {
    const double radius = look.size / 2;
    // The glow beneath the ring, the ring beneath the handle.
    list.add(ShadowPrimitive{circle(centre, radius), QStringLiteral("connection-handle-%1").arg(look.size),
                             QPointF(0, 0), look.glowBlur / 2, cssColor(look.glow)},
             true);
    list.add(PathPrimitive{circle(centre, radius + look.ringSpread), cssColor(look.ring), std::nullopt}, true);
    // The border lies inside the circle's size.
    list.add(PathPrimitive{circle(centre, radius - kHandleBorder / 2), cssColor(look.fill),
                           StrokeStyle{cssColor(look.border), kHandleBorder, {}, Qt::FlatCap, Qt::MiterJoin}},
             true);
}

}  // namespace

void addConnectionHandles(DisplayList& list, double width, double height, const HandleDisplay& display,
                          const AppChromeColors& colors) {
    if (!display.shown) return;
    for (const HandleSide side : {HandleSide::Top, HandleSide::Left, HandleSide::Right, HandleSide::Bottom}) {
        const Point at = handleCentre({0, 0}, {width, height}, side);
        const QPointF centre(at.x, at.y);
        if (display.receiving == side) {
            addHandle(list, centre, kReceiving);
        } else if (display.hovered == side) {
            addHandle(list, centre, kHovered);
        } else {
            list.add(PathPrimitive{circle(centre, kConnectionHandleSize / 2 - kHandleBorder / 2), colors.surface,
                                   StrokeStyle{colors.accent, kHandleBorder, {}, Qt::FlatCap, Qt::MiterJoin}},
                     true);
        }
    }
}

DisplayList connectionPreviewDisplayList(QPointF from, QPointF to, const QColor& accent, bool onHandle) {
    DisplayList list;
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    list.add(PathPrimitive{line, std::nullopt, StrokeStyle{accent, kPreviewWidth, {}, Qt::RoundCap, Qt::RoundJoin}},
             true);
    // Where the pointer is: a small dot, so a short line still shows.
    if (!onHandle) list.add(PathPrimitive{circle(to, 3), accent, std::nullopt}, true);
    return list;
}

}  // namespace quillory
