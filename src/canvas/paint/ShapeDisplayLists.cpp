/*
 * Builds the lists of primitives that paint diagram nodes, group frames and anchors, and adds the
 * handles for resizing and corner radius. A list's origin is the entry's position and its shapes
 * lie in local coordinates from (0, 0), with later primitives on top of earlier ones. Stored
 * colours and numbers pass through fallbacks and clamps before use. Labels go through layoutText,
 * which takes its line breaks from a table kept per thread, so building lists on several threads
 * shares no layouts.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <QFontMetricsF>
#include <QTextLayout>

#include "canvas/gestures/ConnectorDecorations.h"
#include "canvas/gestures/CornerRadiusControls.h"
#include "canvas/model/CssColor.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/model/ShapeOutline.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

namespace {

constexpr double kGroupStrokeWidth = 1.5;
constexpr double kGroupCornerRadius = 14;
constexpr double kGroupLabelSize = kGroupFrameLabelSize;
constexpr int kGroupLabelWeight = kGroupFrameLabelWeight;

// Passes the length along, since a string view need not end in a null byte.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Comes before a clamp because std::clamp hands NaN back unchanged.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// Curve commands hold their control points first and their end point last, the order Qt takes them
// in. Qt starts a path that lacks a first move at (0, 0).
QPainterPath painterPath(const PathCommands& commands) {
    QPainterPath path;
    const auto q = [](Point p) { return QPointF(p.x, p.y); };
    for (const auto& command : commands) {
        switch (command.kind) {
            case PathCommand::Kind::MoveTo: path.moveTo(q(command.a)); break;
            case PathCommand::Kind::LineTo: path.lineTo(q(command.a)); break;
            case PathCommand::Kind::QuadTo: path.quadTo(q(command.a), q(command.b)); break;
            case PathCommand::Kind::CubicTo: path.cubicTo(q(command.a), q(command.b), q(command.c)); break;
            case PathCommand::Kind::Close: path.closeSubpath(); break;
        }
    }
    return path;
}

namespace {

// The names go into the shadow's cache key, so two shapes must not share one.
const char* shapeName(ShapeKey key) {
    switch (key) {
        case ShapeKey::Rectangle: return "rectangle";
        case ShapeKey::Ellipse: return "ellipse";
        case ShapeKey::Diamond: return "diamond";
        case ShapeKey::Cloud: return "cloud";
        case ShapeKey::Database: return "database";
        case ShapeKey::Client: return "client";
        case ShapeKey::Server: return "server";
        case ShapeKey::Note: return "note";
    }
    return "rectangle";
}

// `base` with `share` of `over` mixed in, keeping the base's opacity.
QColor mixed(const QColor& base, const QColor& over, double share) {
    const double s = std::clamp(share, 0.0, 1.0);
    // A straight mix per channel: 1.0 with a 0.25 share of 0.2 gives 0.75 + 0.05 = 0.8.
    const auto channel = [s](float a, float b) { return static_cast<float>(a * (1 - s) + b * s); };
    return QColor::fromRgbF(channel(base.redF(), over.redF()), channel(base.greenF(), over.greenF()),
                            channel(base.blueF(), over.blueF()), base.alphaF());
}

// A box's shadow blur is twice the Gaussian's deviation; the shadow that
// follows a vector outline takes its blur as the deviation itself.
double shadowSigma(ShapeKey key, double blur) { return isVectorShape(key) ? blur : blur / 2; }

}  // namespace

// Empty when the text does not parse, which leaves the choice of a fallback to the caller.
std::optional<QColor> readCanvasColor(std::string_view stored) {
    const auto color = parseCssColor(stored);
    if (!color) return std::nullopt;
    QColor result(color->red, color->green, color->blue);
    result.setAlphaF(static_cast<float>(std::clamp(color->alpha, 0.0, 1.0)));
    return result;
}

// Tries the stored text, then the fallback, then settles on black, so a bad value in a document
// still gives a colour.
QColor canvasColor(std::string_view stored, std::string_view fallback) {
    if (auto color = readCanvasColor(stored)) return *color;
    return readCanvasColor(fallback).value_or(QColor(Qt::black));
}

QFont canvasFont(double pixelSize, int weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("Roboto"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Ubuntu"), QStringLiteral("Cantarell"),
                      QStringLiteral("Helvetica Neue"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Qt wants a whole pixel size above zero: 13.6 becomes 14, while 0, a negative size or NaN
    // becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(finiteOr(pixelSize, 1), 1.0, 1000.0)))));
    // Qt accepts weights from 1 to 1000 only.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    // Unhinted outlines measure the same on every screen and in images.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// Where a layout broke a text into lines, and how the lines measure.
struct LaidLine {
    // Counted in the prepared text, not the caller's: a "\r\n" pair has become one character
    // there, which shifts what follows.
    int start;
    int length;
    double width;
    double ascent;
    double descent;
};

// The canvas's fonts differ only in families, size and weight; reading
// those is much cheaper than the font's whole description.
struct LayoutKey {
    // Whatever changes the line breaks or their measures has to be in this key. Colour, line
    // height and centre are left out because layoutText applies them afterwards.
    QString text;
    QStringList families;
    int pixelSize;
    int weight;
    // Compared exactly, and it must not be NaN, which never equals itself and would add a new
    // entry on every call; layoutText passes a finite width.
    double width;
    bool operator==(const LayoutKey&) const = default;
};

// Leaves out the families. Keys that differ only there share a bucket, and the key's comparison
// still tells them apart.
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const {
        return qHashMulti(0, key.text, key.pixelSize, key.weight, key.width);
    }
};

// Wraps between words, and inside a word only when it is wider than the line. Line separators in
// the text end a line as well.
std::vector<LaidLine> breakLines(const QString& prepared, const QFont& font, double width) {
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    std::vector<LaidLine> laid;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line is measured and before the next one is created,
        // since it decides how much text the line takes.
        line.setLineWidth(width);
        laid.push_back({line.textStart(), line.textLength(), line.naturalTextWidth(), line.ascent(), line.descent()});
    }
    layout.endLayout();
    return laid;
}

// Laying text out is the costly part of building a node's picture, and a
// theme switch or a restyle lays out the very same labels again: the lines
// are kept per text, font and width. One table per thread, as pictures are
// also built off the interface thread.
const std::vector<LaidLine>& laidLines(const QString& prepared, const QFont& font, double width) {
    constexpr std::size_t kMostKeptLayouts = 20000;
    thread_local std::unordered_map<LayoutKey, std::vector<LaidLine>, LayoutKeyHash> kept;
    LayoutKey key{prepared, font.families(), font.pixelSize(), font.weight(), width};
    // The reference stays good while entries are added, as the map does not move its values, but
    // not past a clear. Callers must be done with it before they ask for another layout on this
    // thread.
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    // A full table is dropped whole, which bounds its memory without tracking which entries are
    // old.
    if (kept.size() >= kMostKeptLayouts) kept.clear();
    return kept.emplace(std::move(key), breakLines(prepared, font, width)).first->second;
}

}  // namespace

// Centres a block of lines on `centre`, both ways. The height comes from lineHeight and the number
// of lines, not from the font: two lines of 20 around y = 100 run from 80 to 120.
TextRun layoutText(const QString& text, const QFont& font, double maxWidth, double lineHeight, QPointF centre,
                   const QColor& color) {
    TextRun run;
    run.font = font;
    run.color = color;
    run.lineHeight = lineHeight;
    QString prepared = text;
    // The pair goes first; otherwise its two halves would each become a separator and add an empty
    // line.
    prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    prepared.replace(QLatin1Char('\r'), QChar::LineSeparator);

    const double width = std::max(0.0, finiteOr(maxWidth, 0));
    const std::vector<LaidLine>& laid = laidLines(prepared, font, width);

    const double total = lineHeight * static_cast<double>(laid.size());
    const double top = centre.y() - total / 2;
    double widest = 0;
    for (std::size_t i = 0; i < laid.size(); ++i) {
        QString lineText = prepared.mid(laid[i].start, laid[i].length);
        // The space or separator at a break belongs to the line's range but is not drawn. A blank
        // line ends up with empty text and still keeps its height.
        while (!lineText.isEmpty() && (lineText.back().isSpace() || lineText.back() == QChar::LineSeparator)) {
            lineText.chop(1);
        }
        const double lineTop = top + lineHeight * static_cast<double>(i);
        // Centres ascent plus descent in the line's height. With a height of 20, an ascent of 12
        // and a descent of 4, the baseline lies 2 + 12 = 14 below the line's top.
        const double baseline = lineTop + (lineHeight - (laid[i].ascent + laid[i].descent)) / 2 + laid[i].ascent;
        run.lines.push_back({lineText, QPointF(centre.x() - laid[i].width / 2, baseline), laid[i].width});
        widest = std::max(widest, laid[i].width);
    }
    run.box = QRectF(centre.x() - widest / 2, top, widest, total);
    return run;
}

// Adds the shadow, then the shape's parts, then the label, so the label ends up on top. An entry
// that holds no diagram node data gives a list with only its origin set.
DisplayList nodeDisplayList(const CanvasNodeEntry& entry, ResolvedTheme theme) {
    DisplayList list;
    list.origin = QPointF(entry.position.x, entry.position.y);
    const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
    if (!data) return list;
    const ThemePalette& palette = themePalette(theme);
    const double width = std::max(0.0, finiteOr(entry.width, 0));
    const double height = std::max(0.0, finiteOr(entry.height, 0));
    const ShapeKey key = shapeKey(data->nodeType);

    const QColor fill =
        canvasColor(data->style.fill, data->nodeType == NodeType::Note ? palette.noteFill : palette.nodeFill);
    const QColor stroke = canvasColor(data->style.stroke, palette.nodeStroke);
    const QColor textColor = canvasColor(data->style.textColor, palette.text);
    // A missing width takes the default, but a stored one that is not finite becomes 0.
    const double strokeWidth =
        std::clamp(finiteOr(data->style.strokeWidth.value_or(kNodeDefaultStrokeWidth), 0), 0.0, 1000.0);
    const NodeShapeGeometry geometry =
        nodeShapeGeometry(data->nodeType, width, height, data->cornerRadius, data->databaseStackCount, strokeWidth);

    if (!geometry.shadowOutline.empty()) {
        // Holds the shape, corner radius, stack count and stroke width. The node's size, colour
        // and blur are not in the key; the primitive carries them through its outline, colour and
        // deviation.
        const QString cacheKey =
            QLatin1String(shapeName(key)) + QLatin1Char('/') + QString::number(data->cornerRadius) + QLatin1Char('/') +
            QString::number(data->databaseStackCount) + QLatin1Char('/') + QString::number(strokeWidth);
        const QColor shadowColor = canvasColor(geometry.shadow.color, "#0f172a17");
        list.add(ShadowPrimitive{painterPath(geometry.shadowOutline), cacheKey,
                                 QPointF(geometry.shadow.offsetX, geometry.shadow.offsetY),
                                 shadowSigma(key, geometry.shadow.blur), shadowColor});
    }
    // Parts keep the geometry's order, as later ones cover earlier ones. A part may be filled,
    // stroked or both, and a shade above 0 tints its fill towards the stroke colour.
    for (const auto& part : geometry.parts) {
        PathPrimitive primitive{painterPath(part.path), std::nullopt, std::nullopt};
        if (part.filled) primitive.fill = part.shade > 0 ? mixed(fill, stroke, part.shade) : fill;
        if (part.stroked) primitive.stroke = StrokeStyle{stroke, strokeWidth, {}, Qt::FlatCap, Qt::MiterJoin};
        list.add(std::move(primitive));
    }
    list.element = {DrawnKind::Node, entry.id, toString(data->nodeType), data->label, {}};
    if (!data->label.empty()) {
        // Unlike the stroke width, a font size that is missing or not finite takes the default
        // either way.
        const double fontSize = finiteOr(data->style.fontSize.value_or(kNodeDefaultFontSize), kNodeDefaultFontSize);
        const LocalArea area = labelTextArea(data->nodeType, width, height, data->cornerRadius);
        TextRun text = layoutText(qText(data->label), canvasFont(fontSize, kNodeLabelWeight), area.width,
                                  fontSize * kLabelLineHeight,
                                  QPointF(area.x + area.width / 2, area.y + area.height / 2), textColor);
        // Read the box here, before the text is moved into the list.
        list.element.extents.append(text.box);
        list.add(std::move(text));
    }
    // The node's own box belongs to it even where nothing is painted.
    list.bounds = list.bounds.united(QRectF(0, 0, width, height));
    return list;
}

// Adds the dashed frame first, then the chip and its label over it. An entry without group data
// gives a list with only its origin set.
DisplayList groupFrameDisplayList(const CanvasNodeEntry& entry, ResolvedTheme theme) {
    DisplayList list;
    list.origin = QPointF(entry.position.x, entry.position.y);
    const auto* data = std::get_if<GroupFrameEntryData>(&entry.data);
    if (!data) return list;
    const ThemePalette& palette = themePalette(theme);
    const double width = std::max(0.0, finiteOr(entry.width, 0));
    const double height = std::max(0.0, finiteOr(entry.height, 0));

    QPainterPath frame;
    // Held to half the shorter side so that opposite corners cannot overlap: a frame 20 wide and
    // 100 high gets 10 rather than 14.
    const double radius = std::min({kGroupCornerRadius, width / 2, height / 2});
    // The outline runs inside the frame's box, the way a box border does.
    const double inset = kGroupStrokeWidth / 2;
    // With a stroke of 1.5 the inset is 0.75: a frame 100 wide has its outline from 0.75 to 99.25
    // and its paint from 0 to 100. The radius shrinks by the same amount, so the stroke's outer
    // edge keeps the full one.
    frame.addRoundedRect(QRectF(inset, inset, std::max(0.0, width - 2 * inset), std::max(0.0, height - 2 * inset)),
                         std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    list.add(PathPrimitive{frame, canvasColor(data->fill, palette.groupFill),
                           StrokeStyle{canvasColor(data->stroke, palette.groupStroke),
                                       kGroupStrokeWidth,
                                       {3 * kGroupStrokeWidth, 3 * kGroupStrokeWidth},
                                       Qt::FlatCap,
                                       Qt::MiterJoin}});

    const bool dark = theme == ResolvedTheme::Dark;
    const QFont font = canvasFont(kGroupLabelSize, kGroupLabelWeight);
    const QString label = qText(data->label);
    std::string groupId = entry.id;
    // Looks for the prefix at the start only. The element carries the bare group id, and an id
    // without the prefix stays as it is.
    if (groupId.rfind(kGroupEntryPrefix, 0) == 0) groupId.erase(0, kGroupEntryPrefix.size());
    list.element = {DrawnKind::Group, std::move(groupId), {}, data->label, {}};
    // Measured in the font the label is laid out with below, so the chip is sized for that text.
    // With an empty label the width is 0 and the chip is still added.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const ChipBox chip = groupLabelChip(Point{0, 0}, textWidth, kGroupLabelSize);
    const QRectF chipRect(chip.x, chip.y, chip.width, chip.height);
    QPainterPath chipPath;
    // Half of the 1 wide stroke falls outside its path, so the path moves in by 0.5 to keep the
    // paint within the chip.
    chipPath.addRoundedRect(chipRect.adjusted(0.5, 0.5, -0.5, -0.5), chip.cornerRadius - 0.5, chip.cornerRadius - 0.5);
    list.add(PathPrimitive{
        chipPath, QColor(dark ? QStringLiteral("#1e293b") : QStringLiteral("#ffffff")),
        StrokeStyle{
            QColor(dark ? QStringLiteral("#475569") : QStringLiteral("#e2e8f0")), 1, {}, Qt::FlatCap, Qt::MiterJoin}});
    if (!label.isEmpty()) {
        // A width this large keeps the label from wrapping, so only its own line breaks split it.
        TextRun text = layoutText(label, font, 1e9, kGroupLabelSize, chipRect.center(),
                                  QColor(dark ? QStringLiteral("#e2e8f0") : QStringLiteral("#475569")));
        list.add(std::move(text));
    }
    return list;
}

// Paints nothing; the 1 by 1 box merely gives the entry bounds that are not empty.
DisplayList anchorDisplayList(const CanvasNodeEntry& entry) {
    DisplayList list;
    list.origin = QPointF(entry.position.x, entry.position.y);
    list.bounds = QRectF(0, 0, 1, 1);
    return list;
}

// Works in the list's local coordinates, so width and height are those of the node the list was
// built for.
void addNodeSelectionControls(DisplayList& list, double width, double height) {
    const QColor blue = QColor::fromString(QLatin1String(kResizerColor));
    const QRectF box(0, 0, width, height);
    // The side lines first, so the corner handles lie on top of them.
    const QLineF sides[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& side : sides) {
        QPainterPath line;
        line.moveTo(side.p1());
        line.lineTo(side.p2());
        list.add(PathPrimitive{line, std::nullopt, StrokeStyle{blue, 1, {}, Qt::FlatCap, Qt::MiterJoin}}, true);
    }
    for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}) {
        QPainterPath handle;
        // Handles are centred on the corners and so reach half their size beyond the node's box.
        const double half = kResizeHandleSize / 2;
        handle.addRoundedRect(QRectF(corner - QPointF(half, half), QSizeF(kResizeHandleSize, kResizeHandleSize)),
                              kResizeHandleRadius, kResizeHandleRadius);
        list.add(PathPrimitive{handle, blue, StrokeStyle{Qt::white, 1.5, {}, Qt::FlatCap, Qt::MiterJoin}}, true);
    }
}

// Leaves the list as it was for types without these controls. Otherwise it adds four round
// buttons, each centred on the anchor worked out for its corner from the node's size and the given
// radius.
void addCornerRadiusControls(DisplayList& list, NodeType type, double width, double height, double radius) {
    if (!hasCornerRadiusControls(type)) return;
    const QColor blue = QColor::fromString(QLatin1String(kResizerColor));
    for (const RadiusCorner corner :
         {RadiusCorner::TopLeft, RadiusCorner::TopRight, RadiusCorner::BottomRight, RadiusCorner::BottomLeft}) {
        const Point anchor = cornerRadiusAnchor(type, {width, height}, corner, radius);
        QPainterPath button;
        const double half = kCornerRadiusControlSize / 2;
        button.addEllipse(QPointF(anchor.x, anchor.y), half, half);
        list.add(PathPrimitive{button, blue, StrokeStyle{Qt::white, 2, {}, Qt::FlatCap, Qt::MiterJoin}}, true);
    }
}

}  // namespace quillory
