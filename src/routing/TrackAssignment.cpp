#include "routing/TrackAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory::routing {

namespace {

// Lines closer than this are one line.
constexpr double kSameLine = 0.5;
constexpr double kTiny = 1e-6;
// Moving pieces apart can bring them near others: a second round separates those.
constexpr int kRounds = 2;

struct Piece {
    std::size_t route = 0;
    std::size_t index = 0;  // the segment from points[index] to points[index + 1]
    double line = 0;        // x of a vertical piece, y of a horizontal one
    double low = 0;         // extent along the line
    double high = 0;
    bool movable = false;
    int turnLow = 0;  // which way the route goes on at the low end: -1 towards lower lines, +1 higher, 0 none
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

// Positions x[i] nearest to `desired` (weighted squares) with
// x[i + 1] - x[i] >= gap[i]: pool adjacent violators on desired[i] less the
// gaps before i.
std::vector<double> spaceApart(const std::vector<double>& desired, const std::vector<double>& weight,
                               const std::vector<double>& gap) {
    struct Block {
        double weight, sum;
        std::size_t count;
        double mean() const { return sum / weight; }
    };
    std::vector<double> offset(desired.size(), 0);
    for (std::size_t i = 1; i < desired.size(); ++i) offset[i] = offset[i - 1] + gap[i - 1];
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < desired.size(); ++i) {
        blocks.push_back({weight[i], weight[i] * (desired[i] - offset[i]), 1});
        while (blocks.size() >= 2 && blocks[blocks.size() - 2].mean() > blocks.back().mean()) {
            const Block top = blocks.back();
            blocks.pop_back();
            blocks.back().weight += top.weight;
            blocks.back().sum += top.sum;
            blocks.back().count += top.count;
        }
    }
    std::vector<double> x(desired.size());
    std::size_t i = 0;
    for (const Block& block : blocks)
        for (std::size_t k = 0; k < block.count; ++k, ++i) x[i] = block.mean() + offset[i];
    return x;
}

// Pinned pieces stay put: they pull this much harder than the movable ones.
constexpr double kPinnedWeight = 1e4;
// A channel too narrow for its tracks at full spacing closes them up, down
// to this gap, before any two of them come onto one line.
constexpr double kLeastTrackGap = 4;
// Halvings of the search for the widest gap below that, down to the gap
// below which two lines read as one.
constexpr int kGapSearchSteps = 6;
constexpr double kReadableGap = 3.25;

bool overlapAlong(const Piece& a, const Piece& b) { return std::min(a.high, b.high) - std::max(a.low, b.low) > kTiny; }

// For each piece of the ordered cluster, the pieces before it that it runs
// beside: a sweep along the channel, so that long channels of pieces one
// after another cost little.
std::vector<std::vector<std::size_t>> besideBefore(const std::vector<const Piece*>& ordered) {
    std::vector<std::size_t> byStart(ordered.size());
    for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(),
              [&](std::size_t a, std::size_t b) { return ordered[a]->low < ordered[b]->low; });
    std::vector<std::vector<std::size_t>> beside(ordered.size());
    std::vector<std::size_t> open;
    for (std::size_t i : byStart) {
        const double low = ordered[i]->low;
        std::erase_if(open, [&](std::size_t j) { return ordered[j]->high - low <= kTiny; });
        for (std::size_t j : open) beside[std::max(i, j)].push_back(std::min(i, j));
        open.push_back(i);
    }
    return beside;
}

// The lowest and highest line each piece of the ordered cluster can take
// inside its room, `gap` from every piece it runs beside, below those
// after it and above those before it; pinned pieces keep their line.
struct TrackBounds {
    std::vector<double> low;
    std::vector<double> high;
    bool fits = true;
};

TrackBounds trackBounds(const std::vector<const Piece*>& ordered, const std::vector<std::vector<std::size_t>>& beside,
                        const std::vector<std::pair<double, double>>& rooms, double gap) {
    const std::size_t n = ordered.size();
    TrackBounds bounds;
    bounds.low.resize(n);
    bounds.high.resize(n);
    for (std::size_t i = 0; i < n; ++i) bounds.high[i] = rooms[i].second;
    for (std::size_t i = 0; i < n; ++i) {
        bounds.low[i] = rooms[i].first;
        if (!ordered[i]->movable) continue;
        for (std::size_t j : beside[i]) bounds.low[i] = std::max(bounds.low[i], bounds.low[j] + gap);
    }
    for (std::size_t i = n; i-- > 0;) {
        if (ordered[i]->movable && bounds.low[i] > bounds.high[i] + kTiny) bounds.fits = false;
        for (std::size_t j : beside[i])
            if (ordered[j]->movable) bounds.high[j] = std::min(bounds.high[j], bounds.high[i] - gap);
    }
    return bounds;
}

