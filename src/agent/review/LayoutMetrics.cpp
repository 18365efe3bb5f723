#include "agent/review/LayoutMetrics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "agent/review/ConnectorPieces.h"
#include "agent/review/GeometryPredicates.h"
#include "agent/review/SpatialGrid.h"

namespace quillory {

namespace {

using detail::ConnectorPieces;
using detail::GridBox;
using detail::PieceAxis;
using detail::RoughBox;
using detail::roughBox;
using detail::roughOverlap;
using detail::SpatialGrid;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Without branches: the searches for neighbours test millions of boxes,
// and whether they meet is hard to guess.
bool closedOverlap(const GridBox& a, const GridBox& b) {
    return (a.minX <= b.maxX) & (b.minX <= a.maxX) & (a.minY <= b.maxY) & (b.minY <= a.maxY);
}

// Runs `work(worker)` on `workers` threads, the calling one included.
template <typename Work>
void onWorkers(unsigned workers, Work work) {
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work, w);
    work(0U);
    for (auto& thread : threads) thread.join();
}

// Below this many connector points the pair tests take a few milliseconds
// and threads would cost more than they save.
constexpr std::size_t kPointsPerWorker = 100000;
constexpr unsigned kMaxWorkers = 8;
constexpr std::size_t kCacheLine = 64;

// Area covered by at least one node box, overlaps counted once: strips
// between neighbouring x values, vertical extents merged within each.
double coveredArea(const std::vector<NodePtr>& nodes) {
    std::vector<double> xs;
    xs.reserve(nodes.size() * 2);
    for (const auto& node : nodes) {
        xs.push_back(node->position.x);
        xs.push_back(node->position.x + node->size.width);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0;
    std::vector<std::pair<double, double>> extents;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        const double stripLeft = xs[k];
        const double stripRight = xs[k + 1];
        extents.clear();
        for (const auto& node : nodes) {
            if (node->position.x < stripRight && node->position.x + node->size.width > stripLeft) {
                extents.emplace_back(node->position.y, node->position.y + node->size.height);
            }
        }
        if (extents.empty()) continue;
        std::sort(extents.begin(), extents.end());
        double merged = 0;
        double start = extents.front().first;
        double end = extents.front().second;
        for (std::size_t i = 1; i < extents.size(); ++i) {
            if (extents[i].first <= end) {
                end = std::max(end, extents[i].second);
            } else {
                merged += end - start;
                start = extents[i].first;
                end = extents[i].second;
            }
        }
        merged += end - start;
        area += (stripRight - stripLeft) * merged;
    }
    return area;
}

class IdList {
public:
    explicit IdList(std::vector<std::string>& list) : list_(list) {}
    void add(const std::string& id) {
        if (listed_.insert(id).second) list_.push_back(id);
    }

private:
    std::vector<std::string>& list_;
    std::unordered_set<std::string> listed_;
};

bool isEndNode(const DiagramEdge& edge, const std::string& nodeId) {
    return (edge.sourceNodeId && *edge.sourceNodeId == nodeId) || (edge.targetNodeId && *edge.targetNodeId == nodeId);
}

}  // namespace

