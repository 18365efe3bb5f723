/*
 * Builds the controls of a selected connector, finds the one under the pointer, and turns an edit
 * into new bends and then into operations. connectorControls gathers bands and dots in drawing
 * order, and connectorControlAt searches that list backwards so the topmost control wins. The bend
 * functions work on copies of the list, so the document's bends stay as they are until
 * controlPointsOperations makes the batch. A segment drag is always measured from the state
 * recorded at the press, not from the previous pointer position.
 */
#include "canvas/gestures/ConnectorEditControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/model/CanvasGrid.h"

namespace quillory {

std::string_view toString(SegmentOrientation orientation) {
    return orientation == SegmentOrientation::Horizontal ? "horizontal" : "vertical";
}

// Bend i is point i + 1 here, and segment i runs from point i to point i + 1. A new bend inserted
// at index i therefore splits segment i.
std::vector<Point> connectorPolyline(Point source, const std::vector<Point>& bends, Point target) {
    std::vector<Point> points;
    points.reserve(bends.size() + 2);
    points.push_back(source);
    points.insert(points.end(), bends.begin(), bends.end());
    points.push_back(target);
    return points;
}

std::vector<Point> segmentCandidates(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                     const std::vector<Point>& bends, const RouterPlacement& placed) {
    if (!bends.empty()) return connectorPolyline(source.point, bends, target.point);
    // Without bends there are no stored corners to use, so they are read from the path of the
    // drawn route, which keeps the bands on the line the person sees.
    if (lineType == LineType::SmoothStep) {
        return stepCorners(pathText(connectorRoute(source, target, lineType, bends, placed).path));
    }
    return {};
}

// Each band keeps its segment's index among the candidates, not its place in the result. For
// (0,0), (40,0), (40,10), (90,10) the middle segment is too short, so the bands carry 0 and 2.
std::vector<SegmentBand> segmentBands(const std::vector<Point>& candidates) {
    std::vector<SegmentBand> bands;
    // Written as i + 1 < size because size - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        const Point a = candidates[i];
        const Point b = candidates[i + 1];
        SegmentOrientation orientation;
        if (std::abs(a.y - b.y) < kAxisTolerance) {
            orientation = SegmentOrientation::Horizontal;
        } else if (std::abs(a.x - b.x) < kAxisTolerance) {
            orientation = SegmentOrientation::Vertical;
        } else {
            continue;
        }
        // The negated comparison also drops a segment whose length is NaN, which a plain "less
        // than" test would let through.
        if (!(std::hypot(b.x - a.x, b.y - a.y) >= kMinimumBandLength)) continue;
        bands.push_back({i, orientation, a, b});
    }
    return bands;
}

std::vector<AddBendDot> addBendDots(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                    const std::vector<Point>& bends, const RouterPlacement& placed) {
    // Index 0 is the only place a bend can go in an empty list, and the route's own label point
    // serves because a straight midpoint could lie off a stepped or curved line.
    if (bends.empty()) return {{0, connectorRoute(source, target, lineType, bends, placed).labelPoint}};
    const std::vector<Point> points = connectorPolyline(source.point, bends, target.point);
    std::vector<AddBendDot> dots;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        dots.push_back({i, {(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2}});
    }
    return dots;
}

// The order of the pushes matters, since connectorControlAt gives the pointer to the last match.
// Where dots overlap, an end dot beats a bend dot, which beats an add-bend dot, and any dot beats
// a band. A connector with one bend and two long, axis-aligned segments yields two bands, two
// add-bend dots, one bend dot and two end dots.
std::vector<ConnectorControl> connectorControls(const ConnectorEnd& source, const ConnectorEnd& target,
                                                LineType lineType, const std::vector<Point>& bends,
                                                const RouterPlacement& placed) {
    std::vector<ConnectorControl> controls;
    for (const SegmentBand& band : segmentBands(segmentCandidates(source, target, lineType, bends, placed))) {
        controls.push_back({ConnectorControlKind::SegmentBand,
                            band.index,
                            {(band.from.x + band.to.x) / 2, (band.from.y + band.to.y) / 2},
                            band});
    }
    for (const AddBendDot& dot : addBendDots(source, target, lineType, bends, placed)) {
        controls.push_back({ConnectorControlKind::AddBendDot, dot.index, dot.position, {}});
    }
    for (std::size_t i = 0; i < bends.size(); ++i) {
        controls.push_back({ConnectorControlKind::BendDot, i, bends[i], {}});
    }
    controls.push_back({ConnectorControlKind::EndDot, 0, source.point, {}});
    controls.push_back({ConnectorControlKind::EndDot, 1, target.point, {}});
    return controls;
}

namespace {

// How far from its centre a dot takes the pointer: its radius and the
// outer half of its outline.
double dotReach(ConnectorControlKind kind) {
    // The reaches come to 6 for an add-bend dot, 8.5 for a bend dot and 9.5 for an end dot. Bands
    // are tested by onBand instead.
    switch (kind) {
        case ConnectorControlKind::AddBendDot: return kAddBendDotRadius + kAddBendDotOutline / 2;
        case ConnectorControlKind::BendDot: return kBendDotRadius + kDotOutline / 2;
        case ConnectorControlKind::EndDot: return kEndDotRadius + kDotOutline / 2;
        case ConnectorControlKind::SegmentBand: break;
    }
    return 0;
}

// The segment may run in either direction, so its ends are sorted before the range test. The band
// is centred on the `from` end's coordinate, though the other end may differ by up to the axis
// tolerance.
bool onBand(const SegmentBand& band, Point point) {
    const double half = kSegmentBandWidth / 2;
    if (band.orientation == SegmentOrientation::Horizontal) {
        return std::abs(point.y - band.from.y) <= half && point.x >= std::min(band.from.x, band.to.x) &&
               point.x <= std::max(band.from.x, band.to.x);
    }
    return std::abs(point.x - band.from.x) <= half && point.y >= std::min(band.from.y, band.to.y) &&
           point.y <= std::max(band.from.y, band.to.y);
}

}  // namespace

