/*
 * Builds the picture of one connector from its entry and the two nodes it joins. connectorDrawing
 * resolves both ends, routes between them, shortens the line under its arrowheads and adds line,
 * heads and label chip in painting order, recording the route and label bounds beside the list.
 * connectorLabelChipSize goes through the same measuring and chip steps, so sizes asked for
 * beforehand agree with the drawn label. addConnectorHalo works on a finished drawing and puts the
 * selection halo beneath it. The only state that outlives a call is the per-thread table of text
 * measurements.
 */
#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <QFontMetricsF>
#include <QPainterPathStroker>

#include "canvas/gestures/ConnectorDecorations.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/HandleSide.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/model/RouteEnds.h"
#include "canvas/model/ShapeOutline.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

namespace {

constexpr double kConnectorLabelWeight = 400;

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct LineMetrics {
    double advance = 0;
    double ascent = 0;
    double descent = 0;
};

// A one-line label measured in the label font. Finding the font and shaping
// the text costs far more than drawing the rest of a connector, and a theme
// switch measures every label again: the figures are kept per font and
// text, one table per thread.
LineMetrics measureLine(const QFont& font, const QString& text) {
    struct FontFigures {
        QStringList families;
        int pixelSize = 0;
        int weight = 0;
        double ascent = 0;
        double descent = 0;
        std::unordered_map<QString, double> advances;
    };
    // Both limits bound memory by emptying the full table, not by evicting single entries; what is
    // still needed is simply measured again.
    constexpr std::size_t kMostKeptTexts = 20000;
    constexpr std::size_t kMostKeptFonts = 64;
    // The canvas's fonts differ only in families, size and weight, which
    // are much cheaper to compare than the font's whole description.
    thread_local std::vector<FontFigures> kept;
    const QStringList families = font.families();
    auto figures = std::find_if(kept.begin(), kept.end(), [&](const FontFigures& f) {
        return f.pixelSize == font.pixelSize() && f.weight == font.weight() && f.families == families;
    });
    if (figures == kept.end()) {
        if (kept.size() >= kMostKeptFonts) kept.clear();
        const QFontMetricsF metrics(font);
        kept.push_back({families, font.pixelSize(), font.weight(), metrics.ascent(), metrics.descent(), {}});
        // The push may have moved the vector's storage, and the search ended at the old end, so
        // the iterator is taken anew.
        figures = std::prev(kept.end());
    }
    auto advance = figures->advances.find(text);
    if (advance == figures->advances.end()) {
        // Clearing comes before the insertion, so the iterator assigned below stays valid for the
        // return.
        if (figures->advances.size() >= kMostKeptTexts) figures->advances.clear();
        advance = figures->advances.emplace(text, QFontMetricsF(font).horizontalAdvance(text)).first;
    }
    return {advance->second, figures->ascent, figures->descent};
}

// The outline of a stroke of `style` along `path`, as an area to fill.
QPainterPath strokeArea(const QPainterPath& path, const StrokeStyle& style) {
    QPainterPathStroker stroker;
    stroker.setWidth(style.width);
    stroker.setCapStyle(style.cap);
    stroker.setJoinStyle(style.join);
    if (!style.dashes.empty() && style.width > 0) {
        // The stroker counts dashes in stroke widths.
        QList<qreal> pattern;
        for (double dash : style.dashes) pattern.append(dash / style.width);
        // Dashes and gaps alternate, so an odd list is repeated to pair up: 6, 3, 2 becomes 6, 3,
        // 2, 6, 3, 2.
        if (pattern.size() % 2 == 1) pattern.append(pattern);
        stroker.setDashPattern(pattern);
    }
    return stroker.createStroke(path);
}

// Reads numbers parted by commas or white space, so "6,3" gives 6 and 3. Reading stops at the
// first thing that is not a number and keeps what came before it, while a negative value drops the
// whole pattern. An empty result means a solid line.
std::vector<double> dashPattern(const std::optional<std::string>& dasharray) {
    std::vector<double> dashes;
    if (!dasharray) return dashes;
    std::string text = *dasharray;
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream stream(text);
    double value = 0;
    while (stream >> value) {
        if (!std::isfinite(value) || value < 0) return {};
        dashes.push_back(value);
    }
    // An all-zero pattern draws a solid line.
    if (std::all_of(dashes.begin(), dashes.end(), [](double dash) { return dash == 0; })) return {};
    return dashes;
}

}  // namespace

Size connectorLabelChipSize(std::string_view text, double fontSize) {
    const QFont font = canvasFont(fontSize, static_cast<int>(kConnectorLabelWeight));
    const LineMetrics metrics = measureLine(font, qText(text));
    const ChipBox box = connectorLabelChip({0, 0}, metrics.advance, metrics.ascent + metrics.descent);
    return {box.width, box.height};
}

