#pragma once

// The editing controls of a selected connector and the rules of the gestures
// they start: segment bands, add-bend dots and bend dots, what a drag on each
// does to the connector's bends, and the batch a finished edit commits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/ConnectorPath.h"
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
// of its drawn route (the router's, where `placed` has one, else the step
// route); otherwise none.
std::vector<Point> segmentCandidates(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                     const std::vector<Point>& bends, const RouterPlacement& placed = {});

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
// segment's index; without, one at the drawn route's label point with index 0.
std::vector<AddBendDot> addBendDots(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                                    const std::vector<Point>& bends, const RouterPlacement& placed = {});

// The editing controls of a selected connector, in drawing order: segment
// bands, add-bend dots, bend dots, then the two end dots on top.
enum class ConnectorControlKind { SegmentBand, AddBendDot, BendDot, EndDot };

inline constexpr double kSegmentBandWidth = 14;
inline constexpr double kAddBendDotRadius = 5;
inline constexpr double kAddBendDotOutline = 2;
inline constexpr double kBendDotRadius = 7;
inline constexpr double kEndDotRadius = 8;
// Bend and end dots share the outline width.
inline constexpr double kDotOutline = 3;
// The tooltip's bottom lies this far above the point it names.
inline constexpr double kControlTooltipLift = 12;

struct ConnectorControl {
    ConnectorControlKind kind = ConnectorControlKind::SegmentBand;
    // A band's segment, an add-bend dot's insertion index, a bend's index,
    // or 0 for the source end and 1 for the target end.
    std::size_t index = 0;
    // A dot's centre; a band's midpoint.
    Point position;
    SegmentBand band;  // bands only
    friend bool operator==(const ConnectorControl&, const ConnectorControl&) = default;
};

// Every control of a connector drawn between `source` and `target` with
// `bends` (the working bends), in drawing order.
std::vector<ConnectorControl> connectorControls(const ConnectorEnd& source, const ConnectorEnd& target,
                                                LineType lineType, const std::vector<Point>& bends,
                                                const RouterPlacement& placed = {});

// The control under `point`, the one drawn last winning: a dot within its
// radius and outline, a band within half its width of its segment and
// between the segment's ends.
std::optional<ConnectorControl> connectorControlAt(const std::vector<ConnectorControl>& controls, Point point);

// Two controls are the same one when kind and index agree, wherever a drag
// has moved them.
bool sameControl(const ConnectorControl& a, const ConnectorControl& b);

// The accessible name of a control ("Move vertical connection segment",
// "Add bend", "Move bend; double-click to remove bend", "Move connection
// source").
std::string controlAccessibleName(const ConnectorControl& control);

// What hovering a control shows: a text and the point it names. End dots
// show none.
struct ControlTooltip {
    std::string text;
    Point point;
    friend bool operator==(const ControlTooltip&, const ControlTooltip&) = default;
};
std::optional<ControlTooltip> controlTooltip(const ConnectorControl& control);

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
