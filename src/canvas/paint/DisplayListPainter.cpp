// The shared painter: draws a display list's paths, text and shadows, on
// the screen and in every tile of an image export alike.

#include "canvas/paint/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include <QCache>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "canvas/paint/PolylineCuts.h"
#include "canvas/paint/SelectionHalos.h"
#include "canvas/paint/ShapedLine.h"
#include "canvas/paint/ShapedTextCache.h"
#include "canvas/paint/StrokeOutlineCache.h"

namespace quillory {

namespace {

// Shadow images are kept per outline, size, blur, colour and resolution;
// identical nodes share one. One store serves every thread that paints (the
// canvas on the GUI thread, the bands of an export on the pool's threads),
// so its bound holds for the whole program: kept per thread, an export
// whose scale follows the moving bounds of a document being edited filled
// one store per painting thread. Images are shared, not copied: a copy
// taken out under the lock may be drawn on any thread.
constexpr int kShadowCacheBytes = 64 * 1024 * 1024;

class ShadowImages {
public:
    std::optional<QImage> find(const QString& key) {
        const std::lock_guard lock(mutex_);
        if (const QImage* found = images_.object(key)) return *found;
        return std::nullopt;
    }

    void keep(const QString& key, const QImage& image) {
        const int cost = static_cast<int>(std::min<qsizetype>(image.sizeInBytes(), kShadowCacheBytes));
        const std::lock_guard lock(mutex_);
        images_.insert(key, new QImage(image), cost);
    }

private:
    std::mutex mutex_;
    QCache<QString, QImage> images_{kShadowCacheBytes};
};

ShadowImages& shadowImages() {
    static ShadowImages images;
    return images;
}

bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// One pass of a running-sum box blur over the alpha of a premultiplied
// image, along rows (horizontal) or columns.
void boxBlurAlpha(QImage& image, int radius, bool horizontal) {
    if (radius <= 0) return;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<int> source(static_cast<std::size_t>(length));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    const auto at = [&](int line, int i) -> QRgb& {
        return horizontal ? bits[line * stride + i] : bits[static_cast<qsizetype>(i) * stride + line];
    };
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) source[static_cast<std::size_t>(i)] = qAlpha(at(line, i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) sum += source[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / window;
            at(line, i) = qRgba(0, 0, 0, alpha);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) sum -= source[static_cast<std::size_t>(leaving)];
            if (entering < length) sum += source[static_cast<std::size_t>(entering)];
        }
    }
}