double roundWholeHalfUp(double value) {
    if (!std::isfinite(value)) return value;
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

double round2(double value) { return roundWholeHalfUp(value * 100) / 100; }

ConnectorPairMetrics computeConnectorPairMetrics(const RenderedGeometry& geometry, unsigned workers) {
    ConnectorPairMetrics result;
    const auto& edges = geometry.edges;
    if (workers == 0) {
        std::size_t points = 0;
        for (const auto& edge : edges) points += edge.points.size();
        workers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
        workers = static_cast<unsigned>(std::min<std::size_t>(workers, 1 + points / kPointsPerWorker));
    }
    const ConnectorPieces pieces(edges);
    auto boxOf = [&](std::uint32_t piece) -> const GridBox& { return pieces.box(piece); };
    const SpatialGrid grid(pieces.size(), boxOf);
    // What the search for neighbours reads of a piece in a cell, side by
    // side: a box in floats that holds the piece's box, its strip, and the
    // piece.
    struct CellEntry {
        RoughBox box;
        detail::PieceStrip strip;
        detail::ConnectorPiece piece;
        std::uint32_t index = 0;
    };
    auto entryOf = [&](std::uint32_t piece) {
        return CellEntry{roughBox(pieces.box(piece)), pieces.strip(piece), pieces.pieces()[piece], piece};
    };
    // A pair of pieces shares every cell of their boxes' overlap; it is
    // taken only in the one holding the overlap's lower corner, which, cells
    // being monotone, has the later of both first columns and rows. So each
    // cell keeps its entries in four groups by whether their boxes start in
    // its column and in its row, in the order [column only, both, row only,
    // neither]: a search reads only the groups that can hold pairs taken
    // there (all of them in its own first cell, those starting in the
    // column or the row along its first row or column, those starting in
    // the cell elsewhere), and meets each pair once. Within a group, later
    // connectors come first, so the search stops at the first entry of a
    // connector it has already measured.
    constexpr std::size_t kGroups = 4;
    std::vector<CellEntry> pieceEntries;
    pieceEntries.reserve(pieces.size());
    // Per piece, the column and row of its first cell.
    std::vector<std::array<std::uint32_t, 2>> firstCell;
    firstCell.reserve(pieces.size());
    for (std::uint32_t piece = 0; piece < pieces.size(); ++piece) {
        pieceEntries.push_back(entryOf(piece));
        firstCell.push_back({static_cast<std::uint32_t>(grid.cellX(pieces.box(piece).minX)),
                             static_cast<std::uint32_t>(grid.cellY(pieces.box(piece).minY))});
    }
    std::vector<CellEntry> cellEntries;
    std::vector<std::size_t> groupStart;
    groupStart.reserve(grid.cellCount() * kGroups + 1);
    std::vector<std::uint8_t> groupOf;
    for (std::size_t cell = 0; cell < grid.cellCount(); ++cell) {
        const std::size_t cx = cell % grid.columns();
        const std::size_t cy = cell / grid.columns();
        const auto items = grid.items(cell);
        // Counted first, then placed, later connectors first.
        std::array<std::size_t, kGroups> next{};
        groupOf.clear();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const bool column = firstCell[*it][0] == cx;
            const bool row = firstCell[*it][1] == cy;
            const std::uint8_t group = column ? (row ? 1 : 0) : (row ? 2 : 3);
            groupOf.push_back(group);
            ++next[group];
        }
        std::size_t at = cellEntries.size();
        for (std::size_t group = 0; group < kGroups; ++group) {
            groupStart.push_back(at);
            at += std::exchange(next[group], at);
        }
        cellEntries.resize(at);
        std::size_t k = 0;
        for (auto it = items.rbegin(); it != items.rend(); ++it, ++k)
            cellEntries[next[groupOf[k]]++] = pieceEntries[*it];
    }
    groupStart.push_back(cellEntries.size());
    std::vector<CellEntry> oversizedEntries;
    for (const std::uint32_t piece : grid.oversizedItems()) oversizedEntries.push_back(entryOf(piece));

    // Each connector meets the later connectors' pieces near its own, piece
    // by piece. Boxes widened by the distance (and a margin far above
    // rounding error) hold every point near a piece, and pieces that
    // properly cross share a point of their boxes, so both measurements
    // look at the same pairs of pieces. Workers take connectors in turn.
    //
    // Crossings: a pair of connectors counts once, at the first pair of
    // their pieces found to cross.
    //
    // Connectors running along each other: the points of the earlier
    // connector near each later connector's pieces, gathered as index
    // ranges so that each point counts once per connector.
    //
    // Runs that cross each other are by far the most common neighbours in
    // a busy drawing, yet each such pair adds only the few points of one
    // run that lie within reach of the other's line. So they are counted
    // only for the pairs of connectors that the other pieces bring close
    // enough to the limit for those points to matter.
    {
        const double reach = kAlongDistance * (1 + 1e-9) + 1e-9 * (1 + pieces.largestMagnitude());
        std::vector<std::uint32_t> firstPiece(edges.size() + 1, 0);
        for (std::uint32_t piece = 0; piece < pieces.size(); ++piece) ++firstPiece[pieces.connector(piece) + 1];
        for (std::size_t i = 0; i < edges.size(); ++i) firstPiece[i + 1] += firstPiece[i];
        auto axisOf = [&](std::uint32_t piece) { return pieces.pieces()[piece].axis; };
        // Per connector: its horizontal and vertical runs, and the most
        // points of one of them within reach of a line across it.
        struct RunCounts {
            std::size_t horizontal = 0;
            std::size_t vertical = 0;
            std::size_t crowdedHorizontal = 0;
            std::size_t crowdedVertical = 0;
        };
        std::vector<RunCounts> runCounts(edges.size());
        std::size_t mostHorizontal = 0;
        std::size_t mostVertical = 0;
        for (std::uint32_t piece = 0; piece < pieces.size(); ++piece) {
            RunCounts& counts = runCounts[pieces.connector(piece)];
            if (axisOf(piece) == PieceAxis::Horizontal) {
                ++counts.horizontal;
                counts.crowdedHorizontal =
                    std::max<std::size_t>(counts.crowdedHorizontal, pieces.mostPointsWithin(piece, 2 * reach));
            } else if (axisOf(piece) == PieceAxis::Vertical) {
                ++counts.vertical;
                counts.crowdedVertical =
                    std::max<std::size_t>(counts.crowdedVertical, pieces.mostPointsWithin(piece, 2 * reach));
            }
        }
        for (const RunCounts& counts : runCounts) {
            mostHorizontal = std::max(mostHorizontal, counts.horizontal);
            mostVertical = std::max(mostVertical, counts.vertical);
        }
        // At most this many of i's points lie near j through runs across.
        auto acrossBound = [&](std::size_t i, std::size_t horizontalOfJ, std::size_t verticalOfJ) {
            return runCounts[i].horizontal * verticalOfJ * runCounts[i].crowdedHorizontal +
                   runCounts[i].vertical * horizontalOfJ * runCounts[i].crowdedVertical;
        };
        auto across = [](PieceAxis from, PieceAxis to) {
            return from != PieceAxis::Chain && to != PieceAxis::Chain && from != to;
        };

        std::vector<std::vector<std::array<std::size_t, 2>>> found(workers);
        std::vector<std::int64_t> crossings(workers, 0);
        std::atomic<std::size_t> nextConnectors{0};
        constexpr std::size_t kConnectorsPerTurn = 16;
        onWorkers(workers, [&](unsigned worker) {
            struct NearRange {
                std::uint32_t connector;
                std::uint32_t low;
                std::uint32_t high;
                bool operator<(const NearRange& o) const {
                    return connector != o.connector ? connector < o.connector : low < o.low;
                }
            };
            std::vector<NearRange> ranges;
            std::vector<NearRange> withAcross;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> near;
            // Pairs of pieces, one of i and one of a later connector, whose
            // points may lie near each other; each connector's are linked
            // from the last one met back to the first.
            constexpr std::uint32_t kNoPair = std::numeric_limits<std::uint32_t>::max();
            struct CandidatePair {
                std::uint32_t from;
                std::uint32_t to;
                std::uint32_t previous;
            };
            std::vector<CandidatePair> candidatePairs;
            // Per later connector j: how many of i's tested points lie in
            // pieces whose widened boxes meet one of j's, and the last pair
            // of such pieces.
            struct Reach {
                std::size_t owner = std::numeric_limits<std::size_t>::max();
                std::uint32_t points = 0;
                std::uint32_t nextPoint = 0;
                std::uint32_t lastPair = kNoPair;
                bool mayRunAlong = false;
            };
            std::vector<Reach> reachOf(edges.size());
            // Per later connector: the last connector found to cross it.
            std::vector<std::size_t> crossedBy(edges.size(), std::numeric_limits<std::size_t>::max());
            std::vector<std::uint32_t> reached;
            // Per point of i: the last pair of connectors that counted it.
            std::vector<std::uint32_t> markedFor;
            std::uint32_t mark = 0;
            // The pieces to test for a crossing, with boxes that hold
            // theirs.
            std::vector<std::pair<const CellEntry*, GridBox>> crossTests;
            std::vector<const CellEntry*> met;
            // Counted here and handed over at the end: the workers' totals
            // share a cache line.
            std::int64_t crossingsFound = 0;
            auto widened = [&](std::uint32_t piece) {
                const GridBox& b = boxOf(piece);
                return GridBox{b.minX - reach, b.minY - reach, b.maxX + reach, b.maxY + reach};
            };
            // The groups of entries, first and end, that the search for a
            // piece's neighbours reads in each cell its widened box covers.
            // They are worked out, and their first entries asked for, one
            // piece ahead: each lies somewhere else in memory.
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            std::vector<std::pair<std::size_t, std::size_t>> nextSpans;
            auto planSearch = [&](std::uint32_t piece, std::vector<std::pair<std::size_t, std::size_t>>& into) {
                into.clear();
                const GridBox wide = widened(piece);
                const std::size_t fromColumn = grid.cellX(wide.minX);
                const std::size_t fromRow = grid.cellY(wide.minY);
                const std::size_t lastColumn = grid.cellX(wide.maxX);
                const std::size_t lastRow = grid.cellY(wide.maxY);
                for (std::size_t cy = fromRow; cy <= lastRow; ++cy) {
                    for (std::size_t cx = fromColumn; cx <= lastColumn; ++cx) {
                        const std::size_t cell = grid.cellIndex(cx, cy);
                        const std::size_t firstGroup = cell * kGroups + (cy == fromRow ? 0 : 1);
                        const std::size_t endGroup = cell * kGroups + (cx == fromColumn ? (cy == fromRow ? 4 : 3) : 2);
                        into.emplace_back(firstGroup, endGroup);
                        __builtin_prefetch(cellEntries.data() + groupStart[firstGroup]);
                    }
                }
            };
            auto addNear = [&](std::uint32_t from, std::uint32_t to, std::uint32_t lowest, std::uint32_t highest,
                               std::vector<NearRange>& into) {
                near.clear();
                pieces.nearPoints(from, to, lowest, highest, reach, near);
                for (const auto& [low, high] : near) into.push_back({pieces.connector(to), low, high});
            };
            // Points in sorted ranges [begin, end) of one connector, each once.
            auto unionSize = [](auto begin, auto end) {
                std::size_t count = 0;
                std::uint32_t low = begin->low;
                std::uint32_t high = begin->high;
                for (auto it = begin + 1; it != end; ++it) {
                    if (it->low <= high + 1) {
                        high = std::max(high, it->high);
                    } else {
                        count += high - low + 1;
                        low = it->low;
                        high = it->high;
                    }
                }
                return count + (high - low + 1);
            };
            for (;;) {
                const std::size_t begin = nextConnectors.fetch_add(kConnectorsPerTurn);
                if (begin >= edges.size()) break;
                for (std::size_t i = begin; i < std::min(edges.size(), begin + kConnectorsPerTurn); ++i) {
                    const auto& points = edges[i].points;
                    // Fewer than 3 points left without both ends' two points
                    // cannot run along anything.
                    const bool measuresNear = points.size() >= 7;
                    const auto lowest = static_cast<std::uint32_t>(2);
                    const auto highest = static_cast<std::uint32_t>(measuresNear ? points.size() - 3 : 0);
                    const std::size_t tested = measuresNear ? points.size() - 4 : 0;
                    // Whether runs across alone could make some pair: then
                    // they are counted at once, like every other piece.
                    const bool acrossFirst =
                        measuresNear && runsAlong(acrossBound(i, mostHorizontal, mostVertical), tested);
                    ranges.clear();
                    candidatePairs.clear();
                    reached.clear();
                    if (firstPiece[i] < firstPiece[i + 1]) planSearch(firstPiece[i], nextSpans);
                    for (std::uint32_t from = firstPiece[i]; from < firstPiece[i + 1]; ++from) {
                        const GridBox wide = widened(from);
                        const RoughBox roughWide = roughBox(wide);
                        const GridBox& fromBox = boxOf(from);
                        const detail::ConnectorPiece& fromPiece = pieces.pieces()[from];
                        const detail::PieceShape& fromShape = pieces.shape(from);
                        const detail::PieceStrip& fromStrip = fromShape.strip;
                        auto visit = [&](const CellEntry& to) {
                            const std::size_t j = to.piece.connector;
                            // The rough box holds the piece's box. Pieces
                            // that the strips keep apart by more than the
                            // reach neither cross nor have points near each
                            // other.
                            const GridBox toBox{to.box.minX, to.box.minY, to.box.maxX, to.box.maxY};
                            if (pieces.beyondStrip(fromStrip, toBox, reach) ||
                                pieces.beyondStrip(to.strip, fromBox, reach)) {
                                return;
                            }
                            // Runs along one axis never cross each other.
                            const bool parallelRuns =
                                fromPiece.axis != PieceAxis::Chain && fromPiece.axis == to.piece.axis;
                            if (crossedBy[j] != i && !parallelRuns && closedOverlap(fromBox, toBox) &&
                                !pieces.beyondStrip(fromStrip, toBox) && !pieces.beyondStrip(to.strip, fromBox)) {
                                // A chain's points are asked for now and
                                // tested below; a run is read only at its
                                // ends and by binary search.
                                if (to.piece.axis == PieceAxis::Chain) {
                                    const char* at = reinterpret_cast<const char*>(pieces.pointsOf(to.piece));
                                    const char* end = at + (to.piece.last - to.piece.first + 1) * sizeof(Point);
                                    for (; at < end; at += kCacheLine) __builtin_prefetch(at);
                                    __builtin_prefetch(end - 1);
                                }
                                crossTests.push_back({&to, toBox});
                            }
                            // Runs across each other are counted apart.
                            if (!measuresNear || (!acrossFirst && across(fromPiece.axis, to.piece.axis))) return;
                            Reach& entry = reachOf[j];
                            if (entry.owner != i) {
                                entry = {i, 0, 0, kNoPair, false};
                                reached.push_back(static_cast<std::uint32_t>(j));
                            }
                            candidatePairs.push_back({from, to.index, entry.lastPair});
                            entry.lastPair = static_cast<std::uint32_t>(candidatePairs.size() - 1);
                            // Pieces come in point order, so the points
                            // counted so far are those before `nextPoint`.
                            const std::uint32_t start = std::max({fromPiece.first, lowest, entry.nextPoint});
                            const std::uint32_t end = std::min(fromPiece.last, highest);
                            if (start <= end) {
                                entry.points += end - start + 1;
                                entry.nextPoint = end + 1;
                            }
                        };
                        // The rough boxes hold the exact ones, so every piece
                        // near this one is met; the few others that slip in
                        // are settled by the exact tests that follow.
                        std::swap(spans, nextSpans);
                        if (from + 1 < firstPiece[i + 1]) planSearch(from + 1, nextSpans);
                        // Room for every entry of the groups, so that each
                        // one is written in turn and kept only if its box
                        // meets: whether boxes meet is hard to guess.
                        std::size_t most = oversizedEntries.size();
                        for (const auto& [firstGroup, endGroup] : spans) {
                            most += groupStart[endGroup] - groupStart[firstGroup];
                        }
                        if (met.size() < most) met.resize(most);
                        std::size_t count = 0;
                        for (const auto& [firstGroup, endGroup] : spans) {
                            for (std::size_t g = firstGroup; g < endGroup; ++g) {
                                const std::size_t end = groupStart[g + 1];
                                for (std::size_t k = groupStart[g]; k < end && cellEntries[k].piece.connector > i;
                                     ++k) {
                                    met[count] = &cellEntries[k];
                                    count += static_cast<std::size_t>(roughOverlap(roughWide, cellEntries[k].box));
                                }
                            }
                        }
                        for (const CellEntry& to : oversizedEntries) {
                            met[count] = &to;
                            count +=
                                static_cast<std::size_t>((to.piece.connector > i) & roughOverlap(roughWide, to.box));
                        }
                        for (std::size_t k = 0; k < count; ++k) visit(*met[k]);
                        // The crossing tests wait until the points of all the
                        // pieces met have been asked for: they lie all over
                        // memory, and read one piece at a time each would
                        // stall.
                        for (const auto& [to, toBox] : crossTests) {
                            const std::size_t j = to->piece.connector;
                            if (crossedBy[j] != i &&
                                pieces.properlyCross(fromPiece, fromShape, to->piece, {toBox, to->strip})) {
                                crossedBy[j] = i;
                                ++crossingsFound;
                            }
                        }
                        crossTests.clear();
                    }
                    if (!measuresNear) continue;
                    // Only the points of i's pieces that come within reach
                    // of j's can be near j. Most pairs in a tangled drawing
                    // just cross, with far too few such points to decide
                    // anything, and need no point tests at all.
                    for (const std::uint32_t j : reached) {
                        std::size_t most = reachOf[j].points;
                        if (!acrossFirst) most += acrossBound(i, runCounts[j].horizontal, runCounts[j].vertical);
                        reachOf[j].mayRunAlong = runsAlong(most, tested);
                    }
                    // Of the pairs left, only the points within reach of the
                    // boxes and strips of j's pieces can be near j: fans of
                    // curves or lines that leave one place together and then
                    // part have many pieces close by, yet few points near
                    // each other. The runs of step connectors are settled by
                    // binary search; counting their points one by one would
                    // cost more than it saves.
                    auto addNearOfPairs = [&](std::uint32_t j) {
                        for (std::uint32_t pair = reachOf[j].lastPair; pair != kNoPair;
                             pair = candidatePairs[pair].previous) {
                            pieces.prefetchPoints(candidatePairs[pair].to);
                        }
                        for (std::uint32_t pair = reachOf[j].lastPair; pair != kNoPair;
                             pair = candidatePairs[pair].previous) {
                            addNear(candidatePairs[pair].from, candidatePairs[pair].to, lowest, highest, ranges);
                        }
                    };
                    // The pieces of j met here lie all over memory: all of
                    // them are asked for before the first is read.
                    for (const std::uint32_t j : reached) {
                        if (!reachOf[j].mayRunAlong) continue;
                        for (std::uint32_t pair = reachOf[j].lastPair; pair != kNoPair;
                             pair = candidatePairs[pair].previous) {
                            pieces.prefetch(candidatePairs[pair].to);
                        }
                    }
                    if (runCounts[i].horizontal > 0 || runCounts[i].vertical > 0) {
                        for (const std::uint32_t j : reached) {
                            if (reachOf[j].mayRunAlong) addNearOfPairs(j);
                        }
                    } else {
                        markedFor.assign(points.size(), 0);
                        mark = 0;
                        for (const std::uint32_t j : reached) {
                            if (!reachOf[j].mayRunAlong) continue;
                            ++mark;
                            std::size_t inReach = 0;
                            for (std::uint32_t pair = reachOf[j].lastPair; pair != kNoPair;
                                 pair = candidatePairs[pair].previous) {
                                const GridBox wide = widened(candidatePairs[pair].to);
                                const detail::PieceStrip& strip = pieces.strip(candidatePairs[pair].to);
                                const detail::ConnectorPiece& piece = pieces.pieces()[candidatePairs[pair].from];
                                for (std::uint32_t k = std::max(piece.first, lowest);
                                     k <= std::min(piece.last, highest); ++k) {
                                    const Point p = points[k];
                                    if (wide.minX <= p.x && p.x <= wide.maxX && wide.minY <= p.y && p.y <= wide.maxY &&
                                        markedFor[k] != mark &&
                                        !pieces.beyondStrip(strip, {p.x, p.y, p.x, p.y}, reach)) {
                                        markedFor[k] = mark;
                                        ++inReach;
                                    }
                                }
                            }
                            // Without runs of its own, i has no points near
                            // j through runs across.
                            if (runsAlong(inReach, tested)) addNearOfPairs(j);
                        }
                    }
                    std::sort(ranges.begin(), ranges.end());
                    for (auto r = ranges.begin(); r != ranges.end();) {
                        const std::uint32_t j = r->connector;
                        const auto groupEnd =
                            std::find_if(r, ranges.end(), [j](const NearRange& n) { return n.connector != j; });
                        std::size_t count = unionSize(r, groupEnd);
                        if (!acrossFirst && !runsAlong(count, tested) &&
                            runsAlong(count + acrossBound(i, runCounts[j].horizontal, runCounts[j].vertical), tested)) {
                            // Close to the limit: add the runs across.
                            withAcross.assign(r, groupEnd);
                            for (std::uint32_t from = firstPiece[i]; from < firstPiece[i + 1]; ++from) {
                                if (axisOf(from) == PieceAxis::Chain) continue;
                                const GridBox wide = widened(from);
                                for (std::uint32_t to = firstPiece[j]; to < firstPiece[j + 1]; ++to) {
                                    if (axisOf(to) != PieceAxis::Chain && axisOf(to) != axisOf(from) &&
                                        closedOverlap(wide, boxOf(to))) {
                                        addNear(from, to, lowest, highest, withAcross);
                                    }
                                }
                            }
                            std::sort(withAcross.begin(), withAcross.end());
                            count = unionSize(withAcross.begin(), withAcross.end());
                        }
                        if (runsAlong(count, tested)) found[worker].push_back({i, j});
                        r = groupEnd;
                    }
                }
            }
            crossings[worker] = crossingsFound;
        });
        for (const std::int64_t count : crossings) result.crossings += count;
        for (auto& pairs : found) {
            result.overlappingEdgePairs.insert(result.overlappingEdgePairs.end(), pairs.begin(), pairs.end());
        }
        std::sort(result.overlappingEdgePairs.begin(), result.overlappingEdgePairs.end());
    }
    return result;
}

