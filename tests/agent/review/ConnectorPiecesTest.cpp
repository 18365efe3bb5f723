// Connector pieces against the segments they stand for: piece by piece,
// crossings and near points must be exactly what the per-segment tests
// give, on densely sampled step routes that share lines, lie exactly the
// along distance apart and meet in each other's points.

#include "agent/review/ConnectorPieces.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "agent/review/GeometryPredicates.h"

namespace quillory::detail {
namespace {

struct Routes {
    std::mt19937_64 random;
    explicit Routes(std::uint64_t seed) : random(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }

    std::vector<Point> steps() {
        std::vector<Point> points;
        Point current{static_cast<double>(integer(0, 16)), static_cast<double>(integer(0, 16))};
        points.push_back(current);
        const int legs = integer(1, 4);
        for (int leg = 0; leg < legs; ++leg) {
            Point target = current;
            if (chance(0.1)) {  // a diagonal now and then, as at rounded corners
                target = {static_cast<double>(integer(0, 16)), static_cast<double>(integer(0, 16))};
            } else if ((leg + integer(0, 1)) % 2 == 0) {
                target.x = integer(0, 16);
            } else {
                target.y = integer(0, 16);
            }
            const double step = 0.5 * integer(1, 4);
            const double dx = target.x - current.x;
            const double dy = target.y - current.y;
            const double length = std::max(std::abs(dx), std::abs(dy));
            for (double done = step; done < length; done += step) {
                points.push_back({current.x + dx * done / length, current.y + dy * done / length});
                if (chance(0.05)) points.push_back(points.back());
            }
            points.push_back(target);
            current = target;
        }
        if (chance(0.05)) points.insert(points.begin() + integer(0, static_cast<int>(points.size())), Point{1e120, 5});
        return points;
    }
};

bool literallyCross(const std::vector<Point>& p, std::uint32_t pFirst, std::uint32_t pLast, const std::vector<Point>& q,
                    std::uint32_t qFirst, std::uint32_t qLast) {
    for (std::uint32_t a = pFirst; a < pLast; ++a) {
        for (std::uint32_t b = qFirst; b < qLast; ++b) {
            if (segmentsProperlyCross(p[a], p[a + 1], q[b], q[b + 1])) return true;
        }
    }
    return false;
}

bool literallyNear(Point point, const std::vector<Point>& q, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t b = first; b < last; ++b) {
        if (isNearSegment(point, q[b], q[b + 1])) return true;
    }
    return false;
}

TEST(ConnectorPieces, RunsAreMaximalAndCoverEveryFiniteSegment) {
    const std::vector<RenderedEdge> edges = {
        {"a", {{0, 0}, {1, 0}, {1, 0}, {3, 0}, {2, 0}, {2, 5}, {2, 6}, {3, 7}}, {}},
        {"b", {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {4, 4}, {4, 4}}, {}},
    };
    const ConnectorPieces pieces(edges);
    std::vector<std::array<std::uint32_t, 4>> got;
    for (const ConnectorPiece& piece : pieces.pieces()) {
        got.push_back({piece.connector, piece.first, piece.last, static_cast<std::uint32_t>(piece.axis)});
    }
    constexpr auto kChain = static_cast<std::uint32_t>(PieceAxis::Chain);
    constexpr auto kHorizontal = static_cast<std::uint32_t>(PieceAxis::Horizontal);
    constexpr auto kVertical = static_cast<std::uint32_t>(PieceAxis::Vertical);
    // A repeated point stays in its run, a step back starts a new one, the
    // segments next to a non-finite point are left out, and a point left
    // without any segment is a piece of its own.
    EXPECT_EQ(got, (std::vector<std::array<std::uint32_t, 4>>{{0, 0, 3, kHorizontal},
                                                              {0, 3, 4, kHorizontal},
                                                              {0, 4, 6, kVertical},
                                                              {0, 6, 7, kChain},
                                                              {1, 0, 0, kChain},
                                                              {1, 2, 3, kChain}}));
}

TEST(ConnectorPieces, PairsOfPiecesAnswerAsTheirSegmentsDo) {
    Routes routes(2024);
    std::size_t crossings = 0;
    std::size_t nearPoints = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const std::vector<RenderedEdge> edges = {{"p", routes.steps(), {}}, {"q", routes.steps(), {}}};
        const ConnectorPieces pieces(edges);
        const auto& p = edges[0].points;
        const auto& q = edges[1].points;
        const double reach = kAlongDistance * (1 + 1e-9) + 1e-9 * (1 + pieces.largestMagnitude());
        std::set<std::uint32_t> near;
        for (std::uint32_t a = 0; a < pieces.size(); ++a) {
            const ConnectorPiece& from = pieces.pieces()[a];
            if (from.connector != 0) continue;
            for (std::uint32_t b = 0; b < pieces.size(); ++b) {
                const ConnectorPiece& to = pieces.pieces()[b];
                if (to.connector != 1) continue;
                const bool cross = literallyCross(p, from.first, from.last, q, to.first, to.last);
                ASSERT_EQ(pieces.properlyCross(a, b), cross) << a << " " << b;
                ASSERT_EQ(pieces.properlyCross(b, a), cross) << a << " " << b;
                crossings += cross ? 1 : 0;
                std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
                pieces.nearPoints(a, b, 0, static_cast<std::uint32_t>(p.size()), reach, ranges);
                std::set<std::uint32_t> fromPiece;
                for (const auto& [low, high] : ranges) {
                    for (std::uint32_t k = low; k <= high; ++k) fromPiece.insert(k);
                }
                std::set<std::uint32_t> expected;
                for (std::uint32_t k = from.first; k <= from.last; ++k) {
                    if (literallyNear(p[k], q, to.first, to.last)) expected.insert(k);
                }
                ASSERT_EQ(fromPiece, expected) << a << " " << b;
                near.insert(fromPiece.begin(), fromPiece.end());
            }
        }
        nearPoints += near.size();
    }
    EXPECT_GT(crossings, 200u);
    EXPECT_GT(nearPoints, 5000u);
}

}  // namespace
}  // namespace quillory::detail