// The blurred outline in `color`, `scale` pixels per unit, with room for
// the blur on every side.
QImage shadowImage(const QPainterPath& outline, double sigma, double scale, const QColor& color) {
    const double margin = std::ceil(3 * sigma) + 1;
    const QRectF area = outline.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QSize size(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                     std::max(1, static_cast<int>(std::ceil(area.height() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        painter.fillPath(outline, Qt::black);
    }
    // Three box blurs come close to a Gaussian of the same deviation.
    // Three passes of width w have the variance 3 (w² − 1) / 12.
    const double deviation = sigma * scale;
    const int radius = static_cast<int>(std::lround((std::sqrt(4 * deviation * deviation + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(image, radius, true);
        boxBlurAlpha(image, radius, false);
    }
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype count = image.sizeInBytes() / 4;
    for (qsizetype i = 0; i < count; ++i) {
        const int alpha = static_cast<int>(std::lround(qAlpha(bits[i]) * color.alphaF()));
        bits[i] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
    }
    return image;
}

// The resolution a shadow is made at: the painter's scale, rounded to a
// power of two between 1/4 and 4 so nearby zoom levels share the image.
double shadowScale(const QPainter& painter) {
    const QTransform transform = painter.combinedTransform();
    const double scale = std::sqrt(std::abs(transform.determinant()));
    if (!std::isfinite(scale) || scale <= 0) return 1;
    return std::clamp(std::exp2(std::ceil(std::log2(scale))), 0.25, 4.0);
}

void paintShadow(QPainter& painter, const ShadowPrimitive& shadow) {
    if (shadow.outline.isEmpty() || !finiteRect(shadow.outline.boundingRect())) return;
    const QRectF box = shadow.outline.boundingRect();
    // Very large outlines are not worth a cached image; nothing sensible
    // could be seen of their blur anyway.
    if (box.width() * box.height() > 4.0e6) return;
    const double scale = shadowScale(painter);
    const QString key = shadow.cacheKey + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') +
                        QString::number(box.height()) + QLatin1Char('|') + QString::number(shadow.blurSigma) +
                        QLatin1Char('|') + QString::number(scale) + QLatin1Char('|') +
                        shadow.color.name(QColor::HexArgb);
    ShadowImages& images = shadowImages();
    const double margin = std::ceil(3 * shadow.blurSigma) + 1;
    const QPointF maskTopLeft = box.topLeft() - QPointF(margin, margin);
    std::optional<QImage> mask = images.find(key);
    if (!mask) {
        // Made relative to the outline's box, so any outline with this key
        // and box size can reuse it.
        mask = shadowImage(shadow.outline.translated(-box.topLeft()), shadow.blurSigma, scale, shadow.color);
        images.keep(key, *mask);
    }
    const QRectF target(maskTopLeft + shadow.offset, QSizeF(mask->width() / scale, mask->height() / scale));
    const QTransform transform = painter.worldTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0) {
        painter.drawImage(target, *mask);
        return;
    }
    if (std::abs(transform.m11() - scale) >= 1e-9 || std::abs(transform.m22() - scale) >= 1e-9) {
        // The mask is scaled once to the device's resolution and kept, so
        // that every paint at this scale (every tile of an export, every
        // frame at this zoom) copies it rather than sampling it again.
        const QString exactKey = key + QLatin1Char('@') + QString::number(transform.m11(), 'g', 12) + QLatin1Char('x') +
                                 QString::number(transform.m22(), 'g', 12);
        std::optional<QImage> exact = images.find(exactKey);
        if (!exact) {
            const QSize size(std::max(1, qRound(mask->width() * transform.m11() / scale)),
                             std::max(1, qRound(mask->height() * transform.m22() / scale)));
            exact = mask->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            images.keep(exactKey, *exact);
        }
        mask = std::move(exact);
    }
    // Copied pixel for pixel, at most half a pixel from its place, which a
    // blur hides; without smoothing, which such a copy does not need, Qt
    // blends the rows directly instead of sampling the image as a texture.
    const QPointF device = transform.map(target.topLeft());
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(qRound(device.x()), qRound(device.y())), *mask);
    painter.restore();
}

// Below these sizes on the device, details are drawn in a cheaper form that
// looks the same at that size: text as faint bars, hairlines for strokes,
// solid faded lines for dashes.
constexpr double kLegibleTextPixels = 4;
constexpr double kHairlinePixels = 1;
constexpr double kVisibleDashPixels = 3;
constexpr double kDotPixels = 2;

double deviceScale(const QPainter& painter) {
    const double scale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

// The part of the device the painter can reach: its clip, or the device.
QRectF paintableArea(const QPainter& painter) {
    QRectF area(0, 0, painter.device()->width(), painter.device()->height());
    if (painter.hasClipping()) area = area.intersected(painter.worldTransform().mapRect(painter.clipBoundingRect()));
    return area;
}

// Qt strokes a wide line along its whole length, however little of it
// lies in the clip; a long connector crossing the view at a close zoom
// would cost as much as painting all of it. So a solid stroke reaching far
// outside is cut to the paintable area first, with room for its width, so
// no cut end shows.
//
// An opaque solid stroke with flat caps and mitred joins is also drawn as
// separate line segments, since Qt rasterises those directly while a
// polyline goes through its general stroker and path filler, several times
// slower. Each inner end is lengthened by half the width, which covers the
// outside of the joint the way the mitre does for the gentle angles of
// flattened curves and the right angles of routes; an opaque colour makes
// the overlap invisible.
// True when the stroke was painted here.
bool strokeAsSegments(QPainter& painter, const QPainterPath& path, const StrokeStyle& stroke, double scale) {
    const QTransform transform = painter.worldTransform();
    if (transform.isRotating() || !finiteRect(path.controlPointRect())) return false;
    const QRectF area = paintableArea(painter);
    const QRectF device = transform.mapRect(path.controlPointRect());
    const double room = stroke.width * scale * 3 + 4;
    const QRectF keep = area.adjusted(-room, -room, room, room);
    const bool cut = !keep.contains(device);
    bool segments = stroke.color.alpha() == 255 && stroke.cap == Qt::FlatCap && stroke.join == Qt::MiterJoin;
    if (!cut && !segments) return false;
    std::vector<double> dashes;  // on the device
    for (const double dash : stroke.dashes) dashes.push_back(dash * scale);
    const QList<QPolygonF> polygons = path.toSubpathPolygons(transform);
    // A solid closed outline has a joint where it closes, and corners sharper
    // than the lengthened ends would cover; dashes have neither.
    if (dashes.empty() && std::any_of(polygons.begin(), polygons.end(), [](const QPolygonF& polygon) {
            return polygon.size() > 2 && polygon.isClosed();
        })) {
        segments = false;
        // Cutting flattens the outline's curves to lines. Where the outline
        // is kept for many tiles, one not much larger than the kept area is
        // filled from it instead, exactly as one painter strokes it; without
        // one, stroking it whole for every small repainted strip of the
        // canvas would cost more than the cut.
        const bool kept = currentStrokeOutlineCache() != nullptr &&
                          device.width() * device.height() <= 4 * keep.width() * keep.height();
        if (!cut || kept) return false;
    }
    const double width = stroke.width * scale;
    painter.save();
    painter.resetTransform();
    painter.setPen(QPen(stroke.color, width, Qt::SolidLine, stroke.cap, stroke.join));
    painter.setBrush(Qt::NoBrush);
    QList<QLineF> lines;
    for (QPolygonF polygon : polygons) {
        if (dashes.empty() && polygon.size() > 2 && polygon.isClosed()) {
            // Cut pieces are open lines, and an outline's closing joint left
            // in one would show as a notch. So the outline is opened at a
            // corner outside the kept area, which the cut takes away; one
            // wholly inside is stroked closed.
            const auto outside = std::find_if(polygon.cbegin(), polygon.cend() - 1,
                                              [&keep](const QPointF& point) { return !keep.contains(point); });
            if (outside == polygon.cend() - 1) {
                painter.drawPolygon(polygon);
                continue;
            }
            QPolygonF opened;
            opened.reserve(polygon.size());
            opened.append(QPolygonF(outside, polygon.cend() - 1));
            opened.append(QPolygonF(polygon.cbegin(), outside + 1));
            polygon = std::move(opened);
        }
        const std::vector<QPolygonF> pieces =
            dashes.empty() ? clipPolyline(polygon, keep) : dashPolyline(polygon, dashes, keep);
        for (const QPolygonF& piece : pieces) {
            if (!segments) {
                painter.drawPolyline(piece);
                continue;
            }
            lines.clear();
            for (qsizetype i = 0; i + 1 < piece.size(); ++i) {
                QLineF line(piece[i], piece[i + 1]);
                const double length = line.length();
                if (length <= 0) continue;
                const QPointF along = (line.p2() - line.p1()) * (width / 2 / length);
                if (i > 0) line.setP1(line.p1() - along);
                if (i + 2 < piece.size()) line.setP2(line.p2() + along);
                lines.push_back(line);
            }
            painter.drawLines(lines);
        }
    }
    painter.restore();
    return true;
}

// A path that ends where it began: a shape's outline, whose stroke is made
// of joins only.
bool isClosedOutline(const QPainterPath& path) {
    const int count = path.elementCount();
    if (count < 3) return false;
    const QPainterPath::Element first = path.elementAt(0);
    const QPainterPath::Element last = path.elementAt(count - 1);
    return first.x == last.x && first.y == last.y;
}

void paintPath(QPainter& painter, const PathPrimitive& path, double scale) {
    // A piece that covers a pixel or two (an arrowhead, a chip, far out) is
    // a faint dot of its colour.
    const QRectF box = path.path.boundingRect();
    if (std::max(box.width(), box.height()) * scale < kDotPixels) {
        QColor color = path.fill ? *path.fill : path.stroke ? path.stroke->color : QColor();
        if (!color.isValid()) return;
        color.setAlphaF(color.alphaF() * 0.5f);
        painter.fillRect(box, color);
        return;
    }
    if (path.fill) painter.fillPath(path.path, *path.fill);
    if (path.stroke && path.stroke->width > 0) {
        double dashPeriod = 0;
        for (double dash : path.stroke->dashes) dashPeriod += dash;
        const bool hairline = path.stroke->width * scale < kHairlinePixels;
        const bool fineDashes = !path.stroke->dashes.empty() && dashPeriod * scale < kVisibleDashPixels;
        if (hairline || fineDashes) {
            QColor color = path.stroke->color;
            double coverage = hairline ? path.stroke->width * scale : 1;
            if (fineDashes && path.stroke->dashes.size() >= 2 && dashPeriod > 0) {
                coverage *= path.stroke->dashes[0] / dashPeriod;
            }
            color.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(coverage, 0.25, 1.0)));
            QPen pen(color, hairline ? 0 : path.stroke->width, Qt::SolidLine, path.stroke->cap, path.stroke->join);
            painter.strokePath(path.path, pen);
            return;
        }
        if (strokeAsSegments(painter, path.path, *path.stroke, scale)) return;
        if (path.stroke->dashes.empty() && currentStrokeOutlineCache() != nullptr && isClosedOutline(path.path)) {
            painter.fillPath(*currentStrokeOutlineCache()->outline(path, scale), path.stroke->color);
            return;
        }
        QPen pen(path.stroke->color, path.stroke->width, Qt::SolidLine, path.stroke->cap, path.stroke->join);
        if (!path.stroke->dashes.empty()) {
            // Qt counts dashes in pen widths.
            QList<qreal> pattern;
            for (double dash : path.stroke->dashes) pattern.push_back(std::max(dash, 0.0) / path.stroke->width);
            if (pattern.size() % 2 == 1) pattern.append(pattern);
            pen.setDashPattern(pattern);
        }
        painter.strokePath(path.path, pen);
    }
}

void paintText(QPainter& painter, const TextRun& text, double scale) {
    if (text.font.pixelSize() * scale < kLegibleTextPixels) {
        QColor color = text.color;
        color.setAlphaF(color.alphaF() * 0.35f);
        const double barHeight = text.font.pixelSize() * 0.5;
        for (const auto& line : text.lines) {
            painter.fillRect(QRectF(line.baseline.x(), line.baseline.y() - barHeight, line.width, barHeight), color);
        }
        return;
    }
    painter.setFont(text.font);
    painter.setPen(text.color);
    ShapedTextCache* cache = currentShapedTextCache();
    if (!cache) {
        for (const auto& line : text.lines) painter.drawText(line.baseline, line.text);
        return;
    }
    const QString fontKey = text.font.key() + QChar(0);
    for (const auto& line : text.lines) {
        if (const ShapedLine* laidOut = cache->line(text.font, fontKey + line.text, line.text)) {
            for (const QGlyphRun& run : laidOut->runs) {
                painter.drawGlyphRun(line.baseline - QPointF(0, laidOut->ascent), run);
            }
        } else {
            painter.drawText(line.baseline, line.text);
        }
    }
}

}  // namespace

void paintOpaqueHalos(QPainter& painter, const DisplayList& list, QRgb color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = deviceScale(painter);
    for (const auto& primitive : list.primitives) {
        const auto* path = std::get_if<PathPrimitive>(&primitive.content);
        if (!primitive.selectionHalo || !path || !path->stroke || path->stroke->color.rgba() != color) continue;
        // Drawn as the list would draw it, cut to the view, thinned or
        // dotted far out, in the halo's colour without its translucency.
        PathPrimitive opaque = *path;
        opaque.stroke->color.setAlpha(255);
        const QTransform transform = painter.worldTransform();
        const QRectF box = path->path.boundingRect();
        const bool plain = path->stroke->width * scale >= kHairlinePixels &&
                           std::max(box.width(), box.height()) * scale >= kDotPixels && path->stroke->dashes.empty() &&
                           !transform.isRotating() && std::abs(transform.m11()) == std::abs(transform.m22());
        if (!plain || path->stroke->cap != Qt::RoundCap || path->stroke->join != Qt::RoundJoin) {
            paintPath(painter, opaque, scale);
            continue;
        }
        // A round stroke of a polyline is its flat segments and a disc on
        // every corner and end. Qt rasterises opaque segments directly and
        // a small disc cheaply, while the round stroke goes through its
        // general stroker. The gentle corners of flattened curves are
        // closed by lengthening the segments instead of a disc.
        const double width = path->stroke->width * scale;
        const double room = width / 2 + 2;
        const QRectF keep = paintableArea(painter).adjusted(-room, -room, room, room);
        painter.save();
        painter.resetTransform();
        const QColor solid = opaque.stroke->color;
        QList<QLineF> lines;
        std::vector<QPointF> discs;
        constexpr double kGentleTurnCos = 0.866;  // 30 degrees
        // How far the segments meeting at `at` are lengthened to close the
        // outside of a gentle turn, as a mitre does: half the width times
        // the tangent of half the turn. Nothing for a sharp turn, which
        // gets a disc.
        const auto lengthening = [width](const QPointF& before, const QPointF& at,
                                         const QPointF& after) -> std::optional<double> {
            const QPointF in = at - before;
            const QPointF out = after - at;
            const double lengths = std::hypot(in.x(), in.y()) * std::hypot(out.x(), out.y());
            const double dot = QPointF::dotProduct(in, out);
            if (lengths <= 0 || dot < kGentleTurnCos * lengths) return std::nullopt;
            const double cross = std::abs(in.x() * out.y() - in.y() * out.x());
            return width / 2 * cross / (lengths + dot);
        };
        for (const QPolygonF& polygon : path->path.toSubpathPolygons(transform)) {
            for (const QPolygonF& piece : clipPolyline(polygon, keep)) {
                if (piece.isEmpty()) continue;
                discs.push_back(piece.front());
                std::optional<double> startBy;  // the lengthening at this segment's start
                for (qsizetype i = 0; i + 1 < piece.size(); ++i) {
                    std::optional<double> endBy;
                    if (i + 2 < piece.size()) {
                        endBy = lengthening(piece[i], piece[i + 1], piece[i + 2]);
                        if (!endBy) discs.push_back(piece[i + 1]);
                    }
                    QLineF line(piece[i], piece[i + 1]);
                    const double length = line.length();
                    if (length > 0) {
                        const QPointF unit = (line.p2() - line.p1()) / length;
                        if (startBy) line.setP1(line.p1() - unit * *startBy);
                        if (endBy) line.setP2(line.p2() + unit * *endBy);
                        lines.push_back(line);
                    }
                    startBy = endBy;
                }
                discs.push_back(piece.back());
            }
        }
        painter.setPen(QPen(solid, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawLines(lines);
        painter.setPen(Qt::NoPen);
        painter.setBrush(solid);
        for (const QPointF& centre : discs) painter.drawEllipse(centre, width / 2, width / 2);
        painter.restore();
    }
    painter.restore();
}

void paintDisplayList(QPainter& painter, const DisplayList& list, bool withEditingDecorations) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = deviceScale(painter);
    for (const auto& primitive : list.primitives) {
        if (primitive.editingDecoration && !withEditingDecorations) continue;
        if (haloPaintedApart(primitive)) continue;
        std::visit(
            [&painter, scale](const auto& content) {
                using Content = std::decay_t<decltype(content)>;
                if constexpr (std::is_same_v<Content, ShadowPrimitive>) {
                    paintShadow(painter, content);
                } else if constexpr (std::is_same_v<Content, PathPrimitive>) {
                    paintPath(painter, content, scale);
                } else {
                    paintText(painter, content, scale);
                }
            },
            primitive.content);
    }
    painter.restore();
}

}  // namespace quillory