LayoutMetrics computeLayoutMetrics(const Document& document, const RenderedGeometry& geometry) {
    LayoutMetrics m;
    const auto& nodes = document.nodes;
    const auto& docEdges = document.edges;
    m.nodeCount = static_cast<std::int64_t>(nodes.size());
    m.edgeCount = static_cast<std::int64_t>(docEdges.size());
    m.groupCount = static_cast<std::int64_t>(document.groups.size());

    std::unordered_map<std::string_view, std::size_t> nodeIndex;
    nodeIndex.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) nodeIndex.emplace(nodes[i]->id, i);
    auto findNode = [&](const std::optional<std::string>& id) -> const std::size_t* {
        if (!id) return nullptr;
        const auto it = nodeIndex.find(*id);
        return it == nodeIndex.end() ? nullptr : &it->second;
    };
    std::unordered_map<std::string_view, const DiagramEdge*> edgeIndex;
    edgeIndex.reserve(docEdges.size());
    for (const auto& edge : docEdges) edgeIndex.emplace(edge->id, edge.get());
    auto findEdge = [&](const std::string& id) -> const DiagramEdge* {
        const auto it = edgeIndex.find(id);
        return it == edgeIndex.end() ? nullptr : it->second;
    };

    // Bounding box and covered share.
    if (!nodes.empty()) {
        double left = nodes.front()->position.x;
        double top = nodes.front()->position.y;
        double right = left + nodes.front()->size.width;
        double bottom = top + nodes.front()->size.height;
        for (const auto& node : nodes) {
            left = std::min(left, node->position.x);
            top = std::min(top, node->position.y);
            right = std::max(right, node->position.x + node->size.width);
            bottom = std::max(bottom, node->position.y + node->size.height);
        }
        m.boundingBox = {round2(left), round2(top), round2(right - left), round2(bottom - top)};
    }
    const double boxArea = m.boundingBox.width * m.boundingBox.height;
    const double share = boxArea == 0 ? 0 : coveredArea(nodes) / boxArea;
    m.canvasUtilization = round2(share);
    m.emptyAreaRatio = round2(1 - share);

    // Overlapping node pairs.
    double overlapSum = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& a = *nodes[i];
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            const auto& b = *nodes[j];
            const double width = std::min(a.position.x + a.size.width, b.position.x + b.size.width) -
                                 std::max(a.position.x, b.position.x);
            const double height = std::min(a.position.y + a.size.height, b.position.y + b.size.height) -
                                  std::max(a.position.y, b.position.y);
            if (width > 0 && height > 0) {
                const double area = round2(width * height);
                m.overlappingNodes.push_back({{a.id, b.id}, area});
                overlapSum += area;
            }
        }
    }
    m.totalOverlapArea = round2(overlapSum);

    // Straight edges, degrees and components.
    auto endPoint = [&](const std::optional<std::string>& nodeId, const std::optional<Point>& point) {
        if (const std::size_t* index = findNode(nodeId)) {
            const auto& node = *nodes[*index];
            return Point{node.position.x + node.size.width / 2, node.position.y + node.size.height / 2};
        }
        return point.value_or(Point{});
    };
    std::vector<std::size_t> degree(nodes.size(), 0);
    std::vector<std::size_t> parent(nodes.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    double lengthSum = 0;
    std::optional<std::pair<const DiagramEdge*, double>> longest;
    for (const auto& edgePtr : docEdges) {
        const DiagramEdge& edge = *edgePtr;
        const double length =
            pointDistance(endPoint(edge.sourceNodeId, edge.sourcePoint), endPoint(edge.targetNodeId, edge.targetPoint));
        lengthSum += length;
        if (!longest || length > longest->second) longest = {&edge, length};
        const std::size_t* source = findNode(edge.sourceNodeId);
        const std::size_t* target = findNode(edge.targetNodeId);
        if (source) ++degree[*source];
        if (target) ++degree[*target];
        if (source && target) parent[root(*source)] = root(*target);
    }
    if (!docEdges.empty()) m.averageEdgeLength = round2(lengthSum / static_cast<double>(docEdges.size()));
    if (longest) m.longestEdge = LongestEdge{longest->first->id, round2(longest->second)};
    std::size_t degreeSum = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        degreeSum += degree[i];
        if (degree[i] == 0) m.isolatedNodeIds.push_back(nodes[i]->id);
        if (root(i) == i) ++m.disconnectedComponents;
    }
    if (!nodes.empty())
        m.averageNodeDegree = round2(static_cast<double>(degreeSum) / static_cast<double>(nodes.size()));

    // Crowded labels: against unrelated nodes, then against each other.
    {
        IdList crowded(m.crowdedEdgeLabelIds);
        for (const auto& drawn : geometry.edges) {
            if (!drawn.labelBounds) continue;
            const DiagramEdge* edge = findEdge(drawn.id);
            if (!edge) continue;
            for (const auto& node : nodes) {
                const Box nodeBox{node->position.x, node->position.y, node->size.width, node->size.height};
                if (boxesOverlap(*drawn.labelBounds, nodeBox) && !isEndNode(*edge, node->id)) {
                    crowded.add(drawn.id);
                    break;
                }
            }
        }
        // Sweep along x: once a later label starts at or beyond a label's
        // right side, no later one can overlap it. Labels with NaN never
        // overlap anything and would break the ordering.
        std::vector<std::size_t> labelled;
        for (std::size_t i = 0; i < geometry.edges.size(); ++i) {
            const auto& bounds = geometry.edges[i].labelBounds;
            if (bounds && !std::isnan(bounds->x) && !std::isnan(bounds->y) && !std::isnan(bounds->width) &&
                !std::isnan(bounds->height)) {
                labelled.push_back(i);
            }
        }
        std::sort(labelled.begin(), labelled.end(), [&](std::size_t a, std::size_t b) {
            return geometry.edges[a].labelBounds->x < geometry.edges[b].labelBounds->x;
        });
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t a = 0; a < labelled.size(); ++a) {
            const Box& first = *geometry.edges[labelled[a]].labelBounds;
            for (std::size_t b = a + 1; b < labelled.size(); ++b) {
                const Box& second = *geometry.edges[labelled[b]].labelBounds;
                if (!(first.x + first.width > second.x)) break;
                if (boxesOverlap(first, second)) pairs.emplace_back(std::minmax(labelled[a], labelled[b]));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [i, j] : pairs) {
            crowded.add(geometry.edges[i].id);
            crowded.add(geometry.edges[j].id);
        }
    }

    // Paths through unrelated nodes, and detours.
    {
        std::vector<GridBox> nodeBoxes;
        std::vector<std::size_t> boxNode;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto& n = *nodes[i];
            const GridBox box{n.position.x, n.position.y, n.position.x + n.size.width, n.position.y + n.size.height};
            if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
                !std::isfinite(box.maxY)) {
                continue;
            }
            nodeBoxes.push_back(box);
            boxNode.push_back(i);
        }
        const SpatialGrid grid(nodeBoxes.size(), [&](std::size_t i) { return nodeBoxes[i]; });
        IdList through(m.edgeNodeIntersectionIds);
        IdList detours(m.excessiveDetourEdgeIds);
        for (const auto& drawn : geometry.edges) {
            const DiagramEdge* edge = findEdge(drawn.id);
            if (!edge) continue;
            const auto& points = drawn.points;
            bool found = false;
            for (std::size_t k = 2; k + 2 < points.size() && !found; ++k) {
                const Point p = points[k];
                if (!finite(p)) continue;
                auto hits = [&](std::uint32_t item) {
                    const auto& node = *nodes[boxNode[item]];
                    return isInsideShrunkNode(p, node) && !isEndNode(*edge, node.id);
                };
                for (const std::uint32_t item : grid.items(grid.cellOf(p.x, p.y))) {
                    if (hits(item)) {
                        found = true;
                        break;
                    }
                }
                for (const std::uint32_t item : grid.oversizedItems()) {
                    if (!found && hits(item)) found = true;
                }
            }
            if (found) through.add(drawn.id);
            if (isDetour(points)) detours.add(drawn.id);
        }
    }

    const ConnectorPairMetrics pairs = computeConnectorPairMetrics(geometry);
    m.crossingsEstimate = pairs.crossings;
    for (const auto& [i, j] : pairs.overlappingEdgePairs) {
        m.overlappingEdgePairs.push_back({geometry.edges[i].id, geometry.edges[j].id});
    }
    m.nodeContentIssueIds = geometry.nodeContentIssueIds;
    m.aspectRatio = m.boundingBox.height == 0 ? 0 : round2(m.boundingBox.width / m.boundingBox.height);
    return m;
}