ConnectorDrawing connectorDrawing(const ConnectorEntry& entry, const CanvasNodeEntry* source,
                                  const CanvasNodeEntry* target, ResolvedTheme theme) {
    ConnectorDrawing drawing;
    const auto sourceEnd = source ? entryConnectorEnd(*source, entry.sourceHandle) : std::nullopt;
    const auto targetEnd = target ? entryConnectorEnd(*target, entry.targetHandle) : std::nullopt;
    // Without both ends there is nothing to route: the caller gets a drawing whose drawn flag is
    // unset and whose list is empty. Past this line source and target are both non-null, which the
    // free-end checks further down rely on.
    if (!sourceEnd || !targetEnd) return drawing;
    drawing.drawn = true;
    drawing.sourceEnd = *sourceEnd;
    drawing.targetEnd = *targetEnd;
    // A routed connector's ends lie on the outline level with its ports,
    // which several connectors on one side spread along it.
    const auto& placed = entry.data.placed.points;
    // Placed points count only for a smooth-step line without control points of its own, and it
    // takes two of them to give a start and an end. Only the points are replaced; the rest of each
    // end stays as resolved.
    if (placed.size() >= 2 && entry.data.controlPoints.empty() && entry.data.lineType == LineType::SmoothStep) {
        drawing.sourceEnd.point = placed.front();
        drawing.targetEnd.point = placed.back();
    }

    const ThemePalette& palette = themePalette(theme);
    // Routing gets the ends as resolved from the nodes, not the adjusted copies in the drawing,
    // and receives the placed route separately.
    const RoutedPath route =
        connectorRoute(*sourceEnd, *targetEnd, entry.data.lineType, entry.data.controlPoints, entry.data.placed);
    const PathCommands commands = toPathCommands(route.path);
    drawing.path = painterPath(commands);
    drawing.route = route.path;
    drawing.labelPoint = route.labelPoint;

    const QColor stroke = canvasColor(entry.style.stroke, palette.edge);
    // A width that is not finite falls back to 2, and a negative one becomes 0.
    const double strokeWidth = std::isfinite(entry.style.strokeWidth) ? std::max(0.0, entry.style.strokeWidth) : 2;
    const StrokeStyle line{stroke, strokeWidth, dashPattern(entry.style.strokeDasharray), Qt::FlatCap, Qt::MiterJoin};

    // Arrowheads: filled and outlined one marker unit wide, round joins. The
    // outline's rounded tip, not the triangle's corner, touches the end, and
    // the line stops at the head's back.
    struct Head {
        PathPrimitive shape;
        double cut = 0;  // how much of the line the head covers
    };
    const double outline = arrowheadOutlineWidth(strokeWidth);
    const auto head = [&](const ArrowMarker& marker, Point end, const std::optional<Point>& direction) {
        // A path that yields no direction gets a head pointing right.
        const Point along = direction.value_or(Point{1, 0});
        // The tip is pulled back by half the outline, whose round join then reaches the end again.
        // With the end at x = 100, pointing right, and an outline of 2, the tip is at 99. This
        // needs a direction of unit length.
        const Point tip{end.x - along.x * outline / 2, end.y - along.y * outline / 2};
        const QColor color = canvasColor(marker.color, palette.edge);
        return Head{PathPrimitive{painterPath(arrowheadPath(tip, along, strokeWidth)), color,
                                  StrokeStyle{color, outline, {}, Qt::FlatCap, Qt::RoundJoin}},
                    outline / 2 + arrowheadLength(strokeWidth)};
    };
    std::vector<Head> heads;
    double startCut = 0, endCut = 0;
    // An empty route has no first or last point to put a head on.
    if (!route.path.commands.empty()) {
        if (entry.markerEnd) {
            heads.push_back(head(*entry.markerEnd, route.path.commands.back().to, pathEndDirection(commands)));
            endCut = heads.back().cut;
        }
        if (entry.markerStart) {
            heads.push_back(head(*entry.markerStart, route.path.commands.front().to, pathStartDirection(commands)));
            startCut = heads.back().cut;
        }
    }
    // An end without a marker keeps a cut of 0. The full path stays in drawing.path, which the
    // halo follows.
    const QPainterPath shortened =
        heads.empty() ? drawing.path : painterPath(toPathCommands(trimRouteEnds(route.path, startCut, endCut)));
    // True for an empty list as well, hence the separate check for heads below. The comparison
    // includes alpha, so a head of the same hue but another opacity counts as a different colour.
    const bool oneColour =
        std::all_of(heads.begin(), heads.end(), [&](const Head& h) { return h.shape.fill == stroke; });
    // Painted separately, two layers at 50 percent would show as 75 percent where they overlap.
    if (!heads.empty() && oneColour && stroke.alpha() < 255) {
        // See-through: line and heads are one area filled once, so nothing
        // shows twice where they meet.
        QPainterPath area = strokeArea(shortened, line);
        for (const Head& h : heads) {
            area = area.united(h.shape.path).united(strokeArea(h.shape.path, *h.shape.stroke));
        }
        drawing.list.add(PathPrimitive{area.simplified(), stroke, std::nullopt});
    } else {
        // The line goes in first so that the heads lie on top of it.
        drawing.list.add(PathPrimitive{shortened, std::nullopt, line});
        for (Head& h : heads) drawing.list.add(std::move(h.shape));
    }

    // This replaces the whole element, extents included, so it has to come before the extents are
    // appended.
    drawing.list.element = {DrawnKind::Edge, entry.id, {}, entry.label.value_or(std::string()), {}};
    if (!route.path.commands.empty()) {
        // A free end lies outside every node; the image must reach it.
        const auto freeEnd = [](const CanvasNodeEntry* end) { return kindOf(*end) == NodeEntryKind::FreeEndpoint; };
        const Point first = route.path.commands.front().to;
        const Point last = route.path.commands.back().to;
        // A rectangle of no size marks a single point.
        if (freeEnd(source)) drawing.list.element.extents.append(QRectF(first.x, first.y, 0, 0));
        if (freeEnd(target)) drawing.list.element.extents.append(QRectF(last.x, last.y, 0, 0));
    }
    if (entry.label && !entry.label->empty()) {
        const QFont font = canvasFont(entry.labelStyle.fontSize, static_cast<int>(kConnectorLabelWeight));
        const QString label = qText(*entry.label);
        const LineMetrics metrics = measureLine(font, label);
        const QSizeF textSize(metrics.advance, metrics.ascent + metrics.descent);
        const ChipBox box = connectorLabelChip(route.labelPoint, textSize.width(), textSize.height());
        const QRectF chip(box.x, box.y, box.width, box.height);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, box.cornerRadius, box.cornerRadius);
        QColor chipFill = canvasColor(entry.labelBgStyle.fill, palette.edgeLabelBackground);
        // The style's opacity scales the alpha the fill already has: 0.5 at an opacity of 0.8
        // gives 0.4.
        chipFill.setAlphaF(
            static_cast<float>(chipFill.alphaF() * std::clamp(entry.labelBgStyle.fillOpacity, 0.0, 1.0)));
        // Added after the line and before the text, so the chip covers the line and the text stays
        // on top.
        drawing.list.add(PathPrimitive{chipPath, chipFill, std::nullopt});
        const QColor textColor = canvasColor(entry.labelStyle.fill, palette.edgeLabel);
        // Each line of a TextRun must already be broken, so a label holding line breaks cannot
        // take the single-line path below.
        if (label.contains(QLatin1Char('\n')) || label.contains(QLatin1Char('\r'))) {
            drawing.list.add(layoutText(label, font, 1e9, textSize.height(), chip.center(), textColor));
        } else {
            // One line, centred in the chip: measured once, no layout needed.
            const QPointF centre = chip.center();
            TextRun text{font,
                         textColor,
                         QRectF(centre.x() - textSize.width() / 2, centre.y() - textSize.height() / 2, textSize.width(),
                                textSize.height()),
                         textSize.height(),
                         {}};
            // The baseline lies one ascent below the top, using the same figures that sized the
            // chip.
            text.lines.push_back({label, QPointF(text.box.left(), text.box.top() + metrics.ascent), textSize.width()});
            drawing.list.add(std::move(text));
        }
        drawing.labelBounds = chip;
        drawing.list.element.extents.append(chip);
    }
    return drawing;
}

// Meant to run once per drawing, since each call inserts another halo. A connector that was not
// drawn is left alone.
void addConnectorHalo(ConnectorDrawing& drawing, const QColor& accent) {
    if (!drawing.drawn) return;
    QColor color = accent;
    // Sets the alpha outright, whatever alpha the accent came with.
    color.setAlphaF(static_cast<float>(kSelectionHaloOpacity));
    DisplayList halo;
    halo.origin = drawing.list.origin;
    // Follows the untrimmed path, so the halo also runs beneath the arrowheads. A temporary list
    // is used so that add works out the halo's bounds.
    halo.add(PathPrimitive{drawing.path, std::nullopt,
                           StrokeStyle{color, kSelectionHaloWidth, {}, Qt::RoundCap, Qt::RoundJoin}},
             true);
    // Beneath the connector's own path.
    halo.primitives.front().selectionHalo = true;
    drawing.list.primitives.insert(drawing.list.primitives.begin(), halo.primitives.front());
    // Inserting straight into the primitives bypasses add, so the bounds have to be widened by
    // hand.
    drawing.list.bounds = drawing.list.bounds.united(halo.bounds);
}

}  // namespace quillory