void spreadCluster(std::vector<TrackedRoute>& routes, std::vector<Piece>& pieces, std::vector<std::size_t> cluster,
                   bool vertical, const ObstacleGrid& obstacles, double spacing, double margin,
                   std::vector<std::size_t>& near) {
    // Across the channel in the order of their lines; pieces on one line in
    // the order that crosses least (each counts the others it should lie below).
    std::sort(cluster.begin(), cluster.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].line < pieces[b].line; });
    for (std::size_t first = 0; first < cluster.size();) {
        std::size_t last = first + 1;
        while (last < cluster.size() && pieces[cluster[last]].line - pieces[cluster[first]].line < kSameLine) ++last;
        if (last - first > 1) {
            std::vector<int> wins(cluster.size(), 0);
            for (std::size_t i = first; i < last; ++i)
                for (std::size_t j = i + 1; j < last; ++j) {
                    const int preference = crossingsBelow(pieces[cluster[j]], pieces[cluster[i]]) -
                                           crossingsBelow(pieces[cluster[i]], pieces[cluster[j]]);
                    if (preference > 0) ++wins[i];
                    if (preference < 0) ++wins[j];
                }
            std::vector<std::pair<int, std::size_t>> ranked;
            for (std::size_t i = first; i < last; ++i) ranked.emplace_back(-wins[i], cluster[i]);
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = first; i < last; ++i) cluster[i] = ranked[i - first].second;
        }
        first = last;
    }
    const std::size_t n = cluster.size();
    std::vector<const Piece*> ordered;
    for (std::size_t p : cluster) ordered.push_back(&pieces[p]);
    const double reach = (static_cast<double>(n) + 2) * spacing + margin;
    std::vector<std::pair<double, double>> rooms(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Piece& piece = *ordered[i];
        if (!piece.movable) {
            rooms[i] = {piece.line, piece.line};
            continue;
        }
        rooms[i] = corridor(piece, vertical, obstacles, margin, reach, near);
        rooms[i] = {std::min(rooms[i].first, piece.line), std::max(rooms[i].second, piece.line)};
    }
    // Only pieces that run beside each other need tracks of their own: the
    // full spacing where the room allows, closer where it does not.
    std::vector<std::vector<std::size_t>> beside = besideBefore(ordered);
    const auto fitGap = [&](TrackBounds& bounds) {
        double gap = spacing;
        bounds = trackBounds(ordered, beside, rooms, gap);
        for (const double closer : {spacing * 0.75, spacing * 0.625, kLeastTrackGap}) {
            if (bounds.fits) break;
            if (closer >= gap) continue;
            gap = closer;
            bounds = trackBounds(ordered, beside, rooms, gap);
        }
        return gap;
    };
    TrackBounds bounds;
    double gap = fitGap(bounds);
    if (!bounds.fits) {
        // Even closed up the order that crosses least does not fit: the
        // pieces that must stay lowest go first instead, which fits
        // whenever any order does.
        std::vector<std::size_t> byRoom(n);
        for (std::size_t i = 0; i < n; ++i) byRoom[i] = i;
        std::stable_sort(byRoom.begin(), byRoom.end(), [&](std::size_t a, std::size_t b) {
            return std::pair{rooms[a].second, rooms[a].first} < std::pair{rooms[b].second, rooms[b].first};
        });
        std::vector<std::size_t> reorderedCluster;
        std::vector<const Piece*> reordered;
        std::vector<std::pair<double, double>> reorderedRooms;
        for (std::size_t i : byRoom) {
            reorderedCluster.push_back(cluster[i]);
            reordered.push_back(ordered[i]);
            reorderedRooms.push_back(rooms[i]);
        }
        std::vector<std::vector<std::size_t>> reorderedBeside = besideBefore(reordered);
        const auto exchange = [&] {
            std::swap(cluster, reorderedCluster);
            std::swap(ordered, reordered);
            std::swap(rooms, reorderedRooms);
            std::swap(beside, reorderedBeside);
        };
        exchange();
        TrackBounds tried;
        double triedGap = fitGap(tried);
        if (!tried.fits) {
            // Too narrow even for the least gap: the widest gap that fits,
            // so that the tracks share the room evenly instead of piling
            // up at its edge, as long as they still read as lines apart.
            double fitting = 0;
            for (double tight = kReadableGap, loose = kLeastTrackGap, step = 0; step < kGapSearchSteps; ++step) {
                const double middle = (tight + loose) / 2;
                TrackBounds trial = trackBounds(ordered, beside, rooms, middle);
                if (trial.fits) {
                    tight = fitting = middle;
                    tried = std::move(trial);
                } else {
                    loose = middle;
                }
            }
            if (fitting > 0) triedGap = fitting;
        }
        if (tried.fits) {
            bounds = std::move(tried);
            gap = triedGap;
        } else {
            exchange();
        }
    }
    std::vector<double> desired;
    std::vector<double> weight;
    std::vector<double> gaps;
    for (std::size_t i = 0; i < n; ++i) {
        desired.push_back(ordered[i]->line);
        weight.push_back(ordered[i]->movable ? 1 : kPinnedWeight);
        if (i + 1 < n) gaps.push_back(overlapAlong(*ordered[i], *ordered[i + 1]) ? gap : 0);
    }
    const std::vector<double> at = spaceApart(desired, weight, gaps);
    // Placed in order, each as near its place as the pieces already placed
    // beside it and those still to come leave room for.
    std::vector<double> to(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Piece& piece = *ordered[i];
        if (!piece.movable) {
            to[i] = piece.line;
            continue;
        }
        double low = rooms[i].first;
        for (std::size_t j : beside[i]) low = std::max(low, to[j] + gap);
        to[i] = low > bounds.high[i] ? std::min(low, rooms[i].second) : std::clamp(at[i], low, bounds.high[i]);
    }
    for (std::size_t i = 0; i < cluster.size(); ++i) {
        Piece& piece = pieces[cluster[i]];
        if (!piece.movable || std::abs(to[i] - piece.line) < kTiny) continue;
        auto& points = routes[piece.route].points;
        acrossOf(points[piece.index], vertical) = to[i];
        acrossOf(points[piece.index + 1], vertical) = to[i];
        piece.line = to[i];
    }
}

