/*
 * Cuts open polylines to a rectangle, as solid pieces or as dashes. clipPolyline clips segment by
 * segment and joins neighbours that meet inside; dashPolyline uses it to find the visible stretch
 * of a segment, lays dashes over that stretch alone and moves the pattern past the rest by
 * arithmetic. Both keep nothing between calls.
 */
#include "canvas/paint/PolylineCuts.h"

#include <algorithm>
#include <cmath>

#include <QLineF>

namespace quillory {

std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& area) {
    std::vector<QPolygonF> pieces;
    // Each segment is cut to the area (Liang and Barsky's way); a piece goes
    // on while its segments stay joined.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF from = line[i];
        const QPointF to = line[i + 1];
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        double enter = 0;
        double leave = 1;
        bool visible = true;
        // One entry per side: left, right, top, bottom. Negative p means the segment heads inward
        // over that side and may raise enter; positive p may lower leave. From x = -10 to 30 with
        // an area of 0 to 20, the left side gives -10 / -40 = 0.25 and the right 30 / 40 = 0.75,
        // so x runs from 0 to 20.
        const double p[] = {-dx, dx, -dy, dy};
        const double q[] = {from.x() - area.left(), area.right() - from.x(), from.y() - area.top(),
                            area.bottom() - from.y()};
        for (int k = 0; k < 4 && visible; ++k) {
            // Parallel to this side: there is no crossing to divide for, only inside or outside.
            if (p[k] == 0) {
                if (q[k] < 0) visible = false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0) {
                enter = std::max(enter, t);
            } else {
                leave = std::min(leave, t);
            }
            if (enter > leave) visible = false;
        }
        if (!visible) continue;
        const QPointF start = from + QPointF(dx, dy) * enter;
        const QPointF end = from + QPointF(dx, dy) * leave;
        if (enter == 0 && !pieces.empty() && !pieces.back().isEmpty() && pieces.back().back() == start) {
            pieces.back().append(end);
        } else {
            pieces.push_back(QPolygonF({start, end}));
        }
    }
    return pieces;
}

std::vector<QPolygonF> dashPolyline(const QPolygonF& line, std::vector<double> dashes, const QRectF& area) {
    // An odd pattern is laid twice, so dashes and gaps take turns.
    if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    double period = 0;
    for (const double dash : dashes) period += std::max(dash, 0.0);
    // Without a positive, finite period there is no pattern to walk, so the line stays solid; NaN
    // fails the comparison too.
    if (dashes.empty() || !(period > 0) || !std::isfinite(period)) return clipPolyline(line, area);
    std::vector<QPolygonF> pieces;
    // Where the pattern stands: the dash or gap under way and how much of it is left.
    std::size_t index = 0;
    double left = std::max(dashes[0], 0.0);
    // Moves the pattern on without making dashes. With dashes 6 and 4 at the start, 27 becomes 7
    // after whole periods: 6 uses up the dash and 1 leaves 3 of the gap.
    const auto skip = [&](double distance) {
        distance = std::fmod(distance, period);
        while (distance > left) {
            distance -= left;
            index = (index + 1) % dashes.size();
            left = std::max(dashes[index], 0.0);
        }
        left -= distance;
    };
    bool joined = false;  // the last piece may go on into the next segment
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF from = line[i];
        const QPointF to = line[i + 1];
        const double length = QLineF(from, to).length();
        const std::vector<QPolygonF> visible = clipPolyline(QPolygonF({from, to}), area);
        if (visible.empty() || !(length > 0)) {
            skip(length);
            joined = false;
            continue;
        }
        // Along the segment: the distance to where it enters the area, and
        // where it leaves.
        const double enter = QLineF(from, visible.front().front()).length();
        const double leave = QLineF(from, visible.front().back()).length();
        // The segment comes in over the edge, so its first dash cannot continue the last piece.
        if (enter > 0) joined = false;
        skip(enter);
        const auto pointAt = [&](double distance) { return from + (to - from) * (distance / length); };
        double at = enter;
        while (at < leave) {
            const double step = std::min(left, leave - at);
            const bool on = index % 2 == 0;
            if (on && step > 0) {
                if (joined && !pieces.empty()) {
                    pieces.back().append(pointAt(at + step));
                } else {
                    pieces.push_back(QPolygonF({pointAt(at), pointAt(at + step)}));
                }
            }
            at += step;
            left -= step;
            // A dash still under way at a corner carries on in the same piece, which keeps the
            // corner joined.
            joined = on;
            if (left <= 0) {
                index = (index + 1) % dashes.size();
                left = std::max(dashes[index], 0.0);
                joined = false;
            }
        }
        skip(length - leave);
        if (leave < length) joined = false;
    }
    return pieces;
}

}  // namespace quillory
