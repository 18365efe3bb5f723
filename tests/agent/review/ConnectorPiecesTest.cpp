// Connector pieces against the segments they stand for: piece by piece,
// crossings and near points must be exactly what the per-segment tests
// give, on densely sampled step routes that share lines, lie exactly the
// along distance apart and meet in each other's points.

#include "agent/review/ConnectorPieces.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "agent/review/GeometryPredicates.h"
#include "agent/review/SampledCubic.h"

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
// where the strips' floats are coarse. Nor may the strips widened by the
// reach lose a point near the other curve, also where the margins for
// rounding are smallest, near the origin.
std::vector<Point> cubic(std::mt19937_64& random, int count, double size) {
    std::uniform_real_distribution<double> coordinate(0, size);
    std::array<Point, 4> c{};
    for (Point& p : c) p = {coordinate(random), coordinate(random)};
    return testing::sampledCubic(c, count);
}

TEST(ConnectorPieces, ChainsOfCurvesAnswerAsTheirSegmentsDo) {
    using Second = std::vector<Point> (*)(std::mt19937_64&, const std::vector<Point>&, double);
    struct Case {
        const char* name;
        Second second;  // builds the second curve from the first
        double size;    // of the square the curves' control points lie in
        double offset;  // added to every coordinate of both
        std::size_t minCrossings;
        std::size_t minNear;
    };
    const Second another = [](std::mt19937_64& r, const std::vector<Point>&, double size) {
        return cubic(r, 33, size);
    };
    const Second moved = [](std::mt19937_64& r, const std::vector<Point>& p, double) {
        const double angle = std::uniform_real_distribution<double>(0, 6.283185307179586)(r);
        const double distance = kAlongDistance - std::uniform_real_distribution<double>(0, 1e-12)(r);
        std::vector<Point> q = p;
        for (Point& point : q) point = {point.x + distance * std::cos(angle), point.y + distance * std::sin(angle)};
        return q;
    };
    const Case cases[] = {
        {"tangled", another, 100, 0, 100, 100},
        {"through the other's points",
         [](std::mt19937_64& r, const std::vector<Point>& p, double size) {
             std::vector<Point> q = cubic(r, 33, size);
             for (std::size_t k = 3; k < q.size(); k += 5) q[k] = p[k];
             return q;
         },
         100, 0, 100, 100},
        {"moved a hair across",
         [](std::mt19937_64& r, const std::vector<Point>& p, double) {
             std::uniform_real_distribution<double> hair(-1e-12, 1e-12);
             std::vector<Point> q = p;
             for (Point& point : q) point = {point.x + hair(r), point.y + hair(r)};
             return q;
         },
         100, 0, 100, 100},
        {"far from the origin", another, 100, 3e7, 100, 100},
        {"one point far out, where sums could overflow",
         [](std::mt19937_64& r, const std::vector<Point>&, double size) {
             std::vector<Point> q = cubic(r, 33, size);
             q[16] = {1.5e308, -1.5e308};
             return q;
         },
         100, 0, 100, 100},
        {"moved the along distance near the origin", moved, 4, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(99);
        std::size_t crossings = 0;
        std::size_t near = 0;
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            std::vector<Point> p = cubic(random, 33, c.size);
            std::vector<Point> q = c.second(random, p, c.size);
            for (auto* points : {&p, &q}) {
                for (Point& point : *points) point = {point.x + c.offset, point.y + c.offset};
            }
            const std::vector<RenderedEdge> edges = {{"p", p, {}}, {"q", q, {}}};
            const ConnectorPieces pieces(edges);
            const double reach = kAlongDistance * (1 + 1e-9) + 1e-9 * (1 + pieces.largestMagnitude());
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
                    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
                    pieces.nearPoints(a, b, 0, static_cast<std::uint32_t>(p.size()), reach, ranges);
                    std::set<std::uint32_t> found;
                    for (const auto& [low, high] : ranges) {
                        for (std::uint32_t k = low; k <= high; ++k) found.insert(k);
                    }
                    for (std::uint32_t k = from.first; k <= from.last; ++k) {
                        ASSERT_EQ(found.count(k) > 0, literallyNear(p[k], q, to.first, to.last)) << k << " " << b;
                    }
                    for (std::uint32_t k = from.first; k <= from.last; ++k) {
                        if (!literallyNear(p[k], q, to.first, to.last)) continue;
                        const GridBox point{p[k].x, p[k].y, p[k].x, p[k].y};
                        ASSERT_FALSE(pieces.beyondStrip(pieces.strip(b), point, reach)) << k << " " << b;
                        ASSERT_FALSE(pieces.beyondStrip(pieces.strip(a), pieces.box(b), reach)) << a << " " << b;
                        ++near;
                    }
                }
            }
        }
        EXPECT_GE(crossings, c.minCrossings);
        EXPECT_GE(near, c.minNear);
    }
}