std::optional<ConnectorControl> connectorControlAt(const std::vector<ConnectorControl>& controls, Point point) {
    if (!isFinitePoint(point)) return std::nullopt;
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        const bool hit =
            control->kind == ConnectorControlKind::SegmentBand
                ? onBand(control->band, point)
                : std::hypot(point.x - control->position.x, point.y - control->position.y) <= dotReach(control->kind);
        if (hit) return *control;
    }
    return std::nullopt;
}

// The kind is needed too, because indices are counted separately for each kind: a band, an
// add-bend dot and a bend dot can all have index 0.
bool sameControl(const ConnectorControl& a, const ConnectorControl& b) {
    return a.kind == b.kind && a.index == b.index;
}

std::string controlAccessibleName(const ConnectorControl& control) {
    switch (control.kind) {
        case ConnectorControlKind::SegmentBand:
            return "Move " + std::string(toString(control.band.orientation)) + " connection segment";
        case ConnectorControlKind::AddBendDot: return "Add bend";
        case ConnectorControlKind::BendDot: return "Move bend; double-click to remove bend";
        case ConnectorControlKind::EndDot:
            return control.index == 0 ? "Move connection source" : "Move connection target";
    }
    return {};
}

std::optional<ControlTooltip> controlTooltip(const ConnectorControl& control) {
    switch (control.kind) {
        case ConnectorControlKind::SegmentBand: return ControlTooltip{"Drag segment", control.position};
        case ConnectorControlKind::AddBendDot: return ControlTooltip{"Add bend", control.position};
        case ConnectorControlKind::BendDot: return ControlTooltip{"Double-click to remove bend", control.position};
        case ConnectorControlKind::EndDot: break;
    }
    return std::nullopt;
}

std::vector<Point> insertBend(std::vector<Point> bends, std::size_t index, Point point) {
    // The clamp keeps the iterator within the list; an index of 5 with two bends appends the point
    // as the third.
    bends.insert(bends.begin() + static_cast<std::ptrdiff_t>(std::min(index, bends.size())), point);
    return bends;
}

std::vector<Point> moveBend(std::vector<Point> bends, std::size_t index, Point point) {
    if (index < bends.size()) bends[index] = point;
    return bends;
}

std::vector<Point> removeBend(std::vector<Point> bends, std::size_t index) {
    // An index with no bend leaves the list as it was, since erasing at or past the end is
    // undefined.
    if (index < bends.size()) bends.erase(bends.begin() + static_cast<std::ptrdiff_t>(index));
    return bends;
}

// Only movement across the segment counts. A horizontal segment pressed at (50, 20) with the
// pointer now at (90, 23) has an offset of 3.
double segmentDragOffset(const SegmentDrag& drag, Point pointer) {
    return drag.band.orientation == SegmentOrientation::Horizontal ? pointer.y - drag.pressPointer.y
                                                                   : pointer.x - drag.pressPointer.x;
}

// Starts from the press polyline on each call, so repeated pointer moves replace one another
// instead of adding up.
std::vector<Point> segmentDragBends(const SegmentDrag& drag, Point pointer) {
    std::vector<Point> shifted =
        shiftSegment(drag.pressPolyline, drag.band.index, drag.band.orientation, segmentDragOffset(drag, pointer));
    // With fewer than two points the range below would run backwards. Exactly two points give an
    // empty range, thus no bends.
    if (shifted.size() < 2) return {};
    return {shifted.begin() + 1, shifted.end() - 1};
}

std::vector<Operation> controlPointsOperations(const Document& document, std::string_view edgeId,
                                               const std::vector<Point>& bends) {
    std::vector<Operation> operations;
    const auto found = std::find_if(document.edges.begin(), document.edges.end(),
                                    [&](const EdgePtr& edge) { return edge->id == edgeId; });
    // An unknown edge id skips the comparison and goes on to the update.
    if (found != document.edges.end()) {
        // The comparison is exact, with no tolerance, so even a tiny move is committed. Removing
        // the last bend differs from the stored list and commits an empty one.
        const std::vector<Point> stored = (*found)->controlPoints.value_or(std::vector<Point>{});
        if (stored == bends) return operations;
    }
    EdgePatch patch;
    patch.controlPoints = bends;
    operations.emplace_back(op::UpdateEdge{std::string(edgeId), patch});
    return operations;
}

std::vector<Operation> segmentDragOperations(const Document& document, std::string_view edgeId, const SegmentDrag& drag,
                                             Point pointer) {
    if (!isFinitePoint(pointer)) return {};
    const double offset = segmentDragOffset(drag, pointer);
    // This has to be caught before controlPointsOperations, which would see the corners of an
    // automatic route as different from the edge's empty bend list and store them. The offset can
    // still be infinite or NaN with a finite pointer, if the press point was not finite or the
    // subtraction overflows.
    if (offset == 0 || !std::isfinite(offset)) return {};
    return controlPointsOperations(document, edgeId, segmentDragBends(drag, pointer));
}

}  // namespace quillory
