#pragma once

// Internal to the layout metrics: connectors cut into pieces that the pair
// tests can take whole.
//
// A sampled connector is mostly straight runs along one axis: a horizontal
// run holds many points with exactly the same y and an x that only moves one
// way. For proper crossings and for distances such a run behaves exactly
// like its segments taken one by one, but it can be tested at once, and the
// few segments that matter are found by binary search along the run. The
// other segments are grouped in short chains of neighbours, so that the
// search for nearby pieces deals with a few pieces per curve rather than
// with every segment. Pieces never change a result: the literal
// per-segment tests decide wherever a shortcut could differ.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "agent/review/SpatialGrid.h"
#include "export/RenderedGeometry.h"

namespace quillory::detail {

enum class PieceAxis : std::uint8_t { Chain, Horizontal, Vertical };

struct ConnectorPiece {
    std::uint32_t connector = 0;
    std::uint32_t first = 0;  // index of the piece's first point
    std::uint32_t last = 0;   // index of its last point, after `first` but for a lone point
    PieceAxis axis = PieceAxis::Chain;
    // Runs: +1 when the moving coordinate grows from `first` to `last`,
    // -1 when it shrinks. Chains: 0.
    std::int8_t direction = 0;
};

inline constexpr std::uint32_t kChainSegments = 8;

// The piece's points p all lie in low <= n . p <= high, for n a unit normal
// of its chord: for nearly straight pieces, such as a few segments of a
// curve, a far closer fit than their boxes. Kept in floats, rounded
// outwards, to be read beside a box in floats. A zero normal (a piece that
// ends where it starts, or whose coordinates are too large for sums of
// products to stay finite) holds everything.
struct PieceStrip {
    float nx = 0;
    float ny = 0;
    float low = 0;
    float high = 0;
};

// What the pair tests read of a piece besides its points, in one line.
struct alignas(64) PieceShape {
    GridBox box;
    PieceStrip strip;
};

class ConnectorPieces {
public:
    // Pieces are listed connector by connector, in point order. Segments
    // with a non-finite end are left out: no pair test can succeed on them.
    // A finite point with no finite neighbour is a chain without segments,
    // which crosses nothing and nothing lies near, but which is itself
    // tested for lying near other connectors. Chains hold at most
    // `kChainSegments` segments.
    explicit ConnectorPieces(const std::vector<RenderedEdge>& edges);

    const std::vector<ConnectorPiece>& pieces() const { return pieces_; }
    std::size_t size() const { return pieces_.size(); }
    std::uint32_t connector(std::uint32_t piece) const { return pieces_[piece].connector; }

    // Where the piece's points lie in memory.
    const Point* pointsOf(const ConnectorPiece& piece) const { return points_[piece.connector] + piece.first; }

    // Asks for a piece's record and box ahead of the tests that read them.
    void prefetch(std::uint32_t piece) const {
        __builtin_prefetch(&pieces_[piece]);
        __builtin_prefetch(&shapes_[piece]);
    }
    // The same for the piece's points; its record is read to find them. A
    // chain's are all asked for, since every one is read; a run is read
    // only here and there.
    void prefetchPoints(std::uint32_t piece) const {
        const ConnectorPiece& record = pieces_[piece];
        const char* at = reinterpret_cast<const char*>(pointsOf(record));
        if (record.axis != PieceAxis::Chain) {
            __builtin_prefetch(at);
            return;
        }
        const char* end = at + (record.last - record.first + 1) * sizeof(Point);
        for (; at < end; at += 64) __builtin_prefetch(at);
        __builtin_prefetch(end - 1);
    }

    // The closed box of the piece's points.
    const GridBox& box(std::uint32_t piece) const { return shapes_[piece].box; }

    // The strip that holds the piece across its chord.
    const PieceStrip& strip(std::uint32_t piece) const { return shapes_[piece].strip; }
    const PieceShape& shape(std::uint32_t piece) const { return shapes_[piece]; }