TEST(ConnectorPieces, SegmentsAndRunsCrossAndLieNearWhereTheirSegmentsDo) {
    // Where a segment meets a run, and which of the run's points lie near
    // it, is guessed from the run's ends and then checked at the run's
    // points: the guess is poor where the run's points are unevenly spread,
    // off by rounding where the segment is nearly parallel to it, and
    // exactly on a point where the segment passes through one. Segments are
    // tested against the run both ways.
    struct Case {
        const char* name;
        std::vector<double> along;  // the run's moving coordinate, point by point
    };
    std::vector<double> even;
    std::vector<double> bunched;
    std::vector<double> repeated;
    for (int k = 0; k <= 64; ++k) {
        even.push_back(k);
        bunched.push_back(64 * std::pow(k / 64.0, 4));
        repeated.push_back((k + 2) / 3 * 3.0);
    }
    const Case cases[] = {
        {"evenly spread", even},
        {"bunched at one end", bunched},
        {"with repeated points", repeated},
        {"growing the other way", std::vector<double>(even.rbegin(), even.rend())},
        {"two segments", {0, 1, 64}},
    };
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> anywhere(-2, 66);
    std::uniform_int_distribution<int> pick(0, 64);
    std::uniform_int_distribution<int> small(1, 7);
    std::uniform_int_distribution<std::int64_t> bits(1, std::int64_t{1} << 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
            std::vector<Point> run;
            for (const double v : c.along) run.push_back(horizontal ? Point{v, 5} : Point{5, v});
            std::size_t crossings = 0;
            std::size_t near = 0;
            for (int round = 0; round < 2000; ++round) {
                SCOPED_TRACE(round);
                // Across the run's line at a random place, through one of
                // its points, nearly along it, or along one axis, about the
                // along distance from the run or across it.
                Point from{anywhere(random), anywhere(random)};
                Point to{anywhere(random), anywhere(random)};
                if (round % 4 == 1) {
                    // Through the point, exactly where the run's points are
                    // whole numbers, with one end far off along a direction
                    // of many bits, so that the guess is off by rounding.
                    const Point through = run[static_cast<std::size_t>(pick(random)) % run.size()];
                    const auto dx = static_cast<double>(bits(random)) * (small(random) % 2 == 0 ? 1 : -1);
                    const auto dy = static_cast<double>(bits(random));
                    const Point step = horizontal ? Point{dx, dy} : Point{dy, dx};
                    const double before = small(random);
                    const double after = small(random);
                    from = {through.x + before * step.x, through.y + before * step.y};
                    to = {through.x - after * step.x, through.y - after * step.y};
                } else if (round % 4 == 2) {
                    from = horizontal ? Point{anywhere(random), 5 - 1e-9} : Point{5 - 1e-9, anywhere(random)};
                    to = horizontal ? Point{anywhere(random), 5 + 3e-9} : Point{5 + 3e-9, anywhere(random)};
                } else if (round % 4 == 3) {
                    const double distances[] = {kAlongDistance, kAlongDistance * (1 - 1e-15),
                                                kAlongDistance * (1 + 1e-15), kAlongDistance / 2};
                    const double line = 5 + distances[small(random) % 4] * (small(random) % 2 == 0 ? 1 : -1);
                    const bool parallel = small(random) % 2 == 0;
                    if (parallel == horizontal) {
                        from.y = line;
                        to.y = line;
                    } else {
                        from.x = line;
                        to.x = line;
                    }
                }
                const std::vector<RenderedEdge> edges = {{"run", run, {}}, {"segment", {from, to}, {}}};
                const ConnectorPieces pieces(edges);
                ASSERT_EQ(pieces.size(), 2u);
                ASSERT_NE(pieces.pieces()[0].axis, PieceAxis::Chain);
                const bool cross = literallyCross(run, 0, static_cast<std::uint32_t>(run.size() - 1), {from, to}, 0, 1);
                ASSERT_EQ(pieces.properlyCross(0, 1), cross);
                ASSERT_EQ(pieces.properlyCross(1, 0), cross);
                crossings += cross ? 1 : 0;
                const double reach = kAlongDistance * (1 + 1e-9) + 1e-9 * (1 + pieces.largestMagnitude());
                const std::vector<Point>* points[] = {&edges[0].points, &edges[1].points};
                for (std::uint32_t a = 0; a < 2; ++a) {
                    const std::uint32_t b = 1 - a;
                    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
                    pieces.nearPoints(a, b, 0, static_cast<std::uint32_t>(points[a]->size()), reach, ranges);
                    std::set<std::uint32_t> got;
                    for (const auto& [low, high] : ranges) {
                        for (std::uint32_t k = low; k <= high; ++k) got.insert(k);
                    }
                    std::set<std::uint32_t> expected;
                    for (std::uint32_t k = 0; k < points[a]->size(); ++k) {
                        if (literallyNear((*points[a])[k], *points[b], 0,
                                          static_cast<std::uint32_t>(points[b]->size() - 1))) {
                            expected.insert(k);
                        }
                    }
                    ASSERT_EQ(got, expected) << a;
                    near += expected.size();
                }
            }
            EXPECT_GT(crossings, 300u);
            EXPECT_GT(near, 1000u);
        }
    }
}

