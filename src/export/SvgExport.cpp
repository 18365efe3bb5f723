#include "export/SvgExport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <variant>

#include <QPainterPath>

namespace quillory {

namespace {

// Coordinates are written to a thousandth of a canvas unit: far below what
// any viewer shows, and the file stays small.
constexpr double kPrecision = 1000;

// Rounds to three decimals and writes the shortest text that reads back as the same double:
// 1.23456 becomes 1.235 and 2.0 becomes 2. to_chars ignores the locale, so the decimal separator
// is a point everywhere.
void appendNumber(std::string& out, double value) {
    // A small negative such as -0.0004 becomes negative zero here, which compares equal to 0 and
    // is replaced by the next step.
    double rounded = std::round(value * kPrecision) / kPrecision;
    if (rounded == 0) rounded = 0;  // no "-0"
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    if (error == std::errc()) out.append(buffer, end);
}

std::string number(double value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

// to_chars would write NaN or infinity as words, which path data cannot hold, so callers test a
// path before writing it. An empty path passes, which is why they test for that separately.
bool finitePath(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        if (!std::isfinite(element.x) || !std::isfinite(element.y)) return false;
    }
    return true;
}

// The path's outline as SVG path data, absolute commands throughout, moved
// by `offset`. A subpath that ends where it started is closed with Z: a
// reader joins its last corner to its first instead of leaving two flat
// ends there (a notch at a square corner). The line back to the start that
// closing adds is the Z itself.
std::string pathData(const QPainterPath& path, QPointF offset = {}) {
    std::string out;
    const auto point = [&out, offset](const QPainterPath::Element& element) {
        appendNumber(out, element.x + offset.x());
        out += ' ';
        appendNumber(out, element.y + offset.y());
    };
    const int count = path.elementCount();
    // Whether the subpath's last element is the one at `i`.
    const auto endsSubpath = [&](int i) { return i + 1 >= count || path.elementAt(i + 1).isMoveTo(); };
    QPointF start;
    bool drawn = false;  // the subpath has more than its move
    for (int i = 0; i < count; ++i) {
        const auto element = path.elementAt(i);
        if (!out.empty()) out += ' ';
        switch (element.type) {
            case QPainterPath::MoveToElement:
                out += "M ";
                point(element);
                start = element;
                drawn = false;
                break;
            case QPainterPath::LineToElement:
                if (drawn && endsSubpath(i) && QPointF(element) == start) {
                    out += 'Z';
                    break;
                }
                out += "L ";
                point(element);
                drawn = true;
                break;
            case QPainterPath::CurveToElement: {
                out += "C ";
                point(element);
                int last = i;
                for (int data = 1; data <= 2 && i + 1 < count; ++data) {
                    out += ' ';
                    point(path.elementAt(++i));
                    last = i;
                }
                drawn = true;
                if (endsSubpath(last) && QPointF(path.elementAt(last)) == start) out += " Z";
                break;
            }
            case QPainterPath::CurveToDataElement: point(element); break;
        }
    }
    return out;
}

// Starts with a space so that attributes can be chained. The opacity is written only when the
// colour is not fully opaque: an alpha of 128 gives 128 / 255, written as 0.502.
void appendPaint(std::string& out, const char* name, const QColor& color) {
    out += ' ';
    out += name;
    out += "=\"";
    out += svgColor(color);
    out += '"';
    if (color.alpha() < 255) {
        out += ' ';
        out += name;
        out += "-opacity=\"";
        appendNumber(out, color.alphaF());
        out += '"';
    }
}

void writePath(std::string& out, const PathPrimitive& path) {
    if (path.path.isEmpty() || !finitePath(path.path)) return;
    out += "<path d=\"" + pathData(path.path) + '"';
    if (path.fill) {
        appendPaint(out, "fill", *path.fill);
        // SVG fills by the nonzero rule unless told otherwise, so only the other rule needs an
        // attribute.
        if (path.path.fillRule() == Qt::OddEvenFill) out += " fill-rule=\"evenodd\"";
    } else {
        // Leaving the attribute out would fill the shape black, the SVG default.
        out += " fill=\"none\"";
    }
    // SVG draws no stroke by default, so a width that is zero, negative or not finite needs no
    // attribute at all.
    if (path.stroke && path.stroke->width > 0 && std::isfinite(path.stroke->width)) {
        const StrokeStyle& stroke = *path.stroke;
        appendPaint(out, "stroke", stroke.color);
        out += " stroke-width=\"" + number(stroke.width) + '"';
        // Flat caps and miter joins match the SVG defaults and are left out.
        if (stroke.cap == Qt::RoundCap) out += " stroke-linecap=\"round\"";
        if (stroke.cap == Qt::SquareCap) out += " stroke-linecap=\"square\"";
        if (stroke.join == Qt::RoundJoin) out += " stroke-linejoin=\"round\"";
        if (stroke.join == Qt::BevelJoin) out += " stroke-linejoin=\"bevel\"";
        if (!stroke.dashes.empty()) {
            out += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < stroke.dashes.size(); ++i) {
                if (i > 0) out += ' ';
                // SVG does not allow negative dash lengths, so these become 0, as do values that
                // are not finite. The entry is kept so that the alternation of dashes and gaps
                // does not shift.
                appendNumber(out, std::isfinite(stroke.dashes[i]) ? std::max(stroke.dashes[i], 0.0) : 0);
            }
            out += '"';
        }
    }
    out += "/>\n";
}

std::string fontFamilies(const QFont& font) {
    QStringList families = font.families();
    if (families.isEmpty()) families.append(font.family());
    std::string out;
    for (const QString& family : families) {
        if (family.isEmpty()) continue;
        if (!out.empty()) out += ", ";
        // Generic names stay bare; others are quoted (and escaped as XML).
        static const QStringList generic{QStringLiteral("serif"), QStringLiteral("sans-serif"),
                                         QStringLiteral("monospace"), QStringLiteral("system-ui")};
        if (generic.contains(family)) {
            out += family.toStdString();
        } else {
            QString quoted = family;
            quoted.remove(QLatin1Char('\''));
            out += '\'';
            out += escapeXml(quoted);
            out += '\'';
        }
    }
    // A reader without any of the named fonts falls back to its own sans.
    if (!families.contains(QStringLiteral("sans-serif"))) out += out.empty() ? "sans-serif" : ", sans-serif";
    return out;
}

// SVG 1.1 readers know only the hundreds: some draw 650 regular, some bold.
int svgFontWeight(int weight) { return std::clamp((weight + 49) / 100 * 100, 100, 900); }

// One text element per laid-out line, each placed at its own baseline,
// which every SVG reader honours, and anchored at the line's centre, so a
// reader drawing another font keeps the line centred in its box; the font
// and colour sit on a group.
void writeText(std::string& out, const TextRun& text) {
    if (text.lines.empty()) return;
    const double size = text.font.pixelSize() > 0 ? text.font.pixelSize() : text.font.pointSizeF();
    out += "<g font-family=\"" + fontFamilies(text.font) + "\" font-size=\"" + number(size) + "\" font-weight=\"" +
           std::to_string(svgFontWeight(text.font.weight())) + "\" text-anchor=\"middle\"";
    if (text.font.italic()) out += " font-style=\"italic\"";
    appendPaint(out, "fill", text.color);
    out += ">";
    for (const TextLine& line : text.lines) {
        if (!std::isfinite(line.baseline.x()) || !std::isfinite(line.baseline.y())) continue;
        const double centre = line.baseline.x() + (std::isfinite(line.width) ? line.width / 2 : 0);
        out += "<text x=\"" + number(centre) + "\" y=\"" + number(line.baseline.y()) + "\" xml:space=\"preserve\">";
        out += escapeXml(line.text);
        out += "</text>";
    }
    out += "</g>\n";
}

bool drawableShadow(const ShadowPrimitive& shadow, QPointF origin) {
    return !shadow.outline.isEmpty() && finitePath(shadow.outline) && std::isfinite(shadow.offset.x()) &&
           std::isfinite(shadow.offset.y()) && std::isfinite(shadow.blurSigma) && std::isfinite(origin.x()) &&
           std::isfinite(origin.y());
}

// Every shadow of the image, in canvas coordinates, one group per blur:
// a reader blurs each group once instead of once per node (librsvg takes
// some thirty times as long for one filter per node). The groups go where
// the first shadow would have been drawn.
class ShadowLayer {
public:
    void add(const ShadowPrimitive& shadow, QPointF origin) {
        if (!drawableShadow(shadow, origin)) return;
        const double sigma = std::max(0.0, std::round(shadow.blurSigma * kPrecision) / kPrecision);
        Group& group = groups_[sigma];
        const QPointF offset = origin + shadow.offset;
        group.shapes += "<path d=\"" + pathData(shadow.outline, offset) + '"';
        appendPaint(group.shapes, "fill", shadow.color);
        group.shapes += "/>\n";
        group.area = group.area.united(shadow.outline.boundingRect().translated(offset));
    }

