/*
 * Derives the bands and dots of a connector from its ends and bends, and turns pointer positions
 * into new bend lists and update operations. The functions work on values: bend lists are returned
 * as new lists and the document is only read. A segment drag applies each pointer position to the
 * polyline kept from the press, not to the previous result, so shifts do not add up.
 */
#include "canvas/ConnectorEditControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/CanvasGrid.h"

namespace quillory {

std::string_view toString(SegmentOrientation orientation) {
    return orientation == SegmentOrientation::Horizontal ? "horizontal" : "vertical";
}

std::vector<Point> connectorPolyline(Point source, const std::vector<Point>& bends, Point target) {
    std::vector<Point> points;
    points.reserve(bends.size() + 2);
    points.push_back(source);
    points.insert(points.end(), bends.begin(), bends.end());
    points.push_back(target);
    return points;
}

std::vector<Point> segmentCandidates(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                     const std::vector<Point>& bends) {
    if (!bends.empty()) return connectorPolyline(source.point, bends, target.point);
    if (lineType == LineType::SmoothStep) return stepCorners(pathText(stepPath(source, target).path));
    return {};
}

std::vector<SegmentBand> segmentBands(const std::vector<Point>& candidates) {
    std::vector<SegmentBand> bands;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        const Point a = candidates[i];
        const Point b = candidates[i + 1];
        SegmentOrientation orientation;
        // The limit is exclusive: y values exactly 0.5 apart are not horizontal.
        if (std::abs(a.y - b.y) < kAxisTolerance) {
            orientation = SegmentOrientation::Horizontal;
        } else if (std::abs(a.x - b.x) < kAxisTolerance) {
            orientation = SegmentOrientation::Vertical;
        } else {
            continue;
        }
        // The negated >= also drops a NaN length, which a plain < test would let through.
        if (!(std::hypot(b.x - a.x, b.y - a.y) >= kMinimumBandLength)) continue;
        // The index counts candidate segments, not bands, so skipped segments leave gaps.
        // shiftSegment is later given this index together with the whole polyline.
        bands.push_back({i, orientation, a, b});
    }
    return bands;
}

std::vector<AddBendDot> addBendDots(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                    const std::vector<Point>& bends) {
    if (bends.empty()) return {{0, connectorRoute(source, target, lineType, bends).labelPoint}};
    const std::vector<Point> points = connectorPolyline(source.point, bends, target.point);
    std::vector<AddBendDot> dots;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Segment i lies between bend i - 1 and bend i because the source is point 0, so its index
        // is also the insert position. With bends A and B, segment 1 runs from A to B, and
        // inserting at 1 gives A, new, B.
        dots.push_back({i, {(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2}});
    }
    return dots;
}

std::vector<Point> insertBend(std::vector<Point> bends, std::size_t index, Point point) {
    bends.insert(bends.begin() + static_cast<std::ptrdiff_t>(std::min(index, bends.size())), point);
    return bends;
}

std::vector<Point> moveBend(std::vector<Point> bends, std::size_t index, Point point) {
    if (index < bends.size()) bends[index] = point;
    return bends;
}

std::vector<Point> removeBend(std::vector<Point> bends, std::size_t index) {
    if (index < bends.size()) bends.erase(bends.begin() + static_cast<std::ptrdiff_t>(index));
    return bends;
}

double segmentDragOffset(const SegmentDrag& drag, Point pointer) {
    return drag.band.orientation == SegmentOrientation::Horizontal ? pointer.y - drag.pressPointer.y
                                                                   : pointer.x - drag.pressPointer.x;
}

std::vector<Point> segmentDragBends(const SegmentDrag& drag, Point pointer) {
    std::vector<Point> shifted =
        shiftSegment(drag.pressPolyline, drag.band.index, drag.band.orientation, segmentDragOffset(drag, pointer));
    // With fewer than two points there are no two ends to strip, and the iterators below would
    // cross.
    if (shifted.size() < 2) return {};
    return {shifted.begin() + 1, shifted.end() - 1};
}

std::vector<Operation> controlPointsOperations(const Document& document, std::string_view edgeId,
                                               const std::vector<Point>& bends) {
    std::vector<Operation> operations;
    const auto found = std::find_if(document.edges.begin(), document.edges.end(),
                                    [&](const EdgePtr& edge) { return edge->id == edgeId; });
    if (found != document.edges.end()) {
        const std::vector<Point> stored = (*found)->controlPoints.value_or(std::vector<Point>{});
        // The coordinates are compared exactly, so even a tiny move counts as a change.
        if (stored == bends) return operations;
    }
    EdgePatch patch;
    // Assigned for an empty list too, so removing the last bend still produces a patch.
    patch.controlPoints = bends;
    operations.emplace_back(op::UpdateEdge{std::string(edgeId), patch});
    return operations;
}

std::vector<Operation> segmentDragOperations(const Document& document, std::string_view edgeId, const SegmentDrag& drag,
                                             Point pointer) {
    if (!isFinitePoint(pointer)) return {};
    const double offset = segmentDragOffset(drag, pointer);
    // Moving along the segment gives offset 0, as when a horizontal one is dragged sideways. Two
    // finite coordinates can still overflow when subtracted, hence the second finite check.
    if (offset == 0 || !std::isfinite(offset)) return {};
    return controlPointsOperations(document, edgeId, segmentDragBends(drag, pointer));
}

}  // namespace quillory