TEST(ConnectorPieces, StripsWidenedByTheReachHoldPointsAtTheAlongDistance) {
    // Straight chains in every direction and a point the along distance
    // away across the middle: the strip's normal, kept in floats, is a
    // unit vector only to within rounding, and near the origin the margins
    // for rounding are too small to hide that.
    std::size_t near = 0;
    for (int step = 0; step < 3600; ++step) {
        SCOPED_TRACE(step);
        const double angle = step * 6.283185307179586 / 3600;
        const Point along{std::cos(angle), std::sin(angle)};
        const Point middle{1 + along.x, 1 + along.y};
        for (const double side : {1.0, -1.0}) {
            const Point p{middle.x - side * kAlongDistance * along.y, middle.y + side * kAlongDistance * along.x};
            // The point is a connector of its own, a piece without segments.
            const std::vector<RenderedEdge> edges = {
                {"chain", {{1, 1}, middle, {1 + 2 * along.x, 1 + 2 * along.y}}, {}},
                {"point", {p}, {}},
            };
            const ConnectorPieces pieces(edges);
            const double reach = kAlongDistance * (1 + 1e-9) + 1e-9 * (1 + pieces.largestMagnitude());
            const auto alone = static_cast<std::uint32_t>(pieces.size() - 1);
            ASSERT_EQ(pieces.connector(alone), 1u);
            // Where the chain is all along one axis, it is a run.
            for (std::uint32_t b = 0; b < alone; ++b) {
                const ConnectorPiece& piece = pieces.pieces()[b];
                const bool isNear = literallyNear(p, edges[0].points, piece.first, piece.last);
                std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
                pieces.nearPoints(alone, b, 0, 0, reach, ranges);
                EXPECT_EQ(!ranges.empty(), isNear) << side << " " << b;
                if (!isNear) continue;
                ++near;
                EXPECT_FALSE(pieces.beyondStrip(pieces.strip(b), {p.x, p.y, p.x, p.y}, reach)) << side << " " << b;
            }
        }
    }
    EXPECT_GT(near, 3000u);
}

}  // namespace
}  // namespace quillory::detail
