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

// Curves are cut into chains, which are first kept apart by the strips
// along their chords and then paired segment by segment only where a
// segment meets the other's strip. Neither shortcut may lose a crossing:
// not where one curve passes through the other's points, nor where it
// crosses the other many times within rounding, nor far from the origin,
// where the strips' floats are coarse.
std::vector<Point> cubic(std::mt19937_64& random, int count) {
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::array<Point, 4> c{};
    for (Point& p : c) p = {coordinate(random), coordinate(random)};
    std::vector<Point> points;
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / (count - 1);
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double d = 3 * u * t * t;
        const double e = t * t * t;
        points.push_back(
            {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y});
    }
    return points;
}

TEST(ConnectorPieces, ChainsOfCurvesAnswerAsTheirSegmentsDo) {
    struct Case {
        const char* name;
        // Builds the second curve from the first.
        std::vector<Point> (*second)(std::mt19937_64&, const std::vector<Point>&);
        double offset;  // added to every coordinate of both
    };
    const Case cases[] = {
        {"tangled", [](std::mt19937_64& r, const std::vector<Point>&) { return cubic(r, 33); }, 0},
        {"through the other's points",
         [](std::mt19937_64& r, const std::vector<Point>& p) {
             std::vector<Point> q = cubic(r, 33);
             for (std::size_t k = 3; k < q.size(); k += 5) q[k] = p[k];
             return q;
         },
         0},
        {"moved a hair across",
         [](std::mt19937_64& r, const std::vector<Point>& p) {
             std::uniform_real_distribution<double> hair(-1e-12, 1e-12);
             std::vector<Point> q = p;
             for (Point& point : q) point = {point.x + hair(r), point.y + hair(r)};
             return q;
         },
         0},
        {"far from the origin", [](std::mt19937_64& r, const std::vector<Point>&) { return cubic(r, 33); }, 3e7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(99);
        std::size_t crossings = 0;
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            std::vector<Point> p = cubic(random, 33);
            std::vector<Point> q = c.second(random, p);
            for (auto* points : {&p, &q}) {
                for (Point& point : *points) point = {point.x + c.offset, point.y + c.offset};
            }
            const std::vector<RenderedEdge> edges = {{"p", p, {}}, {"q", q, {}}};
            const ConnectorPieces pieces(edges);
            for (std::uint32_t a = 0; a < pieces.size(); ++a) {
                const ConnectorPiece& from = pieces.pieces()[a];
                for (std::uint32_t b = 0; b < pieces.size(); ++b) {
                    const ConnectorPiece& to = pieces.pieces()[b];
                    if (from.connector != 0 || to.connector != 1) continue;
                    const bool cross = literallyCross(p, from.first, from.last, q, to.first, to.last);
                    ASSERT_EQ(pieces.properlyCross(a, b), cross) << a << " " << b;
                    ASSERT_EQ(pieces.properlyCross(b, a), cross) << a << " " << b;
                    if (cross) {
                        ASSERT_FALSE(pieces.beyondStrip(pieces.strip(a), pieces.box(b))) << a << " " << b;
                        ASSERT_FALSE(pieces.beyondStrip(pieces.strip(b), pieces.box(a))) << a << " " << b;
                    }
                    crossings += cross ? 1 : 0;
                }
            }
        }
        EXPECT_GT(crossings, 100u);
    }
}

}  // namespace
}  // namespace quillory::detail
