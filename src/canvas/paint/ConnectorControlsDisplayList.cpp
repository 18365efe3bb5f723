/*
 * Turns a connector's editing controls into a display list: segment bands, bend dots, end dots
 * and, last and so on top, a tooltip. connectorControlsDisplayList walks the controls in the order
 * given and passes them to addBand or addDot; hovering decides whether a band appears and how an
 * end dot is coloured. Everything is added as an editing decoration, so paintDisplayList skips it
 * when called without decorations. No state is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

namespace {

// The last two digits are the alpha: 0x61 is 97 of 255, about 38 percent.
constexpr const char* kHoveredBandColor = "#22c55e61";
constexpr const char* kHoveredEndFill = "#4ade80";
constexpr const char* kHoveredEndOutline = "#16a34a";
constexpr const char* kHoveredEndGlow = "#22c55ebf";
// Halved where it is used, since ShadowPrimitive takes a Gaussian deviation: 5 becomes 2.5.
constexpr double kHoveredEndGlowWidth = 5;
constexpr double kAddBendDotOpacity = 0.8;
constexpr double kTooltipTextSize = 11;
constexpr int kTooltipTextWeight = 500;
constexpr double kTooltipPaddingX = 8;
constexpr double kTooltipPaddingY = 5;
constexpr double kTooltipRadius = 6;
constexpr double kTooltipOpacity = 0.96;
constexpr double kTooltipRise = 2;

// Read as CSS colours: an eight-digit one carries its alpha last.
QColor named(const char* color) { return canvasColor(color, "#000"); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * alpha, 0.0, 1.0)));
    return color;
}

QPainterPath disc(Point centre, double radius) {
    QPainterPath path;
    path.addEllipse(QPointF(centre.x, centre.y), radius, radius);
    return path;
}

// A ring between two radii, so that fill and outline never overlap and a
// shared opacity applies to the dot as a whole.
QPainterPath ring(Point centre, double inner, double outer) {
    QPainterPath path = disc(centre, outer);
    path.addEllipse(QPointF(centre.x, centre.y), inner, inner);
    // A point within the inner circle lies in both ellipses, an even count, so this rule leaves
    // the hole unfilled.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void addBand(DisplayList& list, const SegmentBand& band) {
    QPainterPath line;
    line.moveTo(band.from.x, band.from.y);
    line.lineTo(band.to.x, band.to.y);
    list.add(PathPrimitive{line, std::nullopt,
                           StrokeStyle{named(kHoveredBandColor), kSegmentBandWidth, {}, Qt::FlatCap, Qt::MiterJoin}},
             true);
}

// The outline is centred on the radius: with radius 5 and outline 2 the fill stops at 4 and the
// ring runs from 4 to 6.
void addDot(DisplayList& list, Point centre, double radius, double outline, const QColor& fill, const QColor& stroke,
            double opacity = 1) {
    list.add(PathPrimitive{disc(centre, radius - outline / 2), withAlpha(fill, opacity), std::nullopt}, true);
    list.add(PathPrimitive{ring(centre, radius - outline / 2, radius + outline / 2), withAlpha(stroke, opacity),
                           std::nullopt},
             true);
}

void addTooltip(DisplayList& list, const ControlTooltip& tooltip, double shown, const AppChromeColors& colors) {
    const QFont font = canvasFont(kTooltipTextSize, kTooltipTextWeight);
    const QString text = QString::fromStdString(tooltip.text);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double textHeight = metrics.ascent() + metrics.descent();
    const double width = textWidth + 2 * kTooltipPaddingX;
    const double height = textHeight + 2 * kTooltipPaddingY;
    // The chip starts 2 units low and rises into place as it fades in; at a shown of 0.5 it is
    // still 1 unit low.
    const double rise = kTooltipRise * (1 - shown);
    const QRectF chip(tooltip.point.x - width / 2, tooltip.point.y - kControlTooltipLift - height + rise, width,
                      height);
    QPainterPath outline;
    outline.addRoundedRect(chip, kTooltipRadius, kTooltipRadius);
    // The corner radius is fixed, so the size alone tells one chip outline from another in the
    // key. The shadow goes in first to lie beneath the chip.
    list.add(ShadowPrimitive{outline,
                             QStringLiteral("connector-tooltip/") + QString::number(width, 'f', 1) + QLatin1Char('x') +
                                 QString::number(height, 'f', 1),
                             QPointF(0, 2), 4, withAlpha(QColor(15, 23, 42, 46), shown)},
             true);
    // The border is drawn inside the chip, the way a box border is.
    QPainterPath inner;
    // A stroke 1 wide reaches 0.5 to each side of its path, so this inset puts its outer edge on
    // the chip's edge. The radius shrinks by the same amount to keep the corners concentric.
    inner.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), kTooltipRadius - 0.5, kTooltipRadius - 0.5);
    list.add(PathPrimitive{inner, withAlpha(colors.surface, kTooltipOpacity * shown),
                           StrokeStyle{withAlpha(colors.border, shown), 1, {}, Qt::FlatCap, Qt::MiterJoin}},
             true);
    TextRun run{font,
                withAlpha(colors.text, shown),
                QRectF(chip.center().x() - textWidth / 2, chip.center().y() - textHeight / 2, textWidth, textHeight),
                textHeight,
                {}};
    // Lines are placed by their baseline, which lies one ascent below the top of the box.
    run.lines.push_back({text, QPointF(run.box.left(), run.box.top() + metrics.ascent()), textWidth});
    list.add(std::move(run), true);
}

}  // namespace

DisplayList connectorControlsDisplayList(const std::vector<ConnectorControl>& controls,
                                         const std::optional<ConnectorControl>& hovered,
                                         const std::optional<ControlTooltip>& tooltip, double tooltipShown,
                                         const AppChromeColors& colors) {
    DisplayList list;
    for (const ConnectorControl& control : controls) {
        const bool isHovered = hovered && sameControl(*hovered, control);
        switch (control.kind) {
            case ConnectorControlKind::SegmentBand:
                // Invisible until the pointer is over it.
                if (isHovered) addBand(list, control.band);
                break;
            case ConnectorControlKind::AddBendDot:
                // The reverse of a bend dot's colours: accent inside, surface around it.
                addDot(list, control.position, kAddBendDotRadius, kAddBendDotOutline, colors.accent, colors.surface,
                       kAddBendDotOpacity);
                break;
            case ConnectorControlKind::BendDot:
                addDot(list, control.position, kBendDotRadius, kDotOutline, colors.surface, colors.accent);
                break;
            case ConnectorControlKind::EndDot:
                if (isHovered) {
                    const QPainterPath glow = disc(control.position, kEndDotRadius + kDotOutline / 2);
                    // Added before the dot, so the glow shows only beyond the dot's edge. One
                    // fixed key is enough because the disc's size is constant.
                    list.add(ShadowPrimitive{glow, QStringLiteral("connector-end-glow"), QPointF(0, 0),
                                             kHoveredEndGlowWidth / 2, named(kHoveredEndGlow)},
                             true);
                    addDot(list, control.position, kEndDotRadius, kDotOutline, named(kHoveredEndFill),
                           named(kHoveredEndOutline));
                } else {
                    addDot(list, control.position, kEndDotRadius, kDotOutline, colors.surface, colors.accent);
                }
                break;
        }
    }
    // A progress of zero or less adds nothing, and one that overshoots, such as 1.2, counts as
    // fully shown.
    if (tooltip && tooltipShown > 0) addTooltip(list, *tooltip, std::clamp(tooltipShown, 0.0, 1.0), colors);
    return list;
}

}  // namespace quillory
