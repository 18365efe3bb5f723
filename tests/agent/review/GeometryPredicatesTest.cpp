/*
 * Checks the geometric yes-or-no tests on two kinds of input: small tables of hand-picked edge
 * cases, and random points placed where rounding in doubles decides the answer. Each random test
 * needs a reference that rounding can't mislead: a layout whose answer is known beforehand, a
 * determinant in 128-bit integers, or a length summed from careful distances. The random tests
 * also count how often the hard situation really arose and fail if it never did, since they would
 * otherwise pass without proving anything. The generators have fixed seeds, so a failing round can
 * be run again with the same standard library.
 */
#include "agent/review/GeometryPredicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

TEST(GeometryPredicates, ProperCrossings) {
    struct Case {
        const char* name;
        Point a, b, c, d;
        bool cross;
    };
    // A crossing counts only where each segment passes strictly through the other; touching,
    // overlapping and non-finite input all give false. In the case outside the segments, the lines
    // y = x and x + y = 3 meet at (1.5, 1.5), past the end of both.
    const Case cases[] = {
        {"plain X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"right angle through the middles", {0, 5}, {10, 5}, {5, 0}, {5, 10}, true},
        {"T junction touches", {0, 0}, {10, 0}, {5, 0}, {5, 10}, false},
        {"shared end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, false},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"collinear diagonal overlap", {0, 0}, {3, 7}, {1.5, 3.5}, {6, 14}, false},
        {"apart", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
        {"lines cross outside the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
        {"zero-length segment", {5, 5}, {5, 5}, {0, 0}, {10, 10}, false},
        {"NaN", {0, 0}, {10, 10}, {0, 10}, {std::numeric_limits<double>::quiet_NaN(), 0}, false},
        {"infinity", {0, 0}, {10, 10}, {0, 10}, {std::numeric_limits<double>::infinity(), 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentsProperlyCross(c.a, c.b, c.c, c.d), c.cross);
        EXPECT_EQ(segmentsProperlyCross(c.c, c.d, c.a, c.b), c.cross);
        // Reversing both segments flips the signs of the orientations but must not change the
        // answer.
        EXPECT_EQ(segmentsProperlyCross(c.b, c.a, c.d, c.c), c.cross);
    }
}

TEST(GeometryPredicates, CollinearPointsAreNeverOnEitherSide) {
    // Points interpolated along one line are collinear up to rounding; the
    // plain double formula gives them random signs, which would count
    // separate pieces of one straight route as crossings.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::uniform_real_distribution<double> unit(0, 1);
    int plainFormulaCrossings = 0;
    for (int i = 0; i < 20000; ++i) {
        const Point s{coordinate(random), coordinate(random)};
        const Point e{coordinate(random), coordinate(random)};
        double t[4] = {unit(random), unit(random), unit(random), unit(random)};
        // Sorting puts the piece from p[0] to p[1] wholly before the one from p[2] to p[3].
        // Rounding keeps the order of the coordinates, so the pieces can at most touch and any
        // reported crossing is wrong. Unsorted, the pieces could overlap and truly cross after
        // rounding.
        std::sort(t, t + 4);
        Point p[4];
        for (int k = 0; k < 4; ++k) p[k] = {s.x + (e.x - s.x) * t[k], s.y + (e.y - s.y) * t[k]};
        auto cross = [](Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
        // A negative product means strictly opposite signs, so this is the textbook crossing test:
        // each segment's ends lie on different sides of the other.
        if (cross(p[0], p[1], p[2]) * cross(p[0], p[1], p[3]) < 0 &&
            cross(p[2], p[3], p[0]) * cross(p[2], p[3], p[1]) < 0) {
            ++plainFormulaCrossings;
        }
        ASSERT_FALSE(segmentsProperlyCross(p[0], p[1], p[2], p[3]));
    }
    // The trap is real: the plain formula does report some.
    EXPECT_GT(plainFormulaCrossings, 0);
}

// Exact reference: coordinates on a grid of 2^-40 within ±2^9 become
// integers below 2^49, whose products fit in 128 bits.
__extension__ typedef __int128 Int128;

int exactOrientation(Point p, Point q, Point r) {
    // Scaling by a power of two changes only the exponent, so for a grid point the cast drops no
    // fraction. Off the grid it would truncate, and the reference would no longer be exact.
    auto scaled = [](double v) { return static_cast<Int128>(std::ldexp(v, 40)); };
    const Int128 det = (scaled(q.x) - scaled(p.x)) * (scaled(r.y) - scaled(p.y)) -
                       (scaled(q.y) - scaled(p.y)) * (scaled(r.x) - scaled(p.x));
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

TEST(GeometryPredicates, OrientationIsExactNearTheLine) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> units(-(std::int64_t{1} << 49), std::int64_t{1} << 49);
    std::uniform_int_distribution<std::int64_t> nudge(-3, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    auto onGrid = [](std::int64_t n) { return std::ldexp(static_cast<double>(n), -40); };
    int plainFormulaWrong = 0;
    for (int i = 0; i < 50000; ++i) {
        const Point p{onGrid(units(random)), onGrid(units(random))};
        const Point q{onGrid(units(random)), onGrid(units(random))};
        // From -1 up to 2, so r also falls before p and beyond q. It can then reach about 1536 in
        // magnitude, outside the square of p and q, but the products stay near 2^101 and still
        // fit.
        const double t = unit(random) * 3 - 1;
        // A point on the line through p and q, snapped to the grid and
        // nudged by a few grid steps: the determinant is tiny or zero.
        const Point r{onGrid(static_cast<std::int64_t>(std::ldexp(p.x + (q.x - p.x) * t, 40)) + nudge(random)),
                      onGrid(static_cast<std::int64_t>(std::ldexp(p.y + (q.y - p.y) * t, 40)) + nudge(random))};
        const int want = exactOrientation(p, q, r);
        ASSERT_EQ(orientation(p, q, r), want) << i;
        const double plain = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        // Compares signs only, as the size of the determinant doesn't matter to the callers here.
        if ((plain > 0 ? 1 : (plain < 0 ? -1 : 0)) != want) ++plainFormulaWrong;
    }
    EXPECT_GT(plainFormulaWrong, 0);
    EXPECT_EQ(orientation({1, 1}, {2, 2}, {3, 3}), 0);
    EXPECT_EQ(orientation({0, 0}, {4, 0}, {8, 0}), 0);
    EXPECT_EQ(orientation({0, 0}, {0, 0}, {8, 3}), 0);
    EXPECT_EQ(orientation({1e300, 0}, {-1e300, 1e300}, {0, -1e300}), 0);  // overflowing products give no sign
}

TEST(GeometryPredicates, NearSegment) {
    struct Case {
        const char* name;
        Point p, a, b;
        bool near;
    };
    // The limit of 3 is inclusive and measured to the nearest point of the segment, not of its
    // line. The point (12.5, 2.5) is less than 3 from the end (10, 0) in x and in y, yet
    // sqrt(12.5) is about 3.54, so it is not near.
    const Case cases[] = {
        {"on the segment", {5, 0}, {0, 0}, {10, 0}, true},
        {"exactly 3 away", {5, 3}, {0, 0}, {10, 0}, true},
        {"just over 3 away", {5, 3.0000001}, {0, 0}, {10, 0}, false},
        {"beyond the end, clamped", {12, 0}, {0, 0}, {10, 0}, true},
        {"beyond the end diagonally", {12.5, 2.5}, {0, 0}, {10, 0}, false},
        {"zero-length segment is its start", {2, 2}, {0, 0}, {0, 0}, true},
        {"zero-length segment far", {3, 3}, {0, 0}, {0, 0}, false},
        {"NaN point", {std::numeric_limits<double>::quiet_NaN(), 0}, {0, 0}, {10, 0}, false},
        {"infinite segment", {1, 0}, {0, 0}, {std::numeric_limits<double>::infinity(), 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNearSegment(c.p, c.a, c.b), c.near);
    }
}

TEST(GeometryPredicates, Thresholds) {
    struct Case {
        std::size_t near;
        std::size_t tested;
        bool along;
    };
    // Both a count and a share are needed: 2 of 3 is a large share but too few points, while 3 of
    // 11 has enough points but only about 27 percent, below the 30 that 3 of 10 just reaches.
    const Case cases[] = {{3, 10, true},  {2, 3, false},   {3, 3, true},
                          {3, 11, false}, {30, 100, true}, {29, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.near) + " of " + std::to_string(c.tested));
        EXPECT_EQ(runsAlong(c.near, c.tested), c.along);
    }

    const DiagramNode node = testing::makeNode("n", 0, 0, 100, 50);
    // The node shrinks by 3 on every side, to 3..97 by 3..47, and its border counts as inside.
    EXPECT_TRUE(isInsideShrunkNode({3, 3}, node));
    EXPECT_TRUE(isInsideShrunkNode({97, 47}, node));
    EXPECT_FALSE(isInsideShrunkNode({2.9, 25}, node));
    EXPECT_FALSE(isInsideShrunkNode({50, 47.1}, node));

    EXPECT_TRUE(boxesOverlap({0, 0, 10, 10}, {9, 9, 10, 10}));
    EXPECT_FALSE(boxesOverlap({0, 0, 10, 10}, {10, 0, 10, 10}));  // touching only
    EXPECT_FALSE(boxesOverlap({0, 0, 10, 10}, {0, 10, 10, 10}));

    // Length 300 against 100 between the ends, well over the factor of 1.8; the next route is only
    // about 102 long.
    EXPECT_TRUE(isDetour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
    EXPECT_FALSE(isDetour({{0, 0}, {50, 10}, {100, 0}}));
    EXPECT_FALSE(isDetour({{5, 5}, {50, 50}, {5, 5}}));  // ends coincide
    EXPECT_FALSE(isDetour({}));
}

TEST(GeometryPredicates, DetoursAsTheCarefulLengthSays) {
    // Routes whose length lies at the limit up to rounding, at every scale,
    // and routes whose squared steps overflow or underflow: the quick
    // estimate must never decide otherwise than the sum of careful
    // distances.
    auto literal = [](const std::vector<Point>& p) {
        // Needs at least one point. It also differs from isDetour where the ends coincide, as any
        // positive length exceeds 1.8 times zero, so the routes below keep their ends apart.
        double length = 0;
        for (std::size_t i = 1; i < p.size(); ++i) length += pointDistance(p[i - 1], p[i]);
        return length > 1.8 * pointDistance(p.front(), p.back());
    };
    struct Case {
        const char* name;
        double scale;
    };
    // Squaring 1e-160 gives 1e-320, too small for full precision, and squaring 1e160 overflows to
    // infinity.
    const Case cases[] = {{"tiny", 1e-160}, {"small", 1e-3}, {"canvas", 1}, {"large", 1e7}, {"huge", 1e160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(-1, 1);
        std::size_t detours = 0;
        for (int round = 0; round < 2000; ++round) {
            SCOPED_TRACE(round);
            // A zigzag from (0, 0) to (1, 0) scaled so that its length is
            // 1.8 times the distance of its ends, then nudged by rounding.
            const int steps = 2 + round % 40;
            // Half the rise that makes a leg 1.8 / steps long. For 2 steps it is about 0.374, so
            // the peak is at 0.748, each leg is 0.9 and the sum 1.8. An odd count ends in a flat
            // leg and stays below the limit: 3 steps give 0.6 + 0.6 + 0.333.
            const double height = std::sqrt(std::pow(1.8 / steps, 2) - std::pow(1.0 / steps, 2)) / 2;
            std::vector<Point> points;
            for (int k = 0; k <= steps; ++k) {
                const double y = k % 2 == 0 || k == steps ? 0 : height * 2 * (k % 4 == 1 ? 1 : -1);
                // The nudge is multiplied by the scale too, so it is equally small relative to the
                // route at every scale.
                points.push_back({c.scale * k / steps, c.scale * (y + unit(random) * 1e-15)});
            }
            points.back().y = 0;
            detours += literal(points) ? 1 : 0;
            ASSERT_EQ(isDetour(points), literal(points));
        }
        // Both answers occur, so the limit itself was tested.
        EXPECT_GT(detours, 0u);
        EXPECT_LT(detours, 2000u);
    }
}

}  // namespace
}  // namespace quillory
