/*
 * Writes captured display lists as one SVG document by appending text to strings. Each list
 * becomes a translated group, and its primitives go to the path, text or shadow writer in their
 * given order, so later ones paint over earlier ones. Shadows register the blur filters they need
 * while the body is being written, and the finished document places those definitions ahead of the
 * body. Shapes with coordinates that are not finite are left out rather than written as invalid
 * numbers.
 */
#include "export/SvgExport.h"

#include <charconv>
#include <cmath>
#include <map>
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

// The path's outline as SVG path data, absolute commands throughout.
std::string pathData(const QPainterPath& path) {
    std::string out;
    const auto point = [&out](const QPainterPath::Element& element) {
        appendNumber(out, element.x);
        out += ' ';
        appendNumber(out, element.y);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        if (!out.empty()) out += ' ';
        switch (element.type) {
            case QPainterPath::MoveToElement:
                out += "M ";
                point(element);
                break;
            case QPainterPath::LineToElement:
                out += "L ";
                point(element);
                break;
            // Qt stores a cubic curve as this element, holding the first control point, followed
            // by two data elements for the second control point and the end. The inner loop
            // advances `i` over both, and its bound keeps it inside the path.
            case QPainterPath::CurveToElement:
                out += "C ";
                point(element);
                for (int data = 1; data <= 2 && i + 1 < path.elementCount(); ++data) {
                    out += ' ';
                    point(path.elementAt(++i));
                }
                break;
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

// Families named My Font and serif give 'My Font', serif. Single quotes are used because the
// attribute itself stands in double quotes. Empty names are skipped, and if none remains the
// result is sans-serif.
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
            // Escaping would not help here: an XML reader turns the entity back into an apostrophe
            // before the family list is parsed, and that would end the quoted name early.
            quoted.remove(QLatin1Char('\''));
            out += '\'';
            out += escapeXml(quoted);
            out += '\'';
        }
    }
    return out.empty() ? std::string("sans-serif") : out;
}

// One text element per laid-out line, each placed at its own baseline,
// which every SVG reader honours; the font and colour sit on a group.
void writeText(std::string& out, const TextRun& text) {
    if (text.lines.empty()) return;
    // pixelSize() is -1 for a font sized in points, in which case the point size is taken.
    const double size = text.font.pixelSize() > 0 ? text.font.pixelSize() : text.font.pointSizeF();
    out += "<g font-family=\"" + fontFamilies(text.font) + "\" font-size=\"" + number(size) + "\" font-weight=\"" +
           std::to_string(text.font.weight()) + '"';
    if (text.font.italic()) out += " font-style=\"italic\"";
    appendPaint(out, "fill", text.color);
    out += ">";
    for (const TextLine& line : text.lines) {
        // Only the line without a usable baseline is dropped, and the rest of the run is still
        // written.
        if (!std::isfinite(line.baseline.x()) || !std::isfinite(line.baseline.y())) continue;
        out += "<text x=\"" + number(line.baseline.x()) + "\" y=\"" + number(line.baseline.y()) +
               "\" xml:space=\"preserve\">";
        out += escapeXml(line.text);
        out += "</text>";
    }
    out += "</g>\n";
}

// Hands out one blur filter for each distinct deviation, so shadows with equal blur share a
// definition. definitions() covers only the ids requested so far and must be called after the last
// shadow is written.
class ShadowFilters {
public:
    // The id of the blur filter of deviation `sigma`, made on first use.
    const std::string& idFor(double sigma) {
        // Rounding to the written precision makes 4.0001 and 4.0004 share the key 4, as their
        // definitions would read the same.
        const double key = std::round(sigma * kPrecision) / kPrecision;
        auto it = ids_.find(key);
        // Entries are never removed, so the size plus one is always an unused number. The
        // reference returned stays valid as the map grows, because std::map does not move its
        // elements.
        if (it == ids_.end()) it = ids_.emplace(key, "shadow" + std::to_string(ids_.size() + 1)).first;
        return it->second;
    }

    std::string definitions() const {
        std::string out;
        // The map runs in order of deviation, not of first use, so shadow2 may come before
        // shadow1.
        for (const auto& [sigma, id] : ids_) {
            // The region leaves room for the blur around small shapes.
            out += "<filter id=\"" + id +
                   "\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\" color-interpolation-filters=\"sRGB\">"
                   "<feGaussianBlur stdDeviation=\"" +
                   number(sigma) + "\"/></filter>\n";
        }
        return out;
    }

private:
    std::map<double, std::string> ids_;
};

void writeShadow(std::string& out, const ShadowPrimitive& shadow, ShadowFilters& filters) {
    if (shadow.outline.isEmpty() || !finitePath(shadow.outline) || !std::isfinite(shadow.offset.x()) ||
        !std::isfinite(shadow.offset.y()) || !std::isfinite(shadow.blurSigma)) {
        return;
    }
    // The offset goes into the coordinates themselves, so the filter only has to blur and can be
    // shared by shadows with different offsets.
    out += "<path d=\"" + pathData(shadow.outline.translated(shadow.offset)) + '"';
    appendPaint(out, "fill", shadow.color);
    // Without blur the shadow is a plain shape with hard edges and registers no filter.
    if (shadow.blurSigma > 0) out += " filter=\"url(#" + filters.idFor(shadow.blurSigma) + ")\"";
    out += "/>\n";
}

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

std::string writeSvg(const ExportLayer& layer, const ExportBounds& bounds, const std::optional<QColor>& background) {
    ShadowFilters filters;
    std::string body;
    for (const DisplayList& list : layer.lists) {
        // An origin that is not finite would spoil the transform of the whole group, so the list
        // is skipped with everything in it.
        if (list.primitives.empty() || !std::isfinite(list.origin.x()) || !std::isfinite(list.origin.y())) continue;
        body += "<g transform=\"translate(" + number(list.origin.x()) + ' ' + number(list.origin.y()) + ")\">\n";
        for (const DisplayPrimitive& primitive : list.primitives) {
            if (primitive.editingDecoration) continue;
            if (const auto* path = std::get_if<PathPrimitive>(&primitive.content)) {
                writePath(body, *path);
            } else if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
                writeText(body, *text);
            } else if (const auto* shadow = std::get_if<ShadowPrimitive>(&primitive.content)) {
                writeShadow(body, *shadow, filters);
            }
        }
        body += "</g>\n";
    }

    const std::string width = number(bounds.width);
    const std::string height = number(bounds.height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + ' ' + height + "\">\n";
    // This must follow the loop above, because the filters exist only once the shadows have asked
    // for them.
    const std::string defs = filters.definitions();
    if (!defs.empty()) out += "<defs>\n" + defs + "</defs>\n";
    // The rectangle comes before the body so that it lies beneath it, and outside the translated
    // group so that it starts at the image corner.
    if (background) {
        out += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + '"';
        appendPaint(out, "fill", *background);
        out += "/>\n";
    }
    // Canvas point (x, y) lands at (margin, margin).
    out += "<g transform=\"translate(" + number(bounds.margin - bounds.x) + ' ' + number(bounds.margin - bounds.y) +
           ")\">\n";
    // The body keeps canvas coordinates and the enclosing group shifts them. With bounds.x = -20
    // and a margin of 16 the shift is 36, which puts canvas x = -20 at 16.
    out += body;
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace quillory