Json toJson(const LayoutMetrics& m) {
    Json json = Json::object();
    json["nodeCount"] = m.nodeCount;
    json["edgeCount"] = m.edgeCount;
    json["groupCount"] = m.groupCount;
    json["crossingsEstimate"] = m.crossingsEstimate;
    json["averageEdgeLength"] = m.averageEdgeLength;
    json["disconnectedComponents"] = m.disconnectedComponents;
    json["boundingBox"] = Json{{"x", m.boundingBox.x},
                               {"y", m.boundingBox.y},
                               {"width", m.boundingBox.width},
                               {"height", m.boundingBox.height}};
    json["canvasUtilization"] = m.canvasUtilization;
    json["emptyAreaRatio"] = m.emptyAreaRatio;
    Json overlapping = Json::array();
    for (const auto& pair : m.overlappingNodes) {
        overlapping.push_back(
            Json{{"nodeIds", Json::array({pair.nodeIds[0], pair.nodeIds[1]})}, {"overlapArea", pair.overlapArea}});
    }
    json["overlappingNodes"] = std::move(overlapping);
    json["totalOverlapArea"] = m.totalOverlapArea;
    json["longestEdge"] =
        m.longestEdge ? Json{{"edgeId", m.longestEdge->edgeId}, {"length", m.longestEdge->length}} : Json(nullptr);
    json["averageNodeDegree"] = m.averageNodeDegree;
    json["isolatedNodeIds"] = m.isolatedNodeIds;
    json["crowdedEdgeLabelIds"] = m.crowdedEdgeLabelIds;
    json["edgeNodeIntersectionIds"] = m.edgeNodeIntersectionIds;
    Json edgePairs = Json::array();
    for (const auto& pair : m.overlappingEdgePairs) edgePairs.push_back(Json::array({pair[0], pair[1]}));
    json["overlappingEdgePairs"] = std::move(edgePairs);
    json["excessiveDetourEdgeIds"] = m.excessiveDetourEdgeIds;
    json["nodeContentIssueIds"] = m.nodeContentIssueIds;
    json["aspectRatio"] = m.aspectRatio;
    return json;
}

}  // namespace quillory
