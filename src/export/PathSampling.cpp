#include "export/PathSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quillory {

namespace {

// Curves are measured in pieces at most this long. Within a piece a length
// is mapped back to a curve parameter by Newton steps from a straight-line
// guess, which short pieces keep close; shorter pieces cost time on every
// long connector without making the samples measurably better.
constexpr double kMaxPieceLength = 64;
constexpr double kMaxPiecesPerCurve = 2048;
constexpr double kLengthTolerance = 1e-9;
constexpr int kMaxDepth = 30;
constexpr int kNewtonSteps = 3;

struct Curve {
    PathCommandType type = PathCommandType::Line;
    std::array<Point, 4> p{};  // start, controls, end (unused controls ignored)

    Point at(double t) const {
        const double u = 1 - t;
        switch (type) {
            case PathCommandType::Quadratic:
                return {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x,
                        u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
            case PathCommandType::Cubic:
                return {u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
                        u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y};
            default: return {p[0].x + (p[1].x - p[0].x) * t, p[0].y + (p[1].y - p[0].y) * t};
        }
    }

    double speed(double t) const {
        const double u = 1 - t;
        double dx = 0;
        double dy = 0;
        if (type == PathCommandType::Quadratic) {
            dx = 2 * u * (p[1].x - p[0].x) + 2 * t * (p[2].x - p[1].x);
            dy = 2 * u * (p[1].y - p[0].y) + 2 * t * (p[2].y - p[1].y);
        } else {
            dx = 3 * u * u * (p[1].x - p[0].x) + 6 * u * t * (p[2].x - p[1].x) + 3 * t * t * (p[3].x - p[2].x);
            dy = 3 * u * u * (p[1].y - p[0].y) + 6 * u * t * (p[2].y - p[1].y) + 3 * t * t * (p[3].y - p[2].y);
        }
        // Sampling calls this some twenty times a point. Where the squares
        // can neither overflow nor lose precision below the smallest
        // normal numbers, the plain root is as exact as hypot and several
        // times quicker; hypot takes care of the rest.
        const double larger = std::max(std::abs(dx), std::abs(dy));
        if (larger > 1e-150 && larger < 1e150) return std::sqrt(dx * dx + dy * dy);
        return std::hypot(dx, dy);
    }
};

// Five-point Gauss–Legendre rule on [a, b].
double gaussLength(const Curve& curve, double a, double b) {
    static constexpr std::array<double, 5> kNodes{0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                                  0.9061798459386640};
    static constexpr std::array<double, 5> kWeights{0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                                    0.2369268850561891, 0.2369268850561891};
    const double half = (b - a) / 2;
    const double mid = (a + b) / 2;
    double sum = 0;
    for (std::size_t i = 0; i < kNodes.size(); ++i) sum += kWeights[i] * curve.speed(mid + half * kNodes[i]);
    return sum * half;
}

// A stretch of a command between two curve parameters, with its length.
struct Piece {
    std::size_t curve;
    double t0;
    double t1;
    double length;
};

void splitCurve(const Curve& curve, std::size_t index, double t0, double t1, double whole, int depth, double limit,
                bool parentConverged, std::vector<Piece>& out) {
    const double mid = (t0 + t1) / 2;
    const double left = gaussLength(curve, t0, mid);
    const double right = gaussLength(curve, mid, t1);
    const double both = left + right;
    const bool converged = std::abs(both - whole) <= kLengthTolerance * std::max(1.0, both);
    // Two estimates can agree by chance where the speed bends sharply, as
    // near a cusp; agreement on two levels in a row is taken as the proof.
    if (depth >= kMaxDepth || !std::isfinite(both) || (converged && parentConverged && both <= limit)) {
        out.push_back({index, t0, t1, both});
        return;
    }
    splitCurve(curve, index, t0, mid, left, depth + 1, limit, converged, out);
    splitCurve(curve, index, mid, t1, right, depth + 1, limit, converged, out);
}

struct Walk {
    std::vector<Curve> curves;
    std::vector<Piece> pieces;
    Point start;
    Point end;
    double length = 0;
};

Walk buildWalk(const ConnectorPath& path) {
    Walk walk;
    walk.curves.reserve(path.commands.size());
    Point current{0, 0};
    bool started = false;
    for (const auto& command : path.commands) {
        if (!started) {
            walk.start = command.type == PathCommandType::Move ? command.to : current;
            started = true;
        }
        switch (command.type) {
            case PathCommandType::Move: break;
            case PathCommandType::Line: walk.curves.push_back({command.type, {current, command.to}}); break;
            case PathCommandType::Quadratic:
                walk.curves.push_back({command.type, {current, command.control1, command.to}});
                break;
            case PathCommandType::Cubic:
                walk.curves.push_back({command.type, {current, command.control1, command.control2, command.to}});
                break;
        }
        current = command.to;
    }
    walk.end = current;
    for (std::size_t i = 0; i < walk.curves.size(); ++i) {
        const Curve& curve = walk.curves[i];
        if (curve.type == PathCommandType::Line) {
            walk.pieces.push_back({i, 0, 1, std::hypot(curve.p[1].x - curve.p[0].x, curve.p[1].y - curve.p[0].y)});
        } else {
            const double whole = gaussLength(curve, 0, 1);
            // Long curves get proportionally longer pieces so that their
            // number stays bounded whatever the coordinates.
            const double limit = std::max(kMaxPieceLength, whole / kMaxPiecesPerCurve);
            splitCurve(curve, i, 0, 1, whole, 0, limit, false, walk.pieces);
        }
    }
    for (const Piece& piece : walk.pieces) walk.length += piece.length;
    return walk;
}

}  // namespace

double pathLength(const ConnectorPath& path) { return buildWalk(path).length; }

std::size_t sampleIntervals(double length) {
    if (std::isnan(length)) return 2;
    const double n = std::ceil(length / 8);
    return static_cast<std::size_t>(std::max(2.0, std::min(400.0, n)));
}

std::vector<Point> samplePath(const ConnectorPath& path) {
    if (path.commands.empty()) return {};
    const Walk walk = buildWalk(path);
    const std::size_t n = sampleIntervals(walk.length);
    std::vector<Point> points;
    points.reserve(n + 1);
    points.push_back(walk.start);
    if (!std::isfinite(walk.length)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t i = 1; i < n; ++i) points.push_back({nan, nan});
        points.push_back(walk.end);
        return points;
    }
    std::size_t piece = 0;
    double before = 0;  // length of the pieces before `piece`
    for (std::size_t i = 1; i < n; ++i) {
        const double target = walk.length * static_cast<double>(i) / static_cast<double>(n);
        while (piece + 1 < walk.pieces.size() && before + walk.pieces[piece].length < target) {
            before += walk.pieces[piece].length;
            ++piece;
        }
        if (walk.pieces.empty()) {
            points.push_back(walk.start);
            continue;
        }
        const Piece& p = walk.pieces[piece];
        const Curve& curve = walk.curves[p.curve];
        const double within = std::clamp(target - before, 0.0, p.length);
        const double fraction = p.length > 0 ? within / p.length : 0.0;
        double t = p.t0 + (p.t1 - p.t0) * fraction;
        if (curve.type != PathCommandType::Line && p.length > 0) {
            // Newton steps on the arc length put the point where the length
            // says, not merely where the parameter is proportional to it.
            for (int step = 0; step < kNewtonSteps; ++step) {
                const double speed = curve.speed(t);
                if (!(speed > 0)) break;
                t = std::clamp(t - (gaussLength(curve, p.t0, t) - within) / speed, p.t0, p.t1);
            }
        }
        points.push_back(curve.at(t));
    }
    points.push_back(walk.end);
    return points;
}

}  // namespace quillory