    bool empty() const { return groups_.empty(); }

    std::string definitions() const {
        std::string out;
        int index = 0;
        for (const auto& [sigma, group] : groups_) {
            ++index;
            if (sigma <= 0) continue;
            // The region is the shadows' own box with room for the blur
            // (three deviations), in the shapes' coordinates, so a reader
            // blurs no more than it must.
            const QRectF region = group.area.adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
            out += "<filter id=\"" + id(index) + "\" filterUnits=\"userSpaceOnUse\" x=\"" + number(region.x()) +
                   "\" y=\"" + number(region.y()) + "\" width=\"" + number(region.width()) + "\" height=\"" +
                   number(region.height()) + "\" color-interpolation-filters=\"sRGB\"><feGaussianBlur stdDeviation=\"" +
                   number(sigma) + "\"/></filter>\n";
        }
        return out;
    }

    std::string groups() const {
        std::string out;
        int index = 0;
        for (const auto& [sigma, group] : groups_) {
            ++index;
            out += "<g class=\"shadows\" aria-hidden=\"true\"";
            if (sigma > 0) out += " filter=\"url(#" + id(index) + ")\"";
            out += ">\n" + group.shapes + "</g>\n";
        }
        return out;
    }

private:
    struct Group {
        std::string shapes;
        QRectF area;
    };
    static std::string id(int index) { return index == 1 ? "shadow" : "shadow" + std::to_string(index); }
    std::map<double, Group> groups_;
};

const char* kindClass(DrawnKind kind) {
    switch (kind) {
        case DrawnKind::Node: return "node";
        case DrawnKind::Edge: return "edge";
        case DrawnKind::Group: return "group";
        case DrawnKind::None: break;
    }
    return "";
}

// Element ids as XML names: the kind, then the document's id with every
// character a name cannot hold as "_"; a second element that comes out
// the same gets "-2", "-3" and so on.
class ElementIds {
public:
    std::string idFor(const DrawnElement& element) {
        std::string id = kindClass(element.kind);
        id += '-';
        for (const unsigned char c : element.id) {
            const bool allowed = std::isalnum(c) || c == '-' || c == '_' || c == '.';
            id += allowed ? static_cast<char>(c) : '_';
        }
        const std::string base = id;
        for (int n = 2; !used_.insert(id).second; ++n) id = base + '-' + std::to_string(n);
        return id;
    }

private:
    std::set<std::string> used_;
};

}  // namespace

