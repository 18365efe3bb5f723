// Connector display lists: the route of the connector's ends, line type and
// bends, its arrowheads, dashes and label chip.

#include <algorithm>
#include <cmath>
#include <sstream>

#include <QFontMetricsF>

#include "canvas/ConnectorPath.h"
#include "canvas/HandleSide.h"
#include "canvas/ItemDisplayLists.h"

namespace quillory {

namespace {

constexpr double kConnectorLabelWeight = 400;

// The size is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Where a connector meets the entry at one of its ends, or nothing when the
// end names no side (such a connector is not drawn).
std::optional<ConnectorEnd> connectorEnd(const CanvasNodeEntry* entry, const std::optional<std::string>& handle) {
    // A missing entry makes the whole connector undrawn, since connectorDrawing needs both ends.
    if (!entry) return std::nullopt;
    // A free endpoint attaches at the centre of its entry's box, and its handle text is not looked
    // at.
    if (entry->type == kFreeEndpointEntryType) {
        return ConnectorEnd{{entry->position.x + entry->width / 2, entry->position.y + entry->height / 2},
                            kFreeEndSide};
    }
    // No side at all attaches at the first handle.
    HandleSide side = HandleSide::Top;
    if (handle) {
        const auto parsed = parseHandleSide(*handle);
        // A handle that is present but unreadable differs from an absent one: it leaves the
        // connector undrawn instead of falling back to the top.
        if (!parsed) return std::nullopt;
        side = *parsed;
    }
    return ConnectorEnd{attachmentPoint(entry->position, Size{entry->width, entry->height}, side), side};
}

QPainterPath painterPath(const ConnectorPath& route) {
    QPainterPath path;
    const auto q = [](Point p) { return QPointF(p.x, p.y); };
    for (const auto& command : route.commands) {
        switch (command.type) {
            case PathCommandType::Move: path.moveTo(q(command.to)); break;
            case PathCommandType::Line: path.lineTo(q(command.to)); break;
            case PathCommandType::Quadratic: path.quadTo(q(command.control1), q(command.to)); break;
            case PathCommandType::Cubic: path.cubicTo(q(command.control1), q(command.control2), q(command.to)); break;
        }
    }
    return path;
}

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
// The comparison is exact, so only points that coincide completely are passed over; a tiny
// distance still gives a direction.
bool isZero(Point p) { return p.x == 0 && p.y == 0; }

// The direction the route arrives at its last point: from the nearest
// distinct control or point before it.
Point endDirection(const ConnectorPath& route) {
    const auto& commands = route.commands;
    // The index runs from the last command down to 1, so commands[i - 1] exists. With no commands
    // or just one the body never runs, which also keeps back() away from an empty list.
    for (std::size_t i = commands.size(); i-- > 1;) {
        const PathCommand& command = commands[i];
        const Point end = commands.back().to;
        std::vector<Point> before;
        // Candidates are listed from nearest the end backwards. For a cubic ending at (10, 0) with
        // control2 also at (10, 0) and control1 at (4, 0), control2 is skipped and the result is
        // (6, 0). It is a plain difference, not a unit vector.
        if (command.type == PathCommandType::Cubic) before = {command.control2, command.control1};
        if (command.type == PathCommandType::Quadratic) before = {command.control1};
        before.push_back(commands[i - 1].to);
        for (const Point& p : before) {
            if (!isZero(minus(end, p))) return minus(end, p);
        }
    }
    // All points coincide or there is no segment, so the head gets a fixed downward direction.
    return {0, 1};
}

// The direction pointing out of the route at its first point (the arrowhead
// at the start is reversed).
Point startDirection(const ConnectorPath& route) {
    const auto& commands = route.commands;
    // front() must not be called on an empty list.
    if (commands.empty()) return {0, -1};
    const Point start = commands.front().to;
    for (std::size_t i = 1; i < commands.size(); ++i) {
        const PathCommand& command = commands[i];
        std::vector<Point> after;
        if (command.type == PathCommandType::Cubic) after = {command.control1, command.control2};
        if (command.type == PathCommandType::Quadratic) after = {command.control1};
        after.push_back(command.to);
        for (const Point& p : after) {
            // Subtracting the later point from the start makes the result point away from the
            // route: a line from (0, 0) to (10, 0) gives (-10, 0).
            if (!isZero(minus(start, p))) return minus(start, p);
        }
    }
    return {0, -1};
}

std::vector<double> dashPattern(const std::optional<std::string>& dasharray) {
    std::vector<double> dashes;
    if (!dasharray) return dashes;
    std::string text = *dasharray;
    // Commas become blanks so that the stream reads "6,4" and "6 4" alike.
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream stream(text);
    double value = 0;
    // Reading stops at the first token that is not a number and keeps the values before it, while
    // a negative value drops the whole pattern.
    while (stream >> value) {
        if (!std::isfinite(value) || value < 0) return {};
        dashes.push_back(value);
    }
    // An all-zero pattern draws a solid line.
    if (std::all_of(dashes.begin(), dashes.end(), [](double dash) { return dash == 0; })) return {};
    return dashes;
}

}  // namespace

// Resolves both ends, routes between them, then adds the line, the arrowheads, the chip and the
// label text to the list in that order. The heads and the label take their positions from the same
// route as the line, so they stay on it when ends or bends move.
ConnectorDrawing connectorDrawing(const ConnectorEntry& entry, const CanvasNodeEntry* source,
                                  const CanvasNodeEntry* target, ResolvedTheme theme) {
    ConnectorDrawing drawing;
    const auto sourceEnd = connectorEnd(source, entry.sourceHandle);
    const auto targetEnd = connectorEnd(target, entry.targetHandle);
    // Returning before drawn is set tells the caller that there is nothing to show.
    if (!sourceEnd || !targetEnd) return drawing;
    drawing.drawn = true;

    const ThemePalette& palette = themePalette(theme);
    const RoutedPath route = connectorRoute(*sourceEnd, *targetEnd, entry.data.lineType, entry.data.controlPoints);
    drawing.path = painterPath(route.path);
    drawing.pathText = pathText(route.path);

    const QColor stroke = canvasColor(entry.style.stroke, palette.edge);
    // The finite check has to come first: std::max would turn a NaN into 0 and let infinity
    // through. A width that is not finite becomes 2, a negative one 0.
    const double strokeWidth = std::isfinite(entry.style.strokeWidth) ? std::max(0.0, entry.style.strokeWidth) : 2;
    drawing.list.add(PathPrimitive{
        drawing.path, std::nullopt,
        StrokeStyle{stroke, strokeWidth, dashPattern(entry.style.strokeDasharray), Qt::FlatCap, Qt::MiterJoin}});

    // Arrowheads: filled and outlined one marker unit wide, round joins.
    const double markerUnit = strokeWidth * kArrowMarkerStrokeWidths / kArrowMarkerBox;
    // The head takes its size from the line's width and its colour from the marker, so the line
    // and each of its two heads can differ in colour.
    const auto addHead = [&](const ArrowMarker& marker, Point tip, Point direction) {
        const QColor color = canvasColor(marker.color, palette.edge);
        drawing.list.add(PathPrimitive{arrowheadOutline(tip, direction, strokeWidth), color,
                                       StrokeStyle{color, markerUnit, {}, Qt::FlatCap, Qt::RoundJoin}});
    };
    // back() and front() below need at least one command.
    if (!route.path.commands.empty()) {
        if (entry.markerEnd) addHead(*entry.markerEnd, route.path.commands.back().to, endDirection(route.path));
        if (entry.markerStart) {
            addHead(*entry.markerStart, route.path.commands.front().to, startDirection(route.path));
        }
    }

    if (entry.label && !entry.label->empty()) {
        const QFont font = canvasFont(entry.labelStyle.fontSize, static_cast<int>(kConnectorLabelWeight));
        const QString label = qText(*entry.label);
        const QFontMetricsF metrics(font);
        // The height is ascent plus descent of one line, without leading. The same value sizes the
        // chip and the text layout.
        const QSizeF textSize(metrics.horizontalAdvance(label), metrics.ascent() + metrics.descent());
        double radius = 0;
        const QRectF chip = connectorChipRect(route.labelPoint, textSize, radius);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, radius, radius);
        QColor chipFill = canvasColor(entry.labelBgStyle.fill, palette.edgeLabelBackground);
        // The opacity scales the alpha the fill already has: a fill alpha of 0.8 with opacity 0.5
        // gives 0.4.
        chipFill.setAlphaF(
            static_cast<float>(chipFill.alphaF() * std::clamp(entry.labelBgStyle.fillOpacity, 0.0, 1.0)));
        drawing.list.add(PathPrimitive{chipPath, chipFill, std::nullopt});
        // One line, unwrapped, centred in the chip.
        drawing.list.add(layoutText(label, font, 1e9, textSize.height(), chip.center(),
                                    canvasColor(entry.labelStyle.fill, palette.edgeLabel)));
        // Set only when a label was added; without one the bounds keep their initial value.
        drawing.labelBounds = chip;
    }
    return drawing;
}

}  // namespace quillory
