#include "routing/TrackAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory::routing {

namespace {

// Lines closer than this are one line.
constexpr double kSameLine = 0.5;
constexpr double kTiny = 1e-6;
// Tried spacings when a channel is too narrow: the full one, then less.
constexpr int kNarrowings = 6;

struct Piece {
    std::size_t route = 0;
    std::size_t index = 0;  // the segment from points[index] to points[index + 1]
    double line = 0;        // x of a vertical piece, y of a horizontal one
    double low = 0;         // extent along the line
    double high = 0;
    bool movable = false;
    int turnLow = 0;   // which way the route goes on at the low end: -1 towards lower lines, +1 higher, 0 none
    int turnHigh = 0;
};

double along(Point p, bool vertical) { return vertical ? p.y : p.x; }
double across(Point p, bool vertical) { return vertical ? p.x : p.y; }
double& acrossOf(Point& p, bool vertical) { return vertical ? p.x : p.y; }

int sign(double v) { return v > kTiny ? 1 : v < -kTiny ? -1 : 0; }

std::vector<Piece> collectPieces(const std::vector<TrackedRoute>& routes, bool vertical) {
    std::vector<Piece> pieces;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const auto& points = routes[r].points;
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const Point a = points[k];
            const Point b = points[k + 1];
            if (std::abs(across(a, vertical) - across(b, vertical)) > kTiny) continue;
            if (std::abs(along(a, vertical) - along(b, vertical)) < kTiny) continue;
            Piece piece;
            piece.route = r;
            piece.index = k;
            piece.line = across(a, vertical);
            const bool aLow = along(a, vertical) < along(b, vertical);
            piece.low = std::min(along(a, vertical), along(b, vertical));
            piece.high = std::max(along(a, vertical), along(b, vertical));
            piece.movable = !routes[r].pinned && k > 0 && k + 2 < points.size();
            const int turnAtA = k > 0 ? sign(across(points[k - 1], vertical) - piece.line) : 0;
            const int turnAtB = k + 2 < points.size() ? sign(across(points[k + 2], vertical) - piece.line) : 0;
            piece.turnLow = aLow ? turnAtA : turnAtB;
            piece.turnHigh = aLow ? turnAtB : turnAtA;
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// Crossings with `b` that `a` makes when it lies on the lower side of `b`.
int crossingsBelow(const Piece& a, const Piece& b) {
    int crossings = 0;
    // Where one piece ends inside the other's extent, its turn towards the
    // other crosses it.
    if (a.low > b.low + kTiny && a.turnLow > 0) ++crossings;
    if (b.low > a.low + kTiny && b.turnLow < 0) ++crossings;
    if (a.high < b.high - kTiny && a.turnHigh > 0) ++crossings;
    if (b.high < a.high - kTiny && b.turnHigh < 0) ++crossings;
    return crossings;
}

// The room across a piece's line that stays `margin` clear of every node box
// along its extent.
std::pair<double, double> corridor(const Piece& piece, bool vertical, const ObstacleGrid& obstacles, double margin,
                                   double reach, std::vector<std::size_t>& near) {
    double low = piece.line - reach;
    double high = piece.line + reach;
    const Box region = vertical ? Box{low, piece.low, high, piece.high} : Box{piece.low, low, piece.high, high};
    obstacles.query(region.inflated(margin), near);
    for (std::size_t i : near) {
        const Box box = obstacles.boxes()[i].inflated(margin);
        const double boxLow = vertical ? box.top : box.left;
        const double boxHigh = vertical ? box.bottom : box.right;
        if (boxHigh <= piece.low + kTiny || boxLow >= piece.high - kTiny) continue;
        const double nearSide = vertical ? box.left : box.top;
        const double farSide = vertical ? box.right : box.bottom;
        if (farSide <= piece.line + kTiny) {
            low = std::max(low, farSide);
        } else if (nearSide >= piece.line - kTiny) {
            high = std::min(high, nearSide);
        }
    }
    return {low, high};
}

void spreadCluster(std::vector<TrackedRoute>& routes, std::vector<Piece>& pieces, const std::vector<std::size_t>& cluster,
                   bool vertical, const ObstacleGrid& obstacles, double spacing, double margin,
                   std::vector<std::size_t>& near) {
    std::vector<std::size_t> movable;
    bool pinnedHere = false;
    for (std::size_t p : cluster) {
        if (pieces[p].movable)
            movable.push_back(p);
        else
            pinnedHere = true;
    }
    if (movable.empty() || (movable.size() == 1 && !pinnedHere)) return;
    const std::size_t m = movable.size();
    // Order across: each piece counts the others it should lie below.
    std::vector<int> wins(m, 0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 1; j < m; ++j) {
            const Piece& a = pieces[movable[i]];
            const Piece& b = pieces[movable[j]];
            const int preference = crossingsBelow(b, a) - crossingsBelow(a, b);
            if (preference > 0) ++wins[i];
            if (preference < 0) ++wins[j];
        }
    std::vector<std::size_t> order(m);
    for (std::size_t i = 0; i < m; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wins[a] > wins[b]; });

    const double line = pieces[cluster.front()].line;
    // Offsets in tracks from the line: a pinned piece keeps the line itself.
    std::vector<double> rank(m);
    const std::size_t pinnedRank = m / 2;
    for (std::size_t k = 0; k < m; ++k) {
        if (pinnedHere)
            rank[order[k]] = static_cast<double>(k < pinnedRank ? k : k + 1) - static_cast<double>(pinnedRank);
        else
            rank[order[k]] = static_cast<double>(k) - static_cast<double>(m - 1) / 2;
    }
    const double reach = (static_cast<double>(m) + 2) * spacing + margin;
    std::vector<std::pair<double, double>> room(m);
    for (std::size_t i = 0; i < m; ++i)
        room[i] = corridor(pieces[movable[i]], vertical, obstacles, margin, reach, near);

    double step = spacing;
    for (int attempt = 0; attempt < kNarrowings; ++attempt, step /= 2) {
        double lowShift = -std::numeric_limits<double>::infinity();
        double highShift = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < m; ++i) {
            const double at = line + rank[i] * step;
            lowShift = std::max(lowShift, room[i].first - at);
            highShift = std::min(highShift, room[i].second - at);
        }
        if (lowShift > highShift + kTiny) continue;
        const double shift = std::clamp(0.0, lowShift, highShift);
        for (std::size_t i = 0; i < m; ++i) {
            Piece& piece = pieces[movable[i]];
            const double to = line + rank[i] * step + shift;
            auto& points = routes[piece.route].points;
            acrossOf(points[piece.index], vertical) = to;
            acrossOf(points[piece.index + 1], vertical) = to;
            piece.line = to;
        }
        return;
    }
}