// Works in two passes: first it drops the code points XML does not allow, then it escapes what is
// left. For example, a<b becomes a&lt;b.
std::string escapeXml(const QString& text) {
    std::string out;
    // Whole code points are needed for the range test, since a character above 0xFFFF takes two
    // units in a QString.
    const std::u32string codePoints = text.toStdU32String();
    QString clean;
    clean.reserve(text.size());
    for (char32_t c : codePoints) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed) clean.append(QString::fromUcs4(&c, 1));
    }
    // Going byte by byte is sound in UTF-8, as the five escaped characters are ASCII and no byte
    // of a longer sequence falls in that range. A single pass also keeps the ampersands it adds
    // from being escaped again.
    for (const char c : clean.toStdString()) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string svgColor(const QColor& color) { return color.toRgb().name(QColor::HexRgb).toLower().toStdString(); }

std::string writeSvg(const ExportLayer& layer, const ExportBounds& bounds, const std::optional<QColor>& background,
                     const std::string& title) {
    ShadowLayer shadows;
    for (const DisplayList& list : layer.lists) {
        for (const DisplayPrimitive& primitive : list.primitives) {
            const auto* shadow = std::get_if<ShadowPrimitive>(&primitive.content);
            if (shadow && !primitive.editingDecoration) shadows.add(*shadow, list.origin);
        }
    }
    ElementIds ids;
    bool shadowsWritten = shadows.empty();
    std::string body;
    for (const DisplayList& list : layer.lists) {
        if (list.primitives.empty() || !std::isfinite(list.origin.x()) || !std::isfinite(list.origin.y())) continue;
        const bool casts = std::any_of(list.primitives.begin(), list.primitives.end(), [](const auto& primitive) {
            return std::holds_alternative<ShadowPrimitive>(primitive.content);
        });
        if (casts && !shadowsWritten) {
            body += shadows.groups();
            shadowsWritten = true;
        }
        body += "<g";
        const DrawnElement& element = list.element;
        if (element.kind != DrawnKind::None) {
            body += " id=\"" + escapeXml(QString::fromStdString(ids.idFor(element))) + "\" class=\"" +
                    kindClass(element.kind);
            if (!element.shape.empty()) {
                body += ' ' + escapeXml(QString::fromUtf8(element.shape.data(),
                                                          static_cast<qsizetype>(element.shape.size())));
            }
            body += '"';
        }
        body += " transform=\"translate(" + number(list.origin.x()) + ' ' + number(list.origin.y()) + ")\">\n";
        if (!element.title.empty()) body += "<title>" + escapeXml(QString::fromStdString(element.title)) + "</title>\n";
        for (const DisplayPrimitive& primitive : list.primitives) {
            if (primitive.editingDecoration) continue;
            if (const auto* path = std::get_if<PathPrimitive>(&primitive.content)) {
                writePath(body, *path);
            } else if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
                writeText(body, *text);
            }
        }
        body += "</g>\n";
    }
    if (!shadowsWritten) body = shadows.groups() + body;

    const std::string width = number(bounds.width);
    const std::string height = number(bounds.height);
    const std::string name = escapeXml(QString::fromStdString(title));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + ' ' + height + "\" role=\"img\"";
    if (!name.empty()) out += " aria-label=\"" + name + '"';
    out += ">\n";
    if (!name.empty()) out += "<title>" + name + "</title>\n";
    const std::string defs = shadows.definitions();
    if (!defs.empty()) out += "<defs>\n" + defs + "</defs>\n";
    if (background) {
        out += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + '"';
        appendPaint(out, "fill", *background);
        out += "/>\n";
    }
    // Canvas point (x, y) lands at (margin, margin).
    out += "<g transform=\"translate(" + number(bounds.margin - bounds.x) + ' ' + number(bounds.margin - bounds.y) +
           ")\">\n";
    out += body;
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace quillory