    // The box lies wholly beyond the strip widened by `widen` on both
    // sides, so that nothing in it meets the piece the strip holds, nor
    // lies within `widen` of it: a cheap test before the segments are read.
    // False whenever rounding could matter.
    bool beyondStrip(const PieceStrip& strip, const GridBox& box, double widen = 0) const {
        const double centre = strip.nx * ((box.minX + box.maxX) / 2) + strip.ny * ((box.minY + box.maxY) / 2);
        const double half =
            std::abs(strip.nx) * ((box.maxX - box.minX) / 2) + std::abs(strip.ny) * ((box.maxY - box.minY) / 2);
        // The normal in floats is a unit vector only to within float
        // rounding, which stretches distances across the strip as much.
        const double spare = widen * (1 + 1e-6) + stripMargin_;
        return (centre - half > strip.high + spare) | (centre + half < strip.low - spare);
    }

    // Some segment of one piece properly crosses some segment of the other
    // (pieces of different connectors).
    bool properlyCross(std::uint32_t a, std::uint32_t b) const;
    // The same for pieces and shapes the caller keeps at hand.
    bool properlyCross(const ConnectorPiece& p, const PieceShape& pShape, const ConnectorPiece& q,
                       const PieceShape& qShape) const;

    // Some segment of the piece lies within the along distance of p.
    // `reach` bounds how far beyond a segment's box such a point can lie,
    // rounding included.
    bool isNear(Point p, std::uint32_t piece, double reach) const;

    // Appends, as inclusive ranges of point indices, the points of piece
    // `from` with indices in [lowest, highest] that lie near piece `to`.
    // Points inside a parallel run's span are settled by their distance to
    // its line; the rest, near the ends or off the axes, one by one.
    void nearPoints(std::uint32_t from, std::uint32_t to, std::uint32_t lowest, std::uint32_t highest, double reach,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>& near) const;

    // The most points of a run that lie within one stretch of `width`
    // along it: a bound on how many of them can lie near a run across it.
    std::uint32_t mostPointsWithin(std::uint32_t run, double width) const;

    // The largest coordinate magnitude of any finite segment end.
    double largestMagnitude() const { return largest_; }

private:
    Point point(const ConnectorPiece& piece, std::uint32_t index) const { return points_[piece.connector][index]; }
    // A run's moving coordinate at point m, turned to grow along the run.
    auto alongRun(const ConnectorPiece& run) const {
        return [this, &run](std::uint32_t m) {
            const Point p = point(run, m);
            return run.direction * (run.axis == PieceAxis::Horizontal ? p.x : p.y);
        };
    }
    // A run's coordinates at its first and last points, turned to grow
    // along it, read from its box: its ends are its extremes.
    static std::pair<double, double> alongEnds(const ConnectorPiece& run, const GridBox& box) {
        if (run.axis == PieceAxis::Horizontal)
            return run.direction > 0 ? std::pair{box.minX, box.maxX} : std::pair{-box.maxX, -box.minX};
        return run.direction > 0 ? std::pair{box.minY, box.maxY} : std::pair{-box.maxY, -box.minY};
    }
    bool runCrossesSegment(const ConnectorPiece& run, Point c, Point d) const;
    bool chainCrosses(const ConnectorPiece& chain, const ConnectorPiece& other) const;
    bool chainsCross(const ConnectorPiece& p, const PieceShape& pShape, const ConnectorPiece& q,
                     const PieceShape& qShape) const;
    bool segmentsOfRunCross(const ConnectorPiece& run, Point c, Point d) const;

    // Each connector's points, kept apart from the rest of its record so
    // that the pair tests reach them without touching it.
    std::vector<const Point*> points_;
    std::vector<ConnectorPiece> pieces_;
    std::vector<PieceShape> shapes_;
    // Per connector: every finite coordinate is small enough that the
    // orientation products cannot overflow, so their signs are exact.
    std::vector<char> bounded_;
    double largest_ = 0;
    // Far above the rounding error of the strips' sums; infinite, so that
    // strips keep nothing apart, where coordinates are so large that the
    // sums could overflow.
    double stripMargin_ = 0;
};

}  // namespace quillory::detail
