#pragma once

// The editing controls of a selected connector and the rules of the gestures
// they start: segment bands, add-bend dots and bend dots, what a drag on each
// does to the connector's bends, and the batch a finished edit commits.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "canvas/ConnectorPath.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// Segments shorter than this get no band.
inline constexpr double kMinimumBandLength = 24;
// Two coordinates closer than this count as equal when a segment's
// orientation is decided.
inline constexpr double kAxisTolerance = 0.5;

// "horizontal" or "vertical" (the band's accessible name is
// "Move {orientation} connection segment").
std::string_view toString(SegmentOrientation orientation);

// The drawn polyline: the source end, the bends, the target end.
std::vector<Point> connectorPolyline(Point source, const std::vector<Point>& bends, Point target);

// The polyline whose segments can be dragged: the drawn polyline when there
// are bends; for a smoothStep connector without bends, the ends and corners
// of its step route; otherwise none.
std::vector<Point> segmentCandidates(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                     const std::vector<Point>& bends);

struct SegmentBand {
    std::size_t index = 0;  // the segment from point index to index + 1
    SegmentOrientation orientation = SegmentOrientation::Horizontal;
    Point from;
    Point to;
    friend bool operator==(const SegmentBand&, const SegmentBand&) = default;
};

// A band on every segment of `candidates` that is horizontal (y values
// within 0.5) or else vertical (x values within 0.5) and at least 24 long.
std::vector<SegmentBand> segmentBands(const std::vector<Point>& candidates);

struct AddBendDot {
    std::size_t index = 0;  // where a press inserts the new bend
    Point position;
    friend bool operator==(const AddBendDot&, const AddBendDot&) = default;
};

// With bends, one dot at the midpoint of every polyline segment carrying the
// segment's index; without, one at the route's label point with index 0.
std::vector<AddBendDot> addBendDots(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                    const std::vector<Point>& bends);

// A press on an add-bend dot: `point` inserted before bend `index` (at the
// end for an index past it). The press then drags the new bend.
std::vector<Point> insertBend(std::vector<Point> bends, std::size_t index, Point point);

// Bend `index` moved to `point`; an index with no bend changes nothing.
std::vector<Point> moveBend(std::vector<Point> bends, std::size_t index, Point point);

// A double-click on bend `index`: the bends without it.
std::vector<Point> removeBend(std::vector<Point> bends, std::size_t index);

// A segment drag as recorded at the press.
struct SegmentDrag {
    SegmentBand band;
    Point pressPointer;
    std::vector<Point> pressPolyline;  // the segment candidates at the press
};

// How far the dragged segment moves for the pointer at `pointer`: its y change
// for a horizontal segment, its x change for a vertical one.
double segmentDragOffset(const SegmentDrag& drag, Point pointer);

// The working bends while the pointer is at `pointer`: the press polyline
// with the segment shifted, without its two ends. A segment touching an end
// jogs out and back, since the end stays where it is attached.
std::vector<Point> segmentDragBends(const SegmentDrag& drag, Point pointer);

// The batch that sets the connector's bends to `bends`: one `updateEdge` with
// a `controlPoints` patch. Nothing when the edge's stored bends (none counts
// as an empty list) already equal them, so a bend pressed and released in
// place adds no empty step to the history. An edge id the document lacks is
// still committed, so the store's message reaches the status line.
std::vector<Operation> controlPointsOperations(const Document& document, std::string_view edgeId,
                                               const std::vector<Point>& bends);

// The batch a segment drag released at `pointer` commits. A drag that moved
// the segment by nothing commits nothing: a click on a band must not turn an
// automatic step route into fixed bends (nor add a jog of doubled points to
// a route that has bends). A pointer that is not finite commits nothing.
std::vector<Operation> segmentDragOperations(const Document& document, std::string_view edgeId, const SegmentDrag& drag,
                                             Point pointer);

}  // namespace quillory