void spreadLines(std::vector<TrackedRoute>& routes, bool vertical, const ObstacleGrid& obstacles, double spacing,
                 double margin) {
    std::vector<Piece> pieces = collectPieces(routes, vertical);
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (pieces[a].line != pieces[b].line) return pieces[a].line < pieces[b].line;
        return pieces[a].low < pieces[b].low;
    });
    std::vector<std::size_t> near;
    std::vector<std::size_t> cluster;
    std::size_t first = 0;
    while (first < order.size()) {
        // One line: pieces within kSameLine of its first.
        std::size_t last = first;
        while (last < order.size() && pieces[order[last]].line - pieces[order[first]].line < kSameLine) ++last;
        std::vector<std::size_t> line(order.begin() + static_cast<std::ptrdiff_t>(first),
                                      order.begin() + static_cast<std::ptrdiff_t>(last));
        std::sort(line.begin(), line.end(), [&](std::size_t a, std::size_t b) { return pieces[a].low < pieces[b].low; });
        // Clusters of pieces whose extents overlap.
        std::size_t k = 0;
        while (k < line.size()) {
            cluster.assign({line[k]});
            double reachHigh = pieces[line[k]].high;
            std::size_t next = k + 1;
            while (next < line.size() && pieces[line[next]].low < reachHigh - kTiny) {
                cluster.push_back(line[next]);
                reachHigh = std::max(reachHigh, pieces[line[next]].high);
                ++next;
            }
            if (cluster.size() > 1) spreadCluster(routes, pieces, cluster, vertical, obstacles, spacing, margin, near);
            k = next;
        }
        first = last;
    }
}

}  // namespace

void assignTracks(std::vector<TrackedRoute>& routes, const ObstacleGrid& obstacles, double spacing, double margin) {
    spreadLines(routes, true, obstacles, spacing, margin);
    spreadLines(routes, false, obstacles, spacing, margin);
}

}  // namespace quillory::routing