void spreadLines(std::vector<TrackedRoute>& routes, bool vertical, const ObstacleGrid& obstacles, double spacing,
                 double margin) {
    std::vector<Piece> pieces = collectPieces(routes, vertical);
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].line < pieces[b].line; });
    // Pieces no further apart than a track's spacing whose extents overlap, joined,
    // so that tracks already spaced stay spaced when a neighbour moves in.
    std::vector<std::size_t> parent(pieces.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto root = [&](std::size_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Piece& a = pieces[order[i]];
        for (std::size_t j = i + 1; j < order.size() && pieces[order[j]].line - a.line < spacing + kTiny; ++j) {
            const Piece& b = pieces[order[j]];
            if (a.route == b.route || (!a.movable && !b.movable)) continue;
            if (std::min(a.high, b.high) - std::max(a.low, b.low) <= kTiny) continue;
            parent[root(order[i])] = root(order[j]);
        }
    }
    std::vector<std::vector<std::size_t>> clusters(pieces.size());
    for (std::size_t i : order) clusters[root(i)].push_back(i);
    std::vector<std::size_t> near;
    for (auto& cluster : clusters) {
        if (cluster.size() < 2) continue;
        if (std::none_of(cluster.begin(), cluster.end(), [&](std::size_t p) { return pieces[p].movable; })) continue;
        spreadCluster(routes, pieces, cluster, vertical, obstacles, spacing, margin, near);
    }
}

}  // namespace

void assignTracks(std::vector<TrackedRoute>& routes, const ObstacleGrid& obstacles, double spacing, double margin) {
    for (int round = 0; round < kRounds; ++round) {
        spreadLines(routes, true, obstacles, spacing, margin);
        spreadLines(routes, false, obstacles, spacing, margin);
    }
}

}  // namespace quillory::routing
